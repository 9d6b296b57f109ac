# Whether this machine's kernel runs the target's programs itself (an x86-64
# kernel with IA32 emulation runs i386 ones): then the tests run with no
# emulator, and otherwise under ZO_CROSS_EMULATOR, which the including
# toolchain file sets, as CMAKE_CROSSCOMPILING_EMULATOR.
#
# Asked once, at the first configure, by building a probe with the target's
# C++ compiler and running it. The probe passes only where a kernel answers
# it, not an emulator that binfmt_misc starts: qemu-user checks a buffer
# before the descriptor, so a read of a null buffer from descriptor -1 fails
# there with EFAULT, and with EBADF on a kernel. Where the target has a C++
# runtime, the probe needs it, as the test programs do.
# -DZO_CROSS_RUNS_NATIVELY=OFF keeps the emulator.
get_property(zo_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT zo_in_try_compile AND NOT DEFINED ZO_CROSS_RUNS_NATIVELY)
  set(zo_probe ${CMAKE_BINARY_DIR}/CMakeFiles/zo-runs-natively)
  file(WRITE ${zo_probe}.cpp [=[
#include <errno.h>
#include <unistd.h>
#if __has_include(<string>)
#include <string>
static const std::size_t count = std::string("zo").size();
#else
static const size_t count = 2;
#endif
int main() {
  return read(-1, nullptr, count) == -1 && errno == EBADF ? 0 : 1;
}
]=])
  separate_arguments(zo_probe_flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS_INIT}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${zo_probe_flags} -o ${zo_probe} ${zo_probe}.cpp
      RESULT_VARIABLE zo_probe_built OUTPUT_QUIET ERROR_QUIET)
  set(zo_probe_ran 1)
  if(zo_probe_built EQUAL 0)
    execute_process(COMMAND ${zo_probe} RESULT_VARIABLE zo_probe_ran OUTPUT_QUIET ERROR_QUIET TIMEOUT 10)
  endif()
  if(zo_probe_ran EQUAL 0)
    set(zo_runs_natively ON)
    message(STATUS "This machine's kernel runs ${CMAKE_CXX_COMPILER} programs: the tests need no emulator")
  else()
    set(zo_runs_natively OFF)
  endif()
  set(ZO_CROSS_RUNS_NATIVELY ${zo_runs_natively} CACHE BOOL
      "Whether this machine's kernel runs the target's programs, so that the tests need no emulator")
endif()
if(NOT ZO_CROSS_RUNS_NATIVELY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZO_CROSS_EMULATOR})
endif()
