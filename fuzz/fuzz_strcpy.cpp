#include "fuzz_input.h"
#include "zo.h"

#include <cstdlib>
#include <string>

namespace {
// What the destination must hold afterwards: the text and one terminator.
std::string model_copy(std::string_view text) {
  return std::string(text) + '\0';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  const std::string_view text = up_to_terminator(as_text(data, size));
  const auto source = exact_string(text);
  // Exactly the room the copy needs: a byte written past it is reported.
  const auto dest = std::make_unique<char[]>(text.size() + 1);
  std::memset(dest.get(), 0x5A, text.size() + 1);
  if (zo_strcpy(dest.get(), source.get()) != dest.get())
    std::abort();
  if (std::string_view(dest.get(), text.size() + 1) != model_copy(text))
    std::abort();
  return 0;
}
