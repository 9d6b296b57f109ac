/* One case of write or read under a sanitizer, named by argv[1], built twice:
   with the C library's write and read, and with -DZO_CALLS with zo_write and
   zo_read. Each case prints the call's answer as "result=N errno=NAME"; a
   sanitizer that reports stops it first. check_sanitizer.sh runs every case
   of its sanitizer in both builds and compares what each did. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef ZO_CALLS
#include <zo.h>
#define WRITE zo_write
#define READ zo_read
#else
#define WRITE write
#define READ read
#endif

static void print_answer(ssize_t result, int error) {
  const char *name = "-";
  if (result < 0)
    name = error == EBADF ? "EBADF" : error == EFAULT ? "EFAULT" : strerror(error);
  printf("result=%zd errno=%s\n", result, name);
}

static void die(const char *what) {
  perror(what);
  exit(2);
}

static int open_or_die(const char *path, int flags) {
  int fd = open(path, flags);
  if (fd < 0)
    die(path);
  return fd;
}

/* A pipe whose read end holds count bytes. */
static void pipe_holding(int ends[2], size_t count) {
  char bytes[64] = {0};
  if (count > sizeof bytes || pipe(ends) != 0 || write(ends[1], bytes, count) != (ssize_t)count)
    die("pipe");
}

/* The writes. */

static void write_bad_descriptor_short_buffer(void) {
  char *block = malloc(16);
  memset(block, 'w', 16);
  ssize_t result = WRITE(-1, block, 100);
  print_answer(result, errno);
  free(block);
}

static void write_huge_count(void) {
  char block[16] = {0};
  int fd = open_or_die("/dev/null", O_WRONLY);
  ssize_t result = WRITE(fd, block, SIZE_MAX);
  print_answer(result, errno);
}

static void write_short_buffer(void) {
  char *block = malloc(16);
  memset(block, 'w', 16);
  int fd = open_or_die("/dev/null", O_WRONLY);
  ssize_t result = WRITE(fd, block, 100);
  print_answer(result, errno);
  free(block);
}

static void write_bad_descriptor_uninitialised(void) {
  char *block = malloc(16);
  ssize_t result = WRITE(-1, block, 16);
  print_answer(result, errno);
  free(block);
}

static void write_uninitialised(void) {
  char *block = malloc(16);
  int fd = open_or_die("/dev/null", O_WRONLY);
  ssize_t result = WRITE(fd, block, 16);
  print_answer(result, errno);
  free(block);
}

/* The reads. */

static void read_bad_descriptor_short_buffer(void) {
  char *block = malloc(16);
  ssize_t result = READ(-1, block, 100);
  print_answer(result, errno);
  free(block);
}

static void read_huge_count(void) {
  char block[16];
  int fd = open_or_die("/dev/zero", O_RDONLY);
  ssize_t result = READ(fd, block, SIZE_MAX);
  print_answer(result, errno);
}

/* The kernel fills 24 bytes of a 16-byte block. */
static void read_short_buffer(void) {
  int ends[2];
  char *block = malloc(16);
  pipe_holding(ends, 24);
  ssize_t result = READ(ends[0], block, 24);
  print_answer(result, errno);
  free(block);
}

/* Asked for 100 bytes into a 16-byte block, the kernel has 8 to give. */
static void read_shorter_than_asked(void) {
  int ends[2];
  char *block = malloc(16);
  pipe_holding(ends, 8);
  ssize_t result = READ(ends[0], block, 100);
  print_answer(result, errno);
  if (block[7] != 0)
    puts("the read bytes are wrong");
  free(block);
}

/* Every byte the read filled is initialised; the branch on it is clean. */
static void read_initialises(void) {
  int ends[2];
  char *block = malloc(16);
  pipe_holding(ends, 16);
  ssize_t result = READ(ends[0], block, 16);
  print_answer(result, errno);
  if (block[15] != 0)
    puts("the read bytes are wrong");
  free(block);
}

/* The hand-overs: a thread sets shared, then writes a byte; the main thread
   reads the byte, then reads shared. The descriptor orders the two. */

static int shared;
static int handover_write_end;

static void *set_and_send(void *unused) {
  (void)unused;
  shared = 42;
  if (WRITE(handover_write_end, "!", 1) != 1)
    die("write");
  return NULL;
}

