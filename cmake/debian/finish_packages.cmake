# Run by CPack after each generator. Every Debian package it made (.deb and
# the -dbgsym .ddeb) is rebuilt with dpkg-deb: with a Multi-Arch field for
# the packages in CPACK_ZO_MULTIARCH_SAME, which CPack cannot write, and
# with no time later than CPACK_ZO_SOURCE_DATE_EPOCH, so that the same
# sources give the same bytes at any time and from any place.
find_program(zo_dpkg_deb dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.d?deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${zo_dpkg_deb} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX MATCH "(^|\n)Package: ([^\n]+)" name "${control}")
  set(name ${CMAKE_MATCH_2})
  if(name IN_LIST CPACK_ZO_MULTIARCH_SAME AND NOT control MATCHES "(^|\n)Multi-Arch:")
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]+\n)" "\\1\\2Multi-Arch: same\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()
  # A debug-symbols package shares its parent's documents, as Debian's own
  # do, and its debug information is data, not a program.
  if(control MATCHES "(^|\n)Auto-Built-Package: debug-symbols\n" AND control MATCHES "(^|\n)Depends: ([^ ,\n]+)")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${CMAKE_MATCH_2} ${tree}/usr/share/doc/${name} SYMBOLIC)
  endif()
  if(EXISTS ${tree}/usr/lib/debug)
    execute_process(COMMAND find ${tree}/usr/lib/debug -type f -exec chmod 0644 {} + COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # CPack writes the dbgsym md5sums with the staging area's absolute paths.
  execute_process(
      COMMAND sh -c [[cd "$1" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
          xargs -0r md5sum > DEBIAN/md5sums]] sh ${tree}
      COMMAND_ERROR_IS_FATAL ANY)
  # dpkg-deb takes SOURCE_DATE_EPOCH as the time of the archive's members
  # and as the latest time of the files it packs. One compressor thread: xz
  # writes other bytes with more than one.
  execute_process(
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_ZO_SOURCE_DATE_EPOCH}
          ${zo_dpkg_deb} --root-owner-group -Zxz --threads-max=1 --build ${tree} ${package}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
