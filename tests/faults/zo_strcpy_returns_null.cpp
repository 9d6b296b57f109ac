// A planted fault for the report tests: a copy that copies nothing and
// answers null, even for two valid pointers.
#include "zo.h"

extern "C" char *zo_strcpy(char *, const char *) noexcept {
  return nullptr;
}
