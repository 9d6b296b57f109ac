/* The same hand-over, but the byte that the reader takes comes from another
   pipe, which already held one: nothing orders the two threads, and
   ThreadSanitizer still reports the race on the buffer. */
#include <pthread.h>
#include <zo.h>

#include "pipe_with_bytes.h"

static int sent[2], other[2];
static char buffer[64];

static void *fill_and_send(void *unused) {
  (void)unused;
  memset(buffer, 'z', sizeof buffer);
  if (zo_write(sent[1], "!", 1) != 1)
    exit(3);
  return NULL;
}

int main(void) {
  pthread_t sender;
  char token;
  pipe_with_bytes(sent, 0);
  pipe_with_bytes(other, 1);
  pthread_create(&sender, NULL, fill_and_send, NULL);
  if (zo_read(other[0], &token, 1) != 1)
    return 3;
  token = buffer[63];
  pthread_join(sender, NULL);
  printf("no report: %d\n", token);
  return 0;
}