static void hand_over(int write_end, int read_end, int rewind_to_retry) {
  pthread_t sender;
  char token;
  ssize_t result;
  handover_write_end = write_end;
  if (pthread_create(&sender, NULL, set_and_send, NULL) != 0)
    die("pthread_create");
  /* A regular file has no byte to give before the write: the read answers 0
     until then. */
  while ((result = READ(read_end, &token, 1)) == 0 && rewind_to_retry) {
    lseek(read_end, 0, SEEK_SET);
    sched_yield();
  }
  print_answer(result, errno);
  if (shared != 42)
    puts("the hand-over lost the value");
  pthread_join(sender, NULL);
}

static void handover_pipe(void) {
  int ends[2];
  if (pipe(ends) != 0)
    die("pipe");
  hand_over(ends[1], ends[0], 0);
}

static void handover_socketpair(void) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
    die("socketpair");
  hand_over(ends[1], ends[0], 0);
}

static void handover_fifo(void) {
  char directory[] = "/tmp/zo-differential-XXXXXX";
  char path[64];
  if (mkdtemp(directory) == NULL)
    die("mkdtemp");
  snprintf(path, sizeof path, "%s/fifo", directory);
  if (mkfifo(path, 0600) != 0)
    die("mkfifo");
  int read_end = open_or_die(path, O_RDONLY | O_NONBLOCK);
  int write_end = open_or_die(path, O_WRONLY);
  fcntl(read_end, F_SETFL, 0);
  unlink(path);
  rmdir(directory);
  hand_over(write_end, read_end, 0);
}

static void handover_regular_file(void) {
  char path[] = "/tmp/zo-differential-XXXXXX";
  int created = mkstemp(path);
  if (created < 0)
    die("mkstemp");
  /* Both ends opened by open(), which ThreadSanitizer follows, as a program
     opens a file to hand over through. */
  close(created);
  int write_end = open_or_die(path, O_WRONLY);
  int read_end = open_or_die(path, O_RDONLY);
  unlink(path);
  hand_over(write_end, read_end, 1);
}

/* The control: two threads write shared with nothing between them that
   ThreadSanitizer counts as synchronisation. Relaxed atomics only order the
   two writes and keep the first writer alive until the second: a race with
   a thread that has already ended is sometimes not reported (a few runs in
   a thousand), and the control must never miss. */
static atomic_int first_write_done, second_write_done;

static void *set_shared(void *unused) {
  (void)unused;
  shared = 1;
  atomic_store_explicit(&first_write_done, 1, memory_order_relaxed);
  while (!atomic_load_explicit(&second_write_done, memory_order_relaxed))
    sched_yield();
  return NULL;
}

static void race_control(void) {
  pthread_t other;
  int ends[2];
  if (pipe(ends) != 0)
    die("pipe");
  if (pthread_create(&other, NULL, set_shared, NULL) != 0)
    die("pthread_create");
  while (!atomic_load_explicit(&first_write_done, memory_order_relaxed))
    sched_yield();
  shared = 2;
  atomic_store_explicit(&second_write_done, 1, memory_order_relaxed);
  pthread_join(other, NULL);
  ssize_t result = WRITE(ends[1], "!", 1);
  print_answer(result, errno);
}

static const struct {
  const char *name;
  void (*run)(void);
} cases[] = {
    {"write_bad_descriptor_short_buffer", write_bad_descriptor_short_buffer},
    {"write_huge_count", write_huge_count},
    {"write_short_buffer", write_short_buffer},
    {"write_bad_descriptor_uninitialised", write_bad_descriptor_uninitialised},
    {"write_uninitialised", write_uninitialised},
    {"read_bad_descriptor_short_buffer", read_bad_descriptor_short_buffer},
    {"read_huge_count", read_huge_count},
    {"read_short_buffer", read_short_buffer},
    {"read_shorter_than_asked", read_shorter_than_asked},
    {"read_initialises", read_initialises},
    {"handover_pipe", handover_pipe},
    {"handover_fifo", handover_fifo},
    {"handover_socketpair", handover_socketpair},
    {"handover_regular_file", handover_regular_file},
    {"race_control", race_control},
};

int main(int argc, char **argv) {
  if (argc == 2)
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
      if (strcmp(argv[1], cases[i].name) == 0) {
        cases[i].run();
        return 0;
      }
  fprintf(stderr, "usage: %s CASE\n", argv[0]);
  return 2;
}
