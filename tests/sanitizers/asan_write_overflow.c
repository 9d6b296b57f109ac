/* zo_write of 64 bytes from an 8-byte block: AddressSanitizer reports the
   read past the block before anything is sent, as it does for write. A null
   buffer is the kernel's to refuse, and draws no report. */
#include <errno.h>
#include <zo.h>

#include "pipe_with_bytes.h"

int main(void) {
  int ends[2];
  char *block;
  pipe_with_bytes(ends, 0);
  errno = 0;
  if (zo_write(ends[1], NULL, 1) != -1 || errno != EFAULT)
    return 3;
  printf("null buffer: EFAULT\n");
  fflush(stdout);
  block = calloc(8, 1);
  if (zo_write(ends[1], block, 64) != 64)
    return 3;
  free(block);
  printf("no report\n");
  return 0;
}
