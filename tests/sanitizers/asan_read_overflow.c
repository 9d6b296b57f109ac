/* zo_read of 64 bytes into an 8-byte block: AddressSanitizer reports the
   bytes that the kernel wrote past the block, as it does for read. A null
   buffer is the kernel's to refuse, and draws no report. */
#include <errno.h>
#include <zo.h>

#include "pipe_with_bytes.h"

int main(void) {
  int ends[2];
  char *block;
  pipe_with_bytes(ends, 64);
  errno = 0;
  if (zo_read(ends[0], NULL, 4) != -1 || errno != EFAULT)
    return 3;
  printf("null buffer: EFAULT\n");
  fflush(stdout);
  block = malloc(8);
  if (zo_read(ends[0], block, 64) != 64)
    return 3;
  free(block);
  printf("no report\n");
  return 0;
}
