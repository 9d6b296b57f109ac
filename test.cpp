// zo_selftest: runs every routine of zo on fixed inputs and prints a coloured
// OK/KO report. Case lines go straight to descriptor 1, unbuffered; headings
// and results go through stdout's buffer, so on a file or a pipe the case
// lines come first and the rest follows when the buffer is flushed at exit.
#include "zo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// C headers only: the program builds against a C library's headers alone.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char pass_verdict[] = "\033[32mOK\n\033[0m";
static const char fail_verdict[] = "\033[31mKO\n\033[0m";

// Set once a byte of the report could not be written, on a case line or at
// the final flush: a report that did not reach its reader is no pass. The
// system's reason for the first loss is told on stderr at the end; 0 stands
// for a write that was cut short without one.
static bool report_lost = false;
static int report_lost_reason = 0;

static void note_report_lost(int reason) {
  if (!report_lost)
    report_lost_reason = reason;
  report_lost = true;
}

// One piece of a case line, straight to descriptor 1. A short or failed
// write is not retried, only remembered.
static void write_report(const char *bytes, size_t count) {
  const ssize_t written = write(1, bytes, count);
  if (written != static_cast<ssize_t>(count))
    note_report_lost(written < 0 ? errno : 0);
}

// Expanded in place so that the condition runs after ": " has been written:
// whatever the routine under test prints lands between it and the verdict.
#define report_case(label, condition)                       \
  do {                                                      \
    write_report(label, sizeof(label) - 1);                 \
    write_report(": ", 2);                                  \
    if (condition) {                                        \
      write_report(pass_verdict, sizeof(pass_verdict) - 1); \
      ++passed;                                             \
    } else {                                                \
      write_report(fail_verdict, sizeof(fail_verdict) - 1); \
    }                                                       \
  } while (0)

// A faulty copy may answer null; that is a failed case, not a crash.
static bool holds_string(const char *got, const char *expected) {
  return got != nullptr && strcmp(got, expected) == 0;
}

static int test_strlen() {
  const int nb_tests = 3;
  int passed = 0;
  report_case("normal string", zo_strlen("hello") == 5);
  report_case("empty string", zo_strlen("") == 0);
  report_case("null pointer", zo_strlen(nullptr) == 0);
  return passed == nb_tests;
}

static int test_strcpy() {
  const int nb_tests = 5;
  int passed = 0;
  char buf[256];
  memset(buf, 'a', 255);
  buf[255] = '\0';
  report_case("copy normal string", holds_string(zo_strcpy(buf, "hello"), "hello"));
  report_case("copy empty string", holds_string(zo_strcpy(buf, ""), ""));
  report_case("copy to null pointer", zo_strcpy(nullptr, "") == nullptr);
  // The destination is a literal in read-only storage: a copy routine that
  // wrote before checking its source would fault here.
  report_case("copy from null pointer", zo_strcpy(const_cast<char *>(""), nullptr) == nullptr);
  report_case("copy from and to null pointer", zo_strcpy(nullptr, nullptr) == nullptr);
  return passed == nb_tests;
}

static int test_strcmp() {
  const int nb_tests = 5;
  int passed = 0;
  report_case("equal string", zo_strcmp("coucou", "coucou") == 0);
  report_case("second smaller string", zo_strcmp("coucou", "c") == 1);
  report_case("first smaller string", zo_strcmp("c", "coucou") == -1);
  report_case("first null", zo_strcmp(nullptr, "coucou") == 0);
  report_case("second null", zo_strcmp("hello", nullptr) == 0);
  return passed == nb_tests;
}

// Kept out of line, whatever the optimiser would do, so that a memory
// checker sees which group made the deliberate null-buffer system calls and
// can excuse those two alone.
[[gnu::noinline]] static int test_write() {
  const int nb_tests = 5;
  int passed = 0;
  report_case("writing hello and test return value", zo_write(1, "hello ", 6) == 6);
  errno = 0;
  report_case("failed write return value", zo_write(-1, "", 0) == -1);
  report_case("failed write errno test", errno == EBADF);
  errno = 0;
  report_case("call write with null pointer, return value", zo_write(1, nullptr, 1) == -1);
  report_case("call write with null pointer, errno", errno == EFAULT);
  return passed == nb_tests;
}

