/* The first and only process of a guest booted by scripts/test-on-linux.sh:
 * it mounts what the suite's programs need, runs the self-test and compares
 * its file report with /zo/report_file.txt (the glibc or the musl fixture)
 * and its report on a pseudo-terminal with the terminal fixture, runs each
 * program listed in /zo/programs with a deadline, prints a verdict for each
 * and a closing count on the console, and powers the machine off. Linked statically, so
 * that it needs nothing from the initramfs but itself.
 *
 * A GoogleTest program passes when it exits 0 having run at least one test
 * and skipped none but those that skip_allowed() names: a skip is not a
 * pass on a real kernel. Each skip is printed, allowed or not.
 *
 * Lines that the host reads begin with "zo-guest: ". The last, the
 * verdict, ends with the token that the host put in /zo/token for this boot
 * alone; init reads it and removes it before any program runs, so that
 * nothing a program prints can pass for the verdict. */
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

static int passed, failed, skipped;
static char token[80];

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

/* Runs argv in `directory`, standard output on `output` (the console when
 * NULL), and compares the report it leaves in `report` with `fixture`; on a
 * difference both are printed. */
static void compare_report(const char *what, char *const argv[], const char *directory, const char *output,
                           const char *report, const char *fixture) {
  char detail[128] = "";
  mkdir(directory, 0755);
  const int status = run(argv, directory, output);
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && same_bytes(report, fixture)) {
    verdict(1, what, "its report is the expected one, byte for byte");
    return;
  }
  describe(status, detail, sizeof detail);
  verdict(0, what, status == 0 ? "its report differs from the expected one" : detail);
  FILE *written = fopen(report, "rb");
  if (written != NULL) {
    printf("zo-guest: its report, then the expected one:\n");
    for (int c; (c = getc(written)) != EOF;)
      putchar(c == '\033' ? '^' : c);
    fclose(written);
    FILE *expected = fopen(fixture, "rb");
    for (int c; expected != NULL && (c = getc(expected)) != EOF;)
      putchar(c == '\033' ? '^' : c);
    if (expected)
      fclose(expected);
  }
}

/* The self-test's report in a file, and on a pseudo-terminal through the
 * suite's runner. */
static void selftest(void) {
  char *const in_a_file[] = {"/zo/bin/zo_selftest", NULL};
  compare_report("zo_selftest", in_a_file, "/tmp/selftest", "/tmp/selftest/report.txt",
                 "/tmp/selftest/report.txt", "/zo/report_file.txt");
  char *const on_a_terminal[] = {"/zo/bin/zo_run_on_terminal", "/tmp/terminal/report.txt",
                                 "/zo/bin/zo_selftest", NULL};
  compare_report("zo_selftest on a terminal", on_a_terminal, "/tmp/terminal", NULL,
                 "/tmp/terminal/report.txt", "/zo/report_terminal.txt");
}

/* The one skip that a real kernel may show: a count of 2^32 bytes cannot be
 * made where size_t has 32 bits. */
static const char *skip_allowed(const char *test) {
  if (strcmp(test, "WrappersAddNothing.TheCountReachesTheKernelWhole") == 0 && sizeof(size_t) < 8)
    return "size_t has 32 bits here";
  return NULL;
}

/* The value of attribute `name` in the XML tag that begins at `tag`, into
 * `out`; empty when the tag has none. */
static void attribute(const char *tag, const char *name, char *out, size_t size) {
  char pattern[64];
  snprintf(pattern, sizeof pattern, " %s=\"", name);
  const char *end = strchr(tag, '>');
  const char *at = strstr(tag, pattern);
  out[0] = '\0';
  if (at == NULL || (end != NULL && at > end))
    return;
  at += strlen(pattern);
  size_t length = strcspn(at, "\"");
  if (length >= size)
    length = size - 1;
  memcpy(out, at, length);
  out[length] = '\0';
}

/* Reads the GoogleTest XML report `path`: prints each skipped test and
 * whether it may skip, and says in `detail` what makes the program fail,
 * if anything: no report, no test run, a skip not allowed. */
