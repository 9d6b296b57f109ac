/* One thread fills a buffer and sends a byte through a pipe with zo_write;
   the other takes the byte with zo_read and then reads the buffer. The pipe
   orders the two, and ThreadSanitizer reports nothing, as with write and
   read. */
#include <pthread.h>
#include <zo.h>

#include "pipe_with_bytes.h"

static int ends[2];
static char buffer[64];

static void *fill_and_send(void *unused) {
  (void)unused;
  memset(buffer, 'z', sizeof buffer);
  if (zo_write(ends[1], "!", 1) != 1)
    exit(3);
  return NULL;
}

int main(void) {
  pthread_t sender;
  char token;
  pipe_with_bytes(ends, 0);
  pthread_create(&sender, NULL, fill_and_send, NULL);
  if (zo_read(ends[0], &token, 1) != 1)
    return 3;
  if (buffer[63] != 'z')
    return 3;
  pthread_join(sender, NULL);
  printf("no report\n");
  return 0;
}