static const char scratch_name[] = "test_file.tmp";

// Says once, on stderr, why the read group cannot use its scratch file;
// standard output keeps the report alone. What the self-test refuses is said
// in its own words ("test_file.tmp is a symbolic link"), what the system
// refused in the system's ("test_file.tmp: Permission denied").
static bool scratch_problem_told = false;
static void tell_scratch_problem(const char *separator, const char *why) {
  if (!scratch_problem_told)
    // A diagnostic only: the report does not depend on it.
    (void)fprintf(stderr, "zo_selftest: %s%s%s\n", scratch_name, separator, why);
  scratch_problem_told = true;
}
static void tell_scratch_refused(const char *what_it_is) {
  tell_scratch_problem(" ", what_it_is);
}
static void tell_scratch_error(int error) {
  tell_scratch_problem(": ", strerror(error));
}
// Nothing lay at the name, and the file could not be made there: the
// system's reason is about the directory, which the line names.
static void tell_scratch_not_created(int error) {
  if (!scratch_problem_told)
    (void)fprintf(stderr, "zo_selftest: cannot create %s in the working directory: %s\n", scratch_name,
                  strerror(error));
  scratch_problem_told = true;
}

// Opens the scratch file, which must be a regular file of this user's with
// no other name: what else lies there is closed untouched and answers -1,
// like a file that cannot be opened. O_NOFOLLOW: a symbolic link planted
// under its name must not make the self-test overwrite the file it points
// to; the link count does the same for a hard link, and the owner for a
// file that another user left in a shared directory. O_NONBLOCK: a FIFO
// there must not hang the open; it has no effect on a regular file.
static int open_scratch_file(int flags, mode_t mode) {
  const int fd = open(scratch_name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    // The kernel's answer names the symptom (a loop of links, no reader on a
    // FIFO, a directory): what lies at the name says what it is.
    const int error = errno;
    struct stat at_name {};
    const bool found = lstat(scratch_name, &at_name) == 0;
    if (found && S_ISLNK(at_name.st_mode))
      tell_scratch_refused("is a symbolic link");
    else if (found && !S_ISREG(at_name.st_mode))
      tell_scratch_refused("is not a regular file");
    else if (!found && (flags & O_CREAT) != 0)
      tell_scratch_not_created(error);
    else
      tell_scratch_error(error);
    return -1;
  }
  struct stat status {};
  const char *refused = nullptr;
  if (fstat(fd, &status) != 0)
    tell_scratch_error(errno);
  else if (!S_ISREG(status.st_mode))
    refused = "is not a regular file";
  else if (status.st_uid != geteuid())
    refused = "is owned by another user";
  else if (status.st_nlink != 1)
    refused = "has more than one link";
  else
    return fd;
  if (refused != nullptr)
    tell_scratch_refused(refused);
  close(fd);
  return -1;
}

// Out of line for the same reason as test_write.
[[gnu::noinline]] static int test_read() {
  const int nb_tests = 8;
  int passed = 0;
  // Zeroed so that a failed read leaves nothing stale for the comparisons.
  char buf[512] = {};
  printf("creating test file to test the read function\n");
  int fd = open_scratch_file(O_WRONLY | O_CREAT, 0600);
  if (fd >= 0) {
    const ssize_t written = write(fd, "patate douce", 12);
    if (written < 0)
      tell_scratch_error(errno);
    else if (written != 12)
      tell_scratch_problem(": ", "short write");
  }
  close(fd);
  fd = open_scratch_file(O_RDONLY, 0);
  report_case("read 1 char", zo_read(fd, buf, 1) == 1);
  report_case("check read char", memcmp(buf, "p", 1) == 0);
  report_case("read multiple char", zo_read(fd, buf, 5) == 5);
  report_case("compare with expected", memcmp(buf, "atate", 5) == 0);
  errno = 0;
  report_case("invalid fd read, return", zo_read(-1, buf, 20) == -1);
  report_case("invalid fd read, errno", errno == EBADF);
  errno = 0;
  // Six bytes are still unread, so the kernel has something to move and
  // answers EFAULT rather than end of file.
  report_case("read to null pointer, return", zo_read(fd, nullptr, 4) == -1);
  report_case("read to null pointer, errno", errno == EFAULT);
  close(fd);
  return passed == nb_tests;
}

