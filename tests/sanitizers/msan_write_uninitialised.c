/* zo_write of bytes that were never written: MemorySanitizer reports them
   before they are sent, as it does for write. */
#include <zo.h>

#include "pipe_with_bytes.h"

int main(void) {
  int ends[2];
  char *block = malloc(8);
  pipe_with_bytes(ends, 0);
  if (zo_write(ends[1], block, 8) != 8)
    return 3;
  free(block);
  printf("no report\n");
  return 0;
}
