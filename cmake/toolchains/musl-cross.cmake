# A cross build against Debian's musl for another architecture, with the
# compiler wrapper that musl-dev:<arch> installs, /usr/bin/<triple>-gcc, over
# that architecture's cross gcc. The programs are linked statically, as
# musl's users link them, and run under qemu-user, or with none where this
# machine's kernel runs them. musl has no C++ runtime in Debian, so the C++
# sources are built with the same wrapper, as the x86-64 musl preset does.
# Included by the toolchain files beside it, one for each architecture,
# which name ZO_MUSL_TRIPLE, the wrapper's triple; ZO_MUSL_ARCH, Debian's
# name of the architecture; ZO_CROSS_PROCESSOR, CMake's name for the
# processor; and ZO_CROSS_QEMU, the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZO_CROSS_PROCESSOR})

find_program(ZO_MUSL_COMPILER ${ZO_MUSL_TRIPLE}-gcc)
if(NOT ZO_MUSL_COMPILER)
  message(FATAL_ERROR "The ${ZO_MUSL_TRIPLE} build needs Debian's musl for ${ZO_MUSL_ARCH}: "
      "dpkg --add-architecture ${ZO_MUSL_ARCH} && apt-get update && apt-get install musl-dev:${ZO_MUSL_ARCH} "
      "(scripts/install-dependencies.sh musl-${ZO_MUSL_ARCH} does it)")
endif()
set(CMAKE_C_COMPILER ${ZO_MUSL_COMPILER})
set(CMAKE_CXX_COMPILER ${ZO_MUSL_COMPILER})
# The target's binutils are those of the GNU cross gcc under the wrapper,
# whose names CMake would not guess from the wrapper's.
execute_process(COMMAND ${ZO_MUSL_COMPILER} -dumpmachine OUTPUT_VARIABLE zo_gnu_triple
    OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(tool AR NM OBJCOPY OBJDUMP RANLIB READELF STRIP)
  string(TOLOWER ${tool} zo_tool)
  find_program(CMAKE_${tool} ${zo_gnu_triple}-${zo_tool})
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/lib/${ZO_MUSL_TRIPLE} /usr/include/${ZO_MUSL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZO_CROSS_EMULATOR ${ZO_CROSS_QEMU})
include(${CMAKE_CURRENT_LIST_DIR}/runs-natively.cmake)
