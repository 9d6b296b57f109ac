# The six routines, the one list that the sources, the exports, the manual
# pages and the checks follow.
set(ZO_STRING_ROUTINES zo_strlen zo_strcpy zo_strcmp zo_strdup)
set(ZO_WRAPPERS zo_write zo_read)
set(ZO_ROUTINES ${ZO_STRING_ROUTINES} ${ZO_WRAPPERS})

# A routine's source is srcs/<arch>/<routine>.S where the architecture has a
# hand-written one and ZO_ASSEMBLY is on, srcs/<routine>.cpp otherwise.
# ZO_PORTABLE_SOURCES are the srcs/<routine>.cpp of all six.
set(ZO_SOURCES)
set(ZO_PORTABLE_SOURCES)
foreach(routine ${ZO_ROUTINES})
  list(APPEND ZO_PORTABLE_SOURCES ${PROJECT_SOURCE_DIR}/srcs/${routine}.cpp)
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
  # Built with debug information (the last -g option that turns it on or
  # off decides, as the compiler reads them), an assembly routine describes
  # its C prototype as well as its lines: ZO_DEBUG_INFO, for each build type
  # whose flags ask for it, and for no build type at all.
  set(zo_debug_conditions)
  foreach(config "(none)" DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${zo_build_type})
    set(zo_flags " ${CMAKE_ASM_FLAGS} ")
    set(zo_condition "$<CONFIG:>")
    if(NOT config STREQUAL "(none)")
      string(APPEND zo_flags "${CMAKE_ASM_FLAGS_${config}} ")
      set(zo_condition "$<CONFIG:${config}>")
    endif()
    string(REGEX MATCHALL "[ \t]-g(gdb|dwarf)?-?[0-9]?[ \t]" zo_debug_options "${zo_flags}")
    list(POP_BACK zo_debug_options zo_last_debug_option)
    if(zo_last_debug_option AND NOT zo_last_debug_option MATCHES "-g(gdb)?0")
      list(APPEND zo_debug_conditions "${zo_condition}")
    endif()
  endforeach()
  if(zo_debug_conditions)
    list(JOIN zo_debug_conditions "," zo_debug_conditions)
    set(zo_assembly_sources ${ZO_SOURCES})
    list(FILTER zo_assembly_sources INCLUDE REGEX "\\.S$")
    set_property(SOURCE ${zo_assembly_sources} APPEND PROPERTY COMPILE_DEFINITIONS
        "$<$<OR:${zo_debug_conditions}>:ZO_DEBUG_INFO>")
  endif()
endif()

# What libzo.so exports: each routine under the version node of the release
# that first exported it. The six of 1.0.0 are in ZO_1; a routine added later
# goes into a node of its own, named in ZO_LATER_VERSION_NODES with its
# routines in ZO_NODE_<node>, for example
#   set(ZO_LATER_VERSION_NODES ZO_1.2)
#   set(ZO_NODE_ZO_1.2 zo_strnlen)
# so that a program using it asks for that node, and a system with an older
# libzo.so.1 refuses it at load time. docs/abi.md says what else changes.
set(ZO_LATER_VERSION_NODES)
set(ZO_NODE_ZO_1 ${ZO_ROUTINES})
foreach(node ${ZO_LATER_VERSION_NODES})
  list(REMOVE_ITEM ZO_NODE_ZO_1 ${ZO_NODE_${node}})
endforeach()
set(zo_version_script "")
set(zo_previous_node "")
foreach(node ZO_1 ${ZO_LATER_VERSION_NODES})
  list(JOIN ZO_NODE_${node} ";\n    " zo_exported)
  if(node STREQUAL "ZO_1")
    string(APPEND zo_version_script "${node} {\n  global:\n    ${zo_exported};\n  local:\n    *;\n};\n")
  else()
    string(APPEND zo_version_script "${node} {\n  global:\n    ${zo_exported};\n} ${zo_previous_node};\n")
  endif()
  set(zo_previous_node ${node})
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zo.map CONTENT "${zo_version_script}")
