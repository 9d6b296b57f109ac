/* A program that defines its own zo_strlen, linked against libzo.so: it gets
   its own when it calls zo_strlen, but zo_strdup must keep using zo's, or it
   would allocate one byte for a long string. Exits 0 when that holds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zo.h>

static int calls;

size_t zo_strlen(const char *s) {
  (void)s;
  ++calls;
  return 0;
}

int main(void) {
  const char text[] = "a string much longer than the one byte a wrong length would ask for";
  char *copy = zo_strdup(text);
  const int copied = copy != NULL && strcmp(copy, text) == 0;
  free(copy);
  const int strdup_calls = calls;
  const int own_called = zo_strlen(text) == 0 && calls == strdup_calls + 1;
  printf("copy %s, zo_strdup called the program's zo_strlen %d times, the program's own call %s\n",
         copied ? "whole" : "WRONG", strdup_calls, own_called ? "reached it" : "DID NOT reach it");
  return copied && strdup_calls == 0 && own_called ? 0 : 1;
}
