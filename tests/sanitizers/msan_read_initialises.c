/* The bytes that zo_read filled are initialised: MemorySanitizer reports
   nothing when a branch depends on them. */
#include <zo.h>

#include "pipe_with_bytes.h"

int main(void) {
  int ends[2];
  char *block = malloc(12);
  pipe_with_bytes(ends, 12);
  if (zo_read(ends[0], block, 12) != 12)
    return 3;
  if (block[11] != 0)
    return 3;
  free(block);
  printf("no report\n");
  return 0;
}
