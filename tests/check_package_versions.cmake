# One version everywhere: the project's, the top entry of the Debian
# changelog, and the RPM spec's Version and newest %changelog entry.
# Usage: cmake -DVERSION=... -DDEBIAN_CHANGELOG=... -DSPEC=... -P this
file(STRINGS "${DEBIAN_CHANGELOG}" debian_top LIMIT_COUNT 1)
if(NOT debian_top MATCHES "^zo \\(([^)]+)\\) ")
  message(FATAL_ERROR "cannot read the version of debian/changelog from [${debian_top}]")
endif()
set(debian_version ${CMAKE_MATCH_1})
file(STRINGS "${SPEC}" spec_version REGEX "^Version:")
string(REGEX REPLACE "^Version:[ \t]*" "" spec_version "${spec_version}")
file(STRINGS "${SPEC}" spec_entries REGEX "^\\* .* - [^ ]+$")
list(GET spec_entries 0 spec_newest)
string(REGEX REPLACE ".* - ([^ -]+)-[^ -]+$" "\\1" spec_newest "${spec_newest}")
foreach(found debian_version spec_version spec_newest)
  if(NOT "${${found}}" STREQUAL VERSION)
    message(FATAL_ERROR "the project is version ${VERSION}, but ${found} is [${${found}}]")
  endif()
endforeach()
message(STATUS "version ${VERSION} in CMakeLists.txt, debian/changelog and zo.spec")
