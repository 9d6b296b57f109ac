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
set(ZO_CROSS_EMULATOR ${ZO_CROSS_QEMU} -L /usr/${zo_triple} -E LD_LIBRARY_PATH=/lib)
include(${CMAKE_CURRENT_LIST_DIR}/runs-natively.cmake)
