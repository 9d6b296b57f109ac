/* Runs a program with its standard output on a pseudo-terminal in raw mode,
   so that the bytes arrive as written, and copies them to a file. For the
   builds that have no GoogleTest, where the report tests cannot run, and for
   the manual page's example. Exits with the program's status, 125 when it
   could not be run, or 124 when it was still running at the deadline (30
   seconds unless --deadline says otherwise) and was killed.
   Usage: run_on_terminal [--deadline SECONDS] OUTPUT_FILE PROGRAM */
#define _GNU_SOURCE /* cfmakeraw */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double seconds_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int fail(const char *what) {
  perror(what);
  return 125;
}

int main(int argc, char **argv) {
  double deadline_seconds = 30;
  if (argc == 5 && strcmp(argv[1], "--deadline") == 0) {
    deadline_seconds = atof(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 3 || deadline_seconds <= 0) {
    fprintf(stderr, "usage: %s [--deadline SECONDS] OUTPUT_FILE PROGRAM\n", argv[0]);
    return 125;
  }
  FILE *out = fopen(argv[1], "wb");
  if (out == NULL)
    return fail(argv[1]);
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0)
    return fail("posix_openpt");
  const int device = open(ptsname(controller), O_RDWR | O_NOCTTY);
  struct termios mode;
  if (device < 0 || tcgetattr(device, &mode) != 0)
    return fail("the terminal");
  cfmakeraw(&mode);
  if (tcsetattr(device, TCSANOW, &mode) != 0)
    return fail("tcsetattr");

  const pid_t child = fork();
  if (child < 0)
    return fail("fork");
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, 0) < 0 || dup2(device, 1) < 0)
      _exit(126);
    close(controller);
    execl(argv[2], argv[2], (char *)NULL);
    _exit(127);
  }
  /* The device end stays open here until the child is reaped, so that the
     controller never reports a hang-up before every byte has been read. */
  int status = 0;
  const double deadline = seconds_now() + deadline_seconds;
  for (;;) {
    char chunk[4096];
    if (seconds_now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      fprintf(stderr, "%s: %s was still running after %g seconds, and was killed\n", argv[0], argv[2],
              deadline_seconds);
      fclose(out);
      return 124;
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      /* Whatever is still queued, then stop. */
      fcntl(controller, F_SETFL, O_NONBLOCK);
      ssize_t got;
      while ((got = read(controller, chunk, sizeof chunk)) > 0)
        fwrite(chunk, 1, (size_t)got, out);
      break;
    }
    struct pollfd readable = {controller, POLLIN, 0};
    if (poll(&readable, 1, 20) > 0) {
      const ssize_t got = read(controller, chunk, sizeof chunk);
      if (got > 0)
        fwrite(chunk, 1, (size_t)got, out);
      else if (got < 0 && errno != EINTR && errno != EAGAIN)
        return fail("read");
    }
  }
  if (fclose(out) != 0)
    return fail(argv[1]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
