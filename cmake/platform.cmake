# zo enters the kernel itself, so it builds only where it has a system-call
# layer (srcs/syscall/): anywhere else it would compile into wrong calls.
set(ZO_SUPPORTED_PROCESSORS x86_64 aarch64 riscv64)

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" zo_processor)
if(zo_processor STREQUAL "amd64")
  set(zo_processor x86_64)
elseif(zo_processor STREQUAL "arm64")
  set(zo_processor aarch64)
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT zo_processor IN_LIST ZO_SUPPORTED_PROCESSORS)
  list(JOIN ZO_SUPPORTED_PROCESSORS ", " zo_supported)
  message(FATAL_ERROR "zo does not support ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}: "
      "it issues Linux system calls itself and supports Linux on ${zo_supported} only.")
endif()
set(ZO_ARCH ${zo_processor})
