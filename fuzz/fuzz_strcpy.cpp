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
  static GuardedPlace source_place;
  static GuardedPlace dest_place;
  const std::string_view text = up_to_terminator(as_text(data, size));
  const char *source = source_place.place(text);
  // Exactly the room the copy needs, before a guard page: a byte written past
  // it faults.
  char *dest = dest_place.room(text.size() + 1);
  std::memset(dest, 0x5A, text.size() + 1);
  if (zo_strcpy(dest, source) != dest)
    std::abort();
  if (std::string_view(dest, text.size() + 1) != model_copy(text))
    std::abort();
  return 0;
}
