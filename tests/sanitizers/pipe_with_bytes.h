/* A pipe that holds count zero bytes, for the sanitizer programs. */
#ifndef PIPE_WITH_BYTES_H
#define PIPE_WITH_BYTES_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void pipe_with_bytes(int ends[2], size_t count) {
  char bytes[256];
  memset(bytes, 0, sizeof bytes);
  if (count > sizeof bytes || pipe(ends) != 0 || write(ends[1], bytes, count) != (ssize_t)count) {
    perror("pipe");
    exit(2);
  }
}

#endif
