#include "fuzz_input.h"
#include "signed_byte_model.h"
#include "zo.h"

#include <fuzzer/FuzzedDataProvider.h>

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
  // terminator, or on past a difference, faults.
  const char *a = first_place.place(first);
  const char *b = second_place.place(second);
  const int expected = signed_byte_compare(first, second);
  if (zo_strcmp(a, b) != expected || zo_strcmp(b, a) != -expected)
    std::abort();
  return 0;
}
