/* A shared library of a consumer's own, built with -fvisibility=hidden
   against libzo.a: it exports its one entry point, and none of zo's
   routines come out with it. */
#include <zo.h>

__attribute__((visibility("default"))) size_t plugin_length(const char *s) {
  return zo_strlen(zo_strdup(s));
}
