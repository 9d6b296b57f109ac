#include "fuzz_input.h"
#include "signed_byte_model.h"
#include "zo.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string first_bytes = input.ConsumeRandomLengthString();
  const std::string second_bytes = input.ConsumeRemainingBytesAsString();
  const std::string_view first = up_to_terminator(first_bytes);
  const std::string_view second = up_to_terminator(second_bytes);
  const auto a = exact_string(first);
  const auto b = exact_string(second);
  const int expected = signed_byte_compare(first, second);
  if (zo_strcmp(a.get(), b.get()) != expected || zo_strcmp(b.get(), a.get()) != -expected)
    std::abort();
  return 0;
}
