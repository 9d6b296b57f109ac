# A cross build for Linux with Debian's g++-<triple>, whose target files lie
# in /usr/<triple>. CTest runs every test program under Debian's qemu-user,
# or with none where this machine's kernel runs the target's programs itself
# (an x86-64 kernel with IA32 emulation runs i386 ones), as configure finds
# by running one.
# Included by the toolchain files beside it, one for each architecture,
# which name the three things that differ: ZO_CROSS_TRIPLE, the compiler's
# triple; ZO_CROSS_PROCESSOR, CMake's name for the processor; ZO_CROSS_QEMU,
# the emulator, which another triple may share (arm-linux-gnueabihf and
# arm-linux-gnueabi both run under qemu-arm).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZO_CROSS_PROCESSOR})

set(zo_triple ${ZO_CROSS_TRIPLE})
find_program(ZO_CROSS_CXX_COMPILER ${zo_triple}-g++)
if(NOT ZO_CROSS_CXX_COMPILER)
  message(FATAL_ERROR "The ${zo_triple} cross build needs Debian's cross compilers, "
      "${zo_triple}-gcc and ${zo_triple}-g++: apt-get install g++-${zo_triple} "
      "(which cannot be installed beside g++-multilib).")
endif()
set(CMAKE_C_COMPILER ${zo_triple}-gcc)
set(CMAKE_CXX_COMPILER ${zo_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${zo_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's programs load the cross compiler's C library, found first
# through the library path: where the target's own libc6 package is
# installed too (a multiarch cross build of packages needs it), the loader
# would otherwise take that one from /lib/<triple>, whose private interfaces
# differ, and hang at the first fork or thread.
#
# The probe is a C++ program, as the test programs are, linked as they are;
# it passes only where a kernel answers it, not an emulator that binfmt_misc
# starts: qemu-user checks a buffer before the descriptor, so a read of a
# null buffer from descriptor -1 fails there with EFAULT, and with EBADF on
# a kernel. -DZO_CROSS_RUNS_NATIVELY=OFF keeps the emulator.
get_property(zo_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT zo_in_try_compile AND NOT DEFINED ZO_CROSS_RUNS_NATIVELY)
  set(zo_probe ${CMAKE_BINARY_DIR}/CMakeFiles/zo-runs-natively)
  file(WRITE ${zo_probe}.cpp [=[
#include <cerrno>
#include <string>
#include <unistd.h>
int main() {
  const std::string name = "zo";
  return read(-1, nullptr, name.size()) == -1 && errno == EBADF ? 0 : 1;
}
]=])
  execute_process(COMMAND ${zo_triple}-g++ -o ${zo_probe} ${zo_probe}.cpp
      RESULT_VARIABLE zo_probe_built OUTPUT_QUIET ERROR_QUIET)
  set(zo_probe_ran 1)
  if(zo_probe_built EQUAL 0)
    execute_process(COMMAND ${zo_probe} RESULT_VARIABLE zo_probe_ran OUTPUT_QUIET ERROR_QUIET TIMEOUT 10)
  endif()
  if(zo_probe_ran EQUAL 0)
    set(zo_runs_natively ON)
    message(STATUS "This machine runs ${zo_triple} programs itself: the tests run with no emulator")
  else()
    set(zo_runs_natively OFF)
  endif()
  set(ZO_CROSS_RUNS_NATIVELY ${zo_runs_natively} CACHE BOOL
      "Whether this machine's kernel runs the target's programs, so that the tests need no emulator")
endif()
if(NOT ZO_CROSS_RUNS_NATIVELY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZO_CROSS_QEMU} -L /usr/${zo_triple} -E LD_LIBRARY_PATH=/lib)
endif()
