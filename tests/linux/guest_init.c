/* The first and only process of a guest booted by scripts/test-on-linux.sh:
 * it mounts what the suite's programs need, runs the self-test and compares
 * its file report with the fixture, runs each program listed in
 * /zo/programs with a deadline, prints a verdict for each and a closing
 * count on the console, and powers the machine off. Linked statically, so
 * that it needs nothing from the initramfs but itself.
 *
 * Lines that the host reads begin with "zo-guest: ". */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { deadline_seconds = 300 };

static int passed, failed;

static void verdict(int ok, const char *what, const char *detail) {
  printf("zo-guest: %s %s%s%s\n", ok ? "PASS" : "FAIL", what, detail[0] ? ": " : "", detail);
  fflush(stdout);
  if (ok)
    ++passed;
  else
    ++failed;
}

/* Runs argv in `directory` with standard output on `output` (the console
 * when NULL); its wait status, or -1 when it overran the deadline and was
 * killed. */
static int run(char *const argv[], const char *directory, const char *output) {
  fflush(stdout);
  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (chdir(directory) != 0)
      _exit(126);
    if (output != NULL) {
      const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0)
        _exit(126);
      close(fd);
    }
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  for (long tenths = 0; tenths < deadline_seconds * 10L; ++tenths) {
    if (waitpid(child, &status, WNOHANG) == child)
      return status;
    const struct timespec tenth = {0, 100000000};
    nanosleep(&tenth, NULL);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

static void describe(int status, char *out, size_t size) {
  if (status == -1)
    snprintf(out, size, "still running after %d seconds, killed", deadline_seconds);
  else if (WIFSIGNALED(status))
    snprintf(out, size, "killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
  else
    snprintf(out, size, "exit status %d", WEXITSTATUS(status));
}

static int same_bytes(const char *a, const char *b) {
  FILE *fa = fopen(a, "rb"), *fb = fopen(b, "rb");
  int same = fa != NULL && fb != NULL;
  while (same) {
    const int ca = getc(fa), cb = getc(fb);
    if (ca != cb)
      same = 0;
    if (ca == EOF || cb == EOF)
      break;
  }
  if (fa)
    fclose(fa);
  if (fb)
    fclose(fb);
  return same;
}

static void selftest(void) {
  char detail[128] = "";
  mkdir("/tmp/selftest", 0755);
  char *const argv[] = {"/zo/bin/zo_selftest", NULL};
  const int status = run(argv, "/tmp/selftest", "/tmp/selftest/report.txt");
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      same_bytes("/tmp/selftest/report.txt", "/zo/report_file.txt")) {
    verdict(1, "zo_selftest", "its file report is the fixture's, byte for byte");
    return;
  }
  describe(status, detail, sizeof detail);
  verdict(0, "zo_selftest", detail);
  FILE *report = fopen("/tmp/selftest/report.txt", "rb");
  if (report != NULL) {
    printf("zo-guest: its report, then the fixture's:\n");
    for (int c; (c = getc(report)) != EOF;)
      putchar(c == '\033' ? '^' : c);
    fclose(report);
    FILE *fixture = fopen("/zo/report_file.txt", "rb");
    for (int c; fixture != NULL && (c = getc(fixture)) != EOF;)
      putchar(c == '\033' ? '^' : c);
    if (fixture)
      fclose(fixture);
  }
}

static void programs(void) {
  FILE *list = fopen("/zo/programs", "r");
  if (list == NULL) {
    verdict(0, "/zo/programs", strerror(errno));
    return;
  }
  char name[256];
  while (fgets(name, sizeof name, list) != NULL) {
    name[strcspn(name, "\n")] = '\0';
    if (name[0] == '\0')
      continue;
    char path[512], directory[512], detail[128];
    snprintf(path, sizeof path, "/zo/bin/%s", name);
    snprintf(directory, sizeof directory, "/tmp/%s", name);
    mkdir(directory, 0755);
    printf("zo-guest: running %s\n", name);
    char *const argv[] = {path, "--gtest_brief=1", NULL};
    const int status = run(argv, directory, NULL);
    describe(status, detail, sizeof detail);
    verdict(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0, name, detail);
  }
  fclose(list);
}

int main(void) {
  mkdir("/dev", 0755);
  mkdir("/proc", 0555);
  mkdir("/tmp", 01777);
  mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
  mount("proc", "/proc", "proc", 0, NULL);
  mount("tmpfs", "/tmp", "tmpfs", 0, NULL);
  const int console = open("/dev/console", O_RDWR);
  if (console >= 0) {
    dup2(console, 0);
    dup2(console, 1);
    dup2(console, 2);
    if (console > 2)
      close(console);
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  setenv("TMPDIR", "/tmp", 1);
  setenv("LD_LIBRARY_PATH", "/zo/lib", 1);
  setenv("PATH", "/zo/bin", 1);
  printf("zo-guest: started\n");
  selftest();
  programs();
  printf("zo-guest: %d passed, %d failed\n", passed, failed);
  printf("zo-guest: verdict %s\n", failed == 0 && passed > 0 ? "PASS" : "FAIL");
  fflush(stdout);
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
