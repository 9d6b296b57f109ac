/* The parent's program: zo's routines through zo::zo. */
#include <stdlib.h>
#include <string.h>
#include <zo.h>

int parent_support(void);

int main(void) {
  char *copy = zo_strdup("hello");
  const int ok = copy != NULL && strcmp(copy, "hello") == 0 && zo_strlen(copy) == (size_t)parent_support() &&
                 zo_strcmp("\x80", "") == -1;
  free(copy);
  return ok ? 0 : 1;
}
