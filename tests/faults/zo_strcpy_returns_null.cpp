// A planted fault for the report tests: a copy that copies nothing and
// answers null, even for two valid pointers.
#include "zo.h"

extern "C" char *zo_strcpy(char *, const char *) noexcept {
  return nullptr;
}

// zo_strdup loses its block when the copy answers null; under
// AddressSanitizer that leak would end the run before the report is out,
// and it is this fault's doing, not what the build is for.
extern "C" const char *__asan_default_options() {
  return "detect_leaks=0";
}
