#include "fuzz_input.h"
#include "signed_byte_model.h"
#include "zo.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  static GuardedPlace first_place;
  static GuardedPlace second_place;
  FuzzedDataProvider input(data, size);
  const std::string first_bytes = input.ConsumeRandomLengthString();
  const std::string second_bytes = input.ConsumeRemainingBytesAsString();
  const std::string_view first = up_to_terminator(first_bytes);
  const std::string_view second = up_to_terminator(second_bytes);
  // Both strings end at a guard page, so reading either one past its
  // terminator faults.
  const char *a = first_place.place(first);
  const char *b = second_place.place(second);
  const int expected = signed_byte_compare(first, second);
  if (zo_strcmp(a, b) != expected || zo_strcmp(b, a) != -expected)
    std::abort();
  // Then both cut right after their first difference, which becomes the
  // last byte before each guard page, a terminator where one string ends
  // there: reading on past the difference faults.
  if (expected != 0) {
    const size_t at =
        std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    const std::string first_cut = std::string(first.substr(0, at)) + (at < first.size() ? first[at] : '\0');
    const std::string second_cut =
        std::string(second.substr(0, at)) + (at < second.size() ? second[at] : '\0');
    a = first_place.place_bytes(first_cut);
    b = second_place.place_bytes(second_cut);
    if (zo_strcmp(a, b) != expected || zo_strcmp(b, a) != -expected)
      std::abort();
  }
  return 0;
}
