# zo enters the kernel itself, so it builds only where it has a system-call
# layer (srcs/syscall/): anywhere else it would compile into wrong calls.
# Which layer the compiler builds for is read from what it predefines,
# through srcs/syscall/architecture.h, which the sources follow too: the
# list of architectures, and each one's name, are kept there alone.
set(zo_architecture_header ${PROJECT_SOURCE_DIR}/srcs/syscall/architecture.h)
file(STRINGS ${zo_architecture_header} zo_definitions REGEX "^#define ZO_ARCHITECTURE ")
set(ZO_SUPPORTED_ARCHITECTURES)
foreach(definition ${zo_definitions})
  string(REGEX REPLACE "^#define ZO_ARCHITECTURE \"([^\"]*)\".*" "\\1" name "${definition}")
  list(APPEND ZO_SUPPORTED_ARCHITECTURES ${name})
endforeach()

# The C compiler, with the build's own flags and target, preprocesses the
# name alone.
separate_arguments(zo_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
if(CMAKE_C_COMPILER_TARGET)
  list(APPEND zo_flags ${CMAKE_C_COMPILE_OPTIONS_TARGET}${CMAKE_C_COMPILER_TARGET})
endif()
if(CMAKE_SYSROOT)
  list(APPEND zo_flags ${CMAKE_C_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT})
endif()
set(zo_probe ${PROJECT_BINARY_DIR}/CMakeFiles/zo_architecture.c)
file(WRITE ${zo_probe} "#include \"${zo_architecture_header}\"\n#ifdef ZO_ARCHITECTURE\nzo_architecture=ZO_ARCHITECTURE\n#endif\n"
    "#ifdef ZO_UNSUPPORTED_BECAUSE\nzo_unsupported=ZO_UNSUPPORTED_BECAUSE\n#endif\n")
execute_process(COMMAND ${CMAKE_C_COMPILER} ${CMAKE_C_COMPILER_ARG1} ${zo_flags} -E -P ${zo_probe}
    OUTPUT_VARIABLE zo_preprocessed ERROR_VARIABLE zo_preprocessor_errors RESULT_VARIABLE zo_preprocessed_result)
set(ZO_ARCH "")
set(zo_unsupported_because "")
if(zo_preprocessed_result EQUAL 0 AND zo_preprocessed MATCHES "zo_architecture=\"([^\"]*)\"")
  set(ZO_ARCH ${CMAKE_MATCH_1})
endif()
if(zo_preprocessed_result EQUAL 0 AND zo_preprocessed MATCHES "zo_unsupported=\"([^\"]*)\"")
  set(zo_unsupported_because "${CMAKE_MATCH_1}; ")
endif()

list(JOIN ZO_SUPPORTED_ARCHITECTURES ", " zo_supported)
set(zo_supported "it issues Linux system calls itself and supports Linux on ${zo_supported} only.")
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "zo does not support ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}: ${zo_supported}")
endif()
if(NOT ZO_ARCH)
  message(FATAL_ERROR "zo has no system-call layer for what ${CMAKE_C_COMPILER} builds here "
      "(${CMAKE_SYSTEM_PROCESSOR}, ${CMAKE_SIZEOF_VOID_P}-byte pointers): ${zo_unsupported_because}${zo_supported}")
endif()
