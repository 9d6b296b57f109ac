/*
 * Aborts when zo_strlen disagrees with a search for the first zero byte.
 */
#include "fuzz_input.h"
#include "zo.h"

#include <cstdlib>

namespace {
size_t model_strlen(std::string_view bytes) {
  return up_to_terminator(bytes).size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  static GuardedPlace place;
  // Cut first, so the placed terminator is the only zero: bytes a, b, 0, c must give 2.
  const std::string_view text = up_to_terminator(as_text(data, size));
  if (zo_strlen(place.place(text)) != model_strlen(text))
    std::abort();
  return 0;
}
