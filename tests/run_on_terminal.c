/* Runs a program with its standard output on a pseudo-terminal in raw mode,
   so that the bytes arrive as written, and copies them to a file. For the
   builds that have no GoogleTest, where the report tests cannot run. Exits
   with the program's status, or 125 when it could not be run.
   Usage: run_on_terminal OUTPUT_FILE PROGRAM */
#define _GNU_SOURCE /* cfmakeraw */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

static int fail(const char *what) {
  perror(what);
  return 125;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s OUTPUT_FILE PROGRAM\n", argv[0]);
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
  for (;;) {
    char chunk[4096];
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