static int results_pass(const char *name, const char *path, char *detail, size_t size) {
  FILE *file = fopen(path, "rb");
  if (file == NULL) {
    snprintf(detail, size, "it wrote no test report: %s", strerror(errno));
    return 0;
  }
  static char xml[1 << 20];
  const size_t length = fread(xml, 1, sizeof xml - 1, file);
  fclose(file);
  xml[length] = '\0';
  int tests = 0, refused = 0;
  for (const char *tag = strstr(xml, "<testcase "); tag != NULL; tag = strstr(tag + 1, "<testcase ")) {
    char test[256], suite[256], result[32], message[256] = "";
    ++tests;
    attribute(tag, "result", result, sizeof result);
    if (strcmp(result, "skipped") != 0)
      continue;
    attribute(tag, "name", test, sizeof test);
    attribute(tag, "classname", suite, sizeof suite);
    const char *skip = strstr(tag, "<skipped ");
    if (skip != NULL) {
      attribute(skip, "message", message, sizeof message);
      /* file:line, a newline, then the reason's first line. */
      const char *reason = strstr(message, "&#x0A;");
      reason = reason != NULL ? reason + 6 : message;
      memmove(message, reason, strlen(reason) + 1);
      message[strcspn(message, "&")] = '\0';
    }
    char full[512];
    snprintf(full, sizeof full, "%s.%s", suite, test);
    const char *why = skip_allowed(full);
    printf("zo-guest: SKIP %s %s: %s (%s%s)\n", name, full, message, why ? "allowed: " : "not allowed",
           why ? why : "");
    ++skipped;
    if (why == NULL)
      ++refused;
  }
  if (tests == 0) {
    snprintf(detail, size, "it ran no test");
    return 0;
  }
  if (refused > 0) {
    snprintf(detail, size, "%d of its %d tests skipped, which a real kernel must run", refused, tests);
    return 0;
  }
  return 1;
}

/* Each line of /zo/programs: "gtest NAME" for a GoogleTest program, "plain
 * NAME" for one that passes by exiting 0. */
static void programs(void) {
  FILE *list = fopen("/zo/programs", "r");
  if (list == NULL) {
    verdict(0, "/zo/programs", strerror(errno));
    return;
  }
  char line[256];
  while (fgets(line, sizeof line, list) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    if (line[0] == '\0')
      continue;
    const int gtest = strncmp(line, "gtest ", 6) == 0;
    const char *name = strchr(line, ' ');
    if (name == NULL || (!gtest && strncmp(line, "plain ", 6) != 0)) {
      verdict(0, line, "not a line of /zo/programs");
      continue;
    }
    ++name;
    char path[512], directory[512], report[600], output[640], detail[256];
    snprintf(path, sizeof path, "/zo/bin/%s", name);
    snprintf(directory, sizeof directory, "/tmp/%s", name);
    snprintf(report, sizeof report, "%s/results.xml", directory);
    snprintf(output, sizeof output, "--gtest_output=xml:%s", report);
    mkdir(directory, 0755);
    printf("zo-guest: running %s\n", name);
    char *const gtest_argv[] = {path, "--gtest_brief=1", output, NULL};
    char *const plain_argv[] = {path, NULL};
    const int status = run(gtest ? gtest_argv : plain_argv, directory, NULL);
    describe(status, detail, sizeof detail);
    int ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok && gtest)
      ok = results_pass(name, report, detail, sizeof detail);
    verdict(ok, name, detail);
  }
  fclose(list);
}

/* This boot's token, which the host wrote and only this process reads. */
static void take_token(void) {
  FILE *file = fopen("/zo/token", "r");
  if (file != NULL) {
    if (fgets(token, sizeof token, file) == NULL)
      token[0] = '\0';
    fclose(file);
  }
  token[strcspn(token, "\n")] = '\0';
  unlink("/zo/token");
}

int main(void) {
  mkdir("/dev", 0755);
  mkdir("/proc", 0555);
  mkdir("/tmp", 01777);
  mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
  mount("proc", "/proc", "proc", 0, NULL);
  mount("tmpfs", "/tmp", "tmpfs", 0, NULL);
  mkdir("/dev/pts", 0755);
  mount("devpts", "/dev/pts", "devpts", 0, NULL);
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
  take_token();
  printf("zo-guest: started\n");
  selftest();
  programs();
  printf("zo-guest: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
  printf("zo-guest: verdict %s, token %s\n", failed == 0 && passed > 0 && token[0] != '\0' ? "PASS" : "FAIL",
         token);
  fflush(stdout);
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
