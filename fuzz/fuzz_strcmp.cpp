#include "fuzz_input.h"
#include "zo.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {
int model_compare(std::string_view first, std::string_view second) {
  for (size_t i = 0;; ++i) {
    const int a = i < first.size() ? static_cast<signed char>(first[i]) : 0;
    const int b = i < second.size() ? static_cast<signed char>(second[i]) : 0;
    if (a != b)
      return a < b ? -1 : 1;
    if (a == 0)
      return 0;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string first_bytes = input.ConsumeRandomLengthString();
  const std::string second_bytes = input.ConsumeRemainingBytesAsString();
  const std::string_view first = up_to_terminator(first_bytes);
  const std::string_view second = up_to_terminator(second_bytes);
  const auto a = exact_string(first);
  const auto b = exact_string(second);
  const int expected = model_compare(first, second);
  if (zo_strcmp(a.get(), b.get()) != expected || zo_strcmp(b.get(), a.get()) != -expected)
    std::abort();
  return 0;
}
