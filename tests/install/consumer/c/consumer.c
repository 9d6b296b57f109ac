/* Calls every routine of an installed zo from C11; exits 0 when each answers
   as its contract says. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zo.h>

int main(void) {
  int failures = 0;
  char buf[16];
  char *copy = zo_strdup("patate douce");
  failures += zo_strlen("hello") != 5 || zo_strlen(NULL) != 0;
  failures += zo_strcpy(buf, "hello") != buf || strcmp(buf, "hello") != 0;
  failures += zo_strcpy(buf, NULL) != NULL;
  failures += zo_strcmp("coucou", "c") != 1 || zo_strcmp("\x80", "") != -1 || zo_strcmp(NULL, "a") != 0;
  failures += copy == NULL || strcmp(copy, "patate douce") != 0;
  free(copy);
  failures += zo_write(1, "from C: ", 8) != 8;
  errno = 0;
  failures += zo_read(-1, buf, 1) != -1 || errno != EBADF;
  printf("%s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
