# The six routines, the one list that the sources, the exports, the manual
# pages and the checks follow.
set(ZO_STRING_ROUTINES zo_strlen zo_strcpy zo_strcmp zo_strdup)
set(ZO_WRAPPERS zo_write zo_read)
set(ZO_ROUTINES ${ZO_STRING_ROUTINES} ${ZO_WRAPPERS})

# A routine's source is srcs/<arch>/<routine>.S where the architecture has a
# hand-written one, srcs/<routine>.cpp otherwise.
set(ZO_SOURCES)
foreach(routine ${ZO_ROUTINES})
  if(EXISTS ${PROJECT_SOURCE_DIR}/srcs/${ZO_ARCH}/${routine}.S)
    list(APPEND ZO_SOURCES ${PROJECT_SOURCE_DIR}/srcs/${ZO_ARCH}/${routine}.S)
  else()
    list(APPEND ZO_SOURCES ${PROJECT_SOURCE_DIR}/srcs/${routine}.cpp)
  endif()
endforeach()

if(ZO_SOURCES MATCHES "\\.S(;|$)")
  enable_language(ASM)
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
