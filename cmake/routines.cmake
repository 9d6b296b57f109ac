# The six routines, the one list that the sources, the exports, the manual
# pages and the checks follow.
set(ZO_STRING_ROUTINES zo_strlen zo_strcpy zo_strcmp zo_strdup)
set(ZO_WRAPPERS zo_write zo_read)
set(ZO_ROUTINES ${ZO_STRING_ROUTINES} ${ZO_WRAPPERS})

# A routine's source is srcs/<arch>/<routine>.S where the architecture has a
# hand-written one and ZO_ASSEMBLY is on, srcs/<routine>.cpp otherwise.
set(ZO_SOURCES)
foreach(routine ${ZO_ROUTINES})
  if(ZO_ASSEMBLY AND EXISTS ${PROJECT_SOURCE_DIR}/srcs/${ZO_ARCH}/${routine}.S)
    list(APPEND ZO_SOURCES ${PROJECT_SOURCE_DIR}/srcs/${ZO_ARCH}/${routine}.S)
  else()
    list(APPEND ZO_SOURCES ${PROJECT_SOURCE_DIR}/srcs/${routine}.cpp)
  endif()
endforeach()

if(ZO_SOURCES MATCHES "\\.S(;|$)")
  enable_language(ASM)
  # The assembly is built with the build's C flags, as the C and C++ sources
  # are: CFLAGS and CMAKE_C_FLAGS, and the build type's. So -g there gives it
  # debug information, and -ffile-prefix-map keeps the checkout's path out of
  # it.
  string(APPEND CMAKE_ASM_FLAGS " ${CMAKE_C_FLAGS}")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" zo_build_type)
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${zo_build_type})
    set(CMAKE_ASM_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
  endforeach()
endif()

# What libzo.so exports: the six routines under one version node.
list(JOIN ZO_ROUTINES ";\n    " zo_exported)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zo.map CONTENT
"ZO_${PROJECT_VERSION_MAJOR} {
  global:
    ${zo_exported};
  local:
    *;
};
")
