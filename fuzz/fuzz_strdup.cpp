#include "fuzz_input.h"
#include "zo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  static GuardedPlace source_place;
  const std::string_view text = up_to_terminator(as_text(data, size));
  const char *source = source_place.place(text);
  char *copy = zo_strdup(source);
  // The model: a different block holding the same bytes and one terminator.
  if (copy == nullptr || copy == source || std::memcmp(copy, source, text.size() + 1) != 0)
    std::abort();
  std::free(copy);
  return 0;
}