// A null copy passes as the out-of-memory path only if memory really is out:
// a duplicate that asks for a wrong size and fails is no pass. The probe is
// kept in a volatile so that the compiler cannot pair the
// malloc with the free and drop both, answering as if memory were plentiful.
static bool allocation_fails(size_t size) {
  void *volatile probe = malloc(size);
  const bool failed = probe == nullptr;
  free(probe);
  return failed;
}

static int test_strdup() {
  const int nb_tests = 4;
  int passed = 0;
  const char *src = "patate douce";
  char *dest = zo_strdup(src);
  if (dest == nullptr) {
    const int left = errno;
    printf("strdup failed, probably testing errno, returing with result\n");
    return left == ENOMEM && allocation_fails(strlen(src) + 1);
  }
  report_case("strdup normal stiring, diff pointer", dest != src);
  report_case("strdup normal string , content", strcmp(dest, src) == 0);
  free(dest);
  dest = zo_strdup("");
  report_case("strdup empty string", dest != nullptr && dest[0] == '\0');
  free(dest);
  // Freed whatever it is: a faulty routine may answer a copy.
  dest = zo_strdup(nullptr);
  report_case("strdup null pointer", dest == nullptr);
  free(dest);
  return passed == nb_tests;
}

// Prints the group's result string; true when the group passed.
static bool report_result(int answered) {
  if (answered != 0)
    printf("RESULT: \033[32mOK\n\033[0m");
  else
    printf(" RESULT: \033[31mKO\n\033[0m");
  return answered != 0;
}

// The null device takes bytes without reading them, so the write from a
// null buffer succeeds there and the zo_write group cannot pass: said once,
// before the report, so that a failed run explains itself.
static void tell_if_output_is_the_null_device() {
  struct stat output {};
  struct stat null_device {};
  if (fstat(STDOUT_FILENO, &output) == 0 && S_ISCHR(output.st_mode) && stat("/dev/null", &null_device) == 0 &&
      S_ISCHR(null_device.st_mode) && output.st_rdev == null_device.st_rdev)
    (void)fprintf(
        stderr,
        "zo_selftest: standard output is the null device, which accepts the write from a null buffer, "
        "so the zo_write group cannot pass there\n");
}

int main() {
  tell_if_output_is_the_null_device();
  bool all_passed = true;
  printf("zo_strlen:\n");
  all_passed &= report_result(test_strlen());
  printf("\n\n");
  printf("zo_strcpy:\n");
  all_passed &= report_result(test_strcpy());
  printf("\n\n");
  printf("zo_strcmp:\n");
  all_passed &= report_result(test_strcmp());
  printf("\n\n");
  printf("zo_write:\n");
  all_passed &= report_result(test_write());
  printf("\n\n");
  printf("zo_read:\n");
  all_passed &= report_result(test_read());
  printf("\n\n");
  printf("zo_strdup:\n");
  all_passed &= report_result(test_strdup());
  // The flush that exit would make, made here so that its failure counts.
  if (fflush(stdout) != 0 || ferror(stdout))
    note_report_lost(errno);
  if (report_lost)
    (void)fprintf(stderr, "zo_selftest: the report could not be written: %s\n",
                  report_lost_reason != 0 ? strerror(report_lost_reason) : "short write");
  // A failing self-test, or one whose report was lost, must fail for make,
  // CTest and CI too.
  return all_passed && !report_lost ? EXIT_SUCCESS : EXIT_FAILURE;
}
