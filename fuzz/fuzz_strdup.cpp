#include "fuzz_input.h"
#include "zo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  const std::string_view text = up_to_terminator(as_text(data, size));
  const auto source = exact_string(text);
  char *copy = zo_strdup(source.get());
  // The model: a different block holding the same bytes and one terminator.
  if (copy == nullptr || copy == source.get() || std::memcmp(copy, source.get(), text.size() + 1) != 0)
    std::abort();
  std::free(copy);
  return 0;
}
