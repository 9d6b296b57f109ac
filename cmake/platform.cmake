# zo enters the kernel itself, so it builds only where it has a system-call
# layer (srcs/syscall/): anywhere else it would compile into wrong calls.
set(ZO_SUPPORTED_PROCESSORS x86_64 aarch64 riscv64)

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" zo_processor)
if(zo_processor STREQUAL "amd64")
  set(zo_processor x86_64)
elseif(zo_processor STREQUAL "arm64")
  set(zo_processor aarch64)
endif()
list(JOIN ZO_SUPPORTED_PROCESSORS ", " zo_supported)
set(zo_supported "it issues Linux system calls itself and supports Linux on ${zo_supported} only, with 64-bit pointers.")
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT zo_processor IN_LIST ZO_SUPPORTED_PROCESSORS)
  message(FATAL_ERROR "zo does not support ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}: ${zo_supported}")
endif()
# -m32 and -mx32 still name x86_64 as the processor, but their calls and
# registers are not the 64-bit ones that the system-call layer speaks.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(FATAL_ERROR "zo does not support ${CMAKE_SYSTEM_PROCESSOR} with ${CMAKE_SIZEOF_VOID_P}-byte pointers "
      "(a 32-bit or x32 target): ${zo_supported}")
endif()
set(ZO_ARCH ${zo_processor})
