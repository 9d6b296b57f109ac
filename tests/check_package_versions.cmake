# One version everywhere, and one that tells a release from work in progress:
# the project's (VERSION, with its "~dev" suffix between releases), the top
# entry of the Debian changelog, zo.spec's Version and newest %changelog
# entry, zo.h's version line, and CHANGELOG.md's top section.
# - A development version (VERSION ends with "~dev"): CHANGELOG.md's top
#   section is "## Unreleased", undated.
# - A release: CHANGELOG.md's top section is "## VERSION - YYYY-MM-DD", and
#   the Debian changelog's top entry names a real distribution, not
#   UNRELEASED.
# MESON_BUILD, where it is given, is meson.build, whose project version is
# the number alone.
# Usage: cmake -DVERSION=... -DHEADER=... -DDEBIAN_CHANGELOG=... -DRPM_RECIPE=... -DCHANGELOG=...
#   [-DMESON_BUILD=...] -P this
set(problems)

if(DEFINED MESON_BUILD)
  file(STRINGS "${MESON_BUILD}" meson_version REGEX "^  version: '[^']*',$")
  string(REGEX REPLACE "^  version: '([^']*)',$" "\\1" meson_version "${meson_version}")
  string(REGEX REPLACE "~.*" "" number "${VERSION}")
  if(NOT meson_version STREQUAL number)
    list(APPEND problems "meson.build's version is [${meson_version}], not [${number}]")
  endif()
endif()

file(STRINGS "${DEBIAN_CHANGELOG}" debian_top LIMIT_COUNT 1)
if(NOT debian_top MATCHES "^zo \\(([^)]+)\\) ([A-Za-z0-9_-]+)")
  message(FATAL_ERROR "cannot read the version of debian/changelog from [${debian_top}]")
endif()
set(debian_version ${CMAKE_MATCH_1})
set(debian_distribution ${CMAKE_MATCH_2})

file(STRINGS "${RPM_RECIPE}" rpm_version REGEX "^Version:")
string(REGEX REPLACE "^Version:[ \t]*" "" rpm_version "${rpm_version}")
file(STRINGS "${RPM_RECIPE}" rpm_entries REGEX "^\\* .* - [^ ]+$")
list(GET rpm_entries 0 rpm_newest)
string(REGEX REPLACE ".* - ([^ -]+)-[^ -]+$" "\\1" rpm_newest "${rpm_newest}")

file(STRINGS "${HEADER}" header_line REGEX "^/\\* zo [^ :]+: ")
string(REGEX REPLACE "^/\\* zo ([^ :]+): .*" "\\1" header_version "${header_line}")

foreach(found debian_version rpm_version rpm_newest header_version)
  if(NOT "${${found}}" STREQUAL VERSION)
    list(APPEND problems "${found} is [${${found}}]")
  endif()
endforeach()

file(STRINGS "${CHANGELOG}" sections REGEX "^## ")
list(GET sections 0 top_section)
if(VERSION MATCHES "~dev$")
  if(NOT top_section STREQUAL "## Unreleased")
    list(APPEND problems "a development version, whose CHANGELOG.md top section is [${top_section}], not [## Unreleased]")
  endif()
else()
  string(REGEX REPLACE "([][.+*?^$])" "\\\\\\1" version_pattern "${VERSION}")
  if(NOT top_section MATCHES "^## ${version_pattern} - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    list(APPEND problems "a release, whose CHANGELOG.md top section is [${top_section}], not dated [## ${VERSION} - YYYY-MM-DD]")
  endif()
  if(debian_distribution STREQUAL "UNRELEASED")
    list(APPEND problems "a release, whose debian/changelog entry is UNRELEASED")
  endif()
endif()

if(problems)
  list(JOIN problems "; " problems)
  message(FATAL_ERROR "the project is version ${VERSION}, but ${problems}")
endif()
message(STATUS "version ${VERSION} in CMakeLists.txt, zo.h, debian/changelog, zo.spec and CHANGELOG.md")
