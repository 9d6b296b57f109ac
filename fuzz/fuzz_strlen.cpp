#include "fuzz_input.h"
#include "zo.h"

#include <cstdlib>

namespace {
size_t model_strlen(std::string_view bytes) {
  return up_to_terminator(bytes).size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  const std::string_view text = up_to_terminator(as_text(data, size));
  const auto string = exact_string(text);
  if (zo_strlen(string.get()) != model_strlen(text))
    std::abort();
  return 0;
}
