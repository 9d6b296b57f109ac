# One version everywhere: the project's, the top entry of the Debian
# changelog, zo.spec's Version and newest %changelog entry, and the newest
# released section of CHANGELOG.md (an Unreleased one may stand above it).
# Usage: cmake -DVERSION=... -DDEBIAN_CHANGELOG=... -DRPM_RECIPE=... -DCHANGELOG=... -P this
file(STRINGS "${DEBIAN_CHANGELOG}" debian_top LIMIT_COUNT 1)
if(NOT debian_top MATCHES "^zo \\(([^)]+)\\) ")
  message(FATAL_ERROR "cannot read the version of debian/changelog from [${debian_top}]")
endif()
set(debian_version ${CMAKE_MATCH_1})
file(STRINGS "${RPM_RECIPE}" rpm_version REGEX "^Version:")
string(REGEX REPLACE "^Version:[ \t]*" "" rpm_version "${rpm_version}")
file(STRINGS "${RPM_RECIPE}" rpm_entries REGEX "^\\* .* - [^ ]+$")
list(GET rpm_entries 0 rpm_newest)
string(REGEX REPLACE ".* - ([^ -]+)-[^ -]+$" "\\1" rpm_newest "${rpm_newest}")
file(STRINGS "${CHANGELOG}" released REGEX "^## [0-9]")
list(GET released 0 changelog_newest)
string(REGEX REPLACE "^## ([^ ]+) - .*" "\\1" changelog_newest "${changelog_newest}")
foreach(found debian_version rpm_version rpm_newest changelog_newest)
  if(NOT "${${found}}" STREQUAL VERSION)
    message(FATAL_ERROR "the project is version ${VERSION}, but ${found} is [${${found}}]")
  endif()
endforeach()
message(STATUS "version ${VERSION} in CMakeLists.txt, debian/changelog, zo.spec and CHANGELOG.md")
