// Whether the system-call layer names every register that the instruction
// and the kernel's exit path change. It calls raw_syscall3 inline, with more
// values live across the asm than the processor has registers for, so that
// the compiler spreads them over every register the asm does not claim,
// caller-saved ones included: one that the kernel changes and the layer does
// not declare comes back with another value. The wrappers themselves cannot
// show this, as values live across a call to them sit in callee-saved
// registers, which every kernel keeps.
//
// Each round moves a byte through a pipe and fails a read on a bad
// descriptor, so that both the answer and the error path of each layer are
// crossed. Only a real kernel shows some faults: qemu-user answers from its
// own code and changes no register of the guest's but the answer. Built on
// the C library alone, so that it runs wherever the library does.
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include "syscall.h"

namespace {

// The compiler must keep what this returns: it cannot see through the asm.
uintptr_t opaque(uintptr_t value) {
  asm volatile("" : "+r"(value));
  return value;
}

// A value of its own for each slot and round, which no other slot has.
constexpr uintptr_t expected(uintptr_t slot, uintptr_t round) {
  return (round << 8) * 0x9E3779B1u + slot * 0x01000193u + 1;
}

constexpr int rounds = 200;

void stop_blocked_calls(int) {
  static const char why[] = "the system calls blocked: a register that held their arguments was changed\n";
  (void)!write(STDOUT_FILENO, why, sizeof why - 1);
  _exit(1);
}

}  // namespace

// Thirty-two slots: at least every general register of each processor that
// zo supports.
// clang-format off
#define ZO_EACH_SLOT(X) \
  X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) \
  X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31)
// clang-format on
#define ZO_SLOT_COUNT(n) +1
#define ZO_LOAD_SLOT(n) const uintptr_t slot##n = opaque(expected(n, round));
#define ZO_CHECK_SLOT(n) changed += opaque(slot##n) != expected(n, round);

int main() {
  using zo::detail::raw_syscall3;
  constexpr int slots = 0 ZO_EACH_SLOT(ZO_SLOT_COUNT);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    perror("pipe2");
    return 2;
  }
  // A broken layer may change the loop's own registers: the count of rounds
  // is volatile, and a call that blocks for good ends the program.
  signal(SIGALRM, stop_blocked_calls);
  alarm(60);
  long changed = 0, wrong_answers = 0;
  volatile uintptr_t next_round = 0;
  while (next_round < rounds) {
    const uintptr_t round = next_round;
    next_round = round + 1;
    ZO_EACH_SLOT(ZO_LOAD_SLOT)
    char byte = static_cast<char>('a' + round % 26), back = 0;
    const long written = raw_syscall3(SYS_write, ends[1], reinterpret_cast<long>(&byte), 1);
    const long refused = raw_syscall3(SYS_read, -1, reinterpret_cast<long>(&back), 1);
    const long read_back = raw_syscall3(SYS_read, ends[0], reinterpret_cast<long>(&back), 1);
    ZO_EACH_SLOT(ZO_CHECK_SLOT)
    if (written != 1 || refused != -EBADF || read_back != 1 || back != byte)
      ++wrong_answers;
  }
  if (changed != 0 || wrong_answers != 0) {
    printf("%ld of %ld values changed across the system calls, %ld of %d rounds answered wrongly\n", changed,
           static_cast<long>(slots) * rounds, wrong_answers, rounds);
    return 1;
  }
  printf("%d values kept across each of %d rounds of system calls\n", slots, rounds);
  return 0;
}
