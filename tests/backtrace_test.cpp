// A fault inside a string routine unwinds through it: a backtrace taken in
// the SIGSEGV handler reaches the code that called the routine. Without
// unwind information for the routine, the unwinder stops inside it.
#include "guarded_memory.h"
#include "run_program.h"
#include "zo.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int most_frames = 128;
void *frames_at_fault[most_frames];
volatile sig_atomic_t depth_at_fault = 0;
sigjmp_buf after_fault;
// zo_strlen and zo_strcmp are declared pure: a call whose answer is thrown
// away may be left out, so every answer is kept here.
volatile long answer;

void on_fault(int) {
  depth_at_fault = backtrace(frames_at_fault, most_frames);
  siglongjmp(after_fault, 1);
}

struct Unwound {
  bool faulted = false;
  bool reached_the_caller = false;
  int depth = 0;
};

// Runs `call`, which must fault, and tells whether the backtrace taken at the
// fault holds the return address into this function's caller: the test
// itself, two frames above the routine and whatever calls it.
[[gnu::noinline]] Unwound unwind_from_a_fault_in(const std::function<void()> &call) {
  void *const into_the_caller = __builtin_return_address(0);
  // Loads the unwinder before the handler needs it.
  void *warm_up[1];
  if (backtrace(warm_up, 1) != 1)
    return {};
  struct sigaction action {};
  action.sa_handler = on_fault;
  struct sigaction previous_segv {};
  struct sigaction previous_bus {};
  sigaction(SIGSEGV, &action, &previous_segv);
  sigaction(SIGBUS, &action, &previous_bus);
  Unwound unwound;
  depth_at_fault = 0;
  if (sigsetjmp(after_fault, 1) == 0) {
    call();
  } else {
    unwound.faulted = true;
    unwound.depth = depth_at_fault;
    const auto end = frames_at_fault + unwound.depth;
    unwound.reached_the_caller = std::find(frames_at_fault, end, into_the_caller) != end;
  }
  sigaction(SIGSEGV, &previous_segv, nullptr);
  sigaction(SIGBUS, &previous_bus, nullptr);
  return unwound;
}

// Bytes with no terminator, right up to the guard page.
char *unterminated(const GuardedMemory &memory, size_t length) {
  char *start = memory.end() - length;
  std::memset(start, 'x', length);
  return start;
}

TEST(ABacktraceFromAFault, ReachesTheCallerOfEachStringRoutine) {
  GuardedMemory first(64);
  GuardedMemory second(64);
  char *a = unterminated(first, 40);
  char *b = unterminated(second, 40);
  // Some emulators (qemu-user for 32-bit Arm, PowerPC, SPARC and PA-RISC)
  // build signal frames that the unwinder cannot step out of, or aborts in:
  // there a fault in the C library's own strlen does not unwind to its
  // caller either, and what zo's routines do cannot be told. That is tried
  // in a child, which the unwinder may take down.
  if (under_emulator) {
    const pid_t child = fork();
    if (child == 0) {
      const Unwound in_the_c_library = unwind_from_a_fault_in([&] { answer = static_cast<long>(strlen(a)); });
      _exit(in_the_c_library.faulted && in_the_c_library.reached_the_caller ? 0 : 1);
    }
    if (!child_succeeds_within(child, 10))
      GTEST_SKIP()
          << "under this emulator a backtrace from a fault in the C library's strlen does not reach its "
             "caller either";
  }
  static char dest[64];
  const std::pair<const char *, std::function<void()>> routines[] = {
      {"zo_strlen", [&] { answer = static_cast<long>(zo_strlen(a)); }},
      {"zo_strcpy", [&] { (void)zo_strcpy(dest, a); }},
      {"zo_strcmp", [&] { answer = zo_strcmp(a, b); }},
  };
  for (const auto &[name, call] : routines) {
    const Unwound unwound = unwind_from_a_fault_in(call);
    ASSERT_TRUE(unwound.faulted) << name << " read past the guard without a fault";
    EXPECT_TRUE(unwound.reached_the_caller)
        << "the backtrace from a fault in " << name << " stops after " << unwound.depth << " frames";
  }
}

}  // namespace
