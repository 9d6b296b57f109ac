# Debian packages through CPack (ZO_PACKAGE, the package preset). This build
# is the shared one; the static kind is built beside it, in
# <build>/static, and CPack installs both trees, component by component:
#   libzo1       runtime      libzo.so.1, in the multiarch directory
#   libzo-dev    development  header, libzo.a, the libzo.so link, the CMake
#                             package, the pkg-config files, the section 3
#                             pages, the documents
#   zo-selftest  selftest     zo_selftest and its page
# Each package carries its copyright and changelog in /usr/share/doc/<name>.
if(NOT BUILD_SHARED_LIBS)
  message(FATAL_ERROR "ZO_PACKAGE builds the shared library and the static one beside it: "
      "configure it with BUILD_SHARED_LIBS=ON (the package preset does)")
endif()

set(ZO_PACKAGE_MAINTAINER "zo maintainers <maintainers@zo.example.org>" CACHE STRING
    "The Maintainer field of the Debian packages")

# Every package is made from the same bytes whenever and wherever it is
# built: no member time is later than SOURCE_DATE_EPOCH, the release day
# unless the packager sets it, and the checkout's path is mapped away in what is
# compiled (ZO_MAP_SOURCE_PATH).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND date -u -d "${ZO_RELEASE_DATE}" +%s
      OUTPUT_VARIABLE ZO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# zo_selftest is linked for where the package puts it, and carries no
# build-tree RPATH whose string would stay in the installed program.
set_target_properties(zo_selftest PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

# The other builds that the packages hold are this tree built again, with
# this build's compilers, toolchain and flags.
set(zo_tree_arguments
    -DCMAKE_C_COMPILER:FILEPATH=${CMAKE_C_COMPILER}
    -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
    -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
    -DCMAKE_INSTALL_PREFIX:PATH=${CMAKE_INSTALL_PREFIX}
    -DCMAKE_INSTALL_INCLUDEDIR:PATH=${CMAKE_INSTALL_INCLUDEDIR}
    -DCMAKE_INSTALL_MANDIR:PATH=${CMAKE_INSTALL_MANDIR}
    -DZO_ASSEMBLY:BOOL=${ZO_ASSEMBLY}
    -DZO_COMPRESS_MANUAL_PAGES:BOOL=${ZO_COMPRESS_MANUAL_PAGES}
    -DZO_MAP_SOURCE_PATH:BOOL=${ZO_MAP_SOURCE_PATH}
    -DZO_BUILD_TESTS:BOOL=OFF)
if(CMAKE_TOOLCHAIN_FILE)
  # As CMake read it: relative to the build directory, or else to the source.
  set(zo_toolchain_file "${CMAKE_TOOLCHAIN_FILE}")
  if(NOT IS_ABSOLUTE "${zo_toolchain_file}")
    if(EXISTS "${PROJECT_BINARY_DIR}/${zo_toolchain_file}")
      set(zo_toolchain_file "${PROJECT_BINARY_DIR}/${zo_toolchain_file}")
    else()
      set(zo_toolchain_file "${PROJECT_SOURCE_DIR}/${zo_toolchain_file}")
    endif()
  endif()
  list(APPEND zo_tree_arguments -DCMAKE_TOOLCHAIN_FILE:FILEPATH=${zo_toolchain_file})
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" zo_build_type)
foreach(flags C_FLAGS CXX_FLAGS C_FLAGS_${zo_build_type} CXX_FLAGS_${zo_build_type}
    EXE_LINKER_FLAGS SHARED_LINKER_FLAGS STATIC_LINKER_FLAGS)
  if(DEFINED CMAKE_${flags})
    list(APPEND zo_tree_arguments "-DCMAKE_${flags}:STRING=${CMAKE_${flags}}")
  endif()
endforeach()
include(ExternalProject)
# zo_package_tree(NAME ARGUMENTS...): this tree, configured with ARGUMENTS as
# well, built in <build>/NAME whenever this build is, and installed by CPack.
function(zo_package_tree name)
  ExternalProject_Add(zo_${name}_tree
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
      CMAKE_CACHE_ARGS ${zo_tree_arguments} ${ARGN}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
endfunction()
zo_package_tree(static
    -DBUILD_SHARED_LIBS:BOOL=OFF -DZO_BUILD_SELFTEST:BOOL=OFF
    -DCMAKE_INSTALL_LIBDIR:PATH=${CMAKE_INSTALL_LIBDIR} -DCMAKE_INSTALL_DOCDIR:PATH=${CMAKE_INSTALL_DOCDIR})
set(zo_deb_projects "${PROJECT_BINARY_DIR};zo;ALL;/" "${PROJECT_BINARY_DIR}/static;zo;ALL;/")

# RPMs where rpmbuild is there: the same three packages, in the layout of
# the RPM distributions, whose %{_libdir} is lib64 on every 64-bit
# processor. That layout is built in trees of its own, since the library
# directory is written into the CMake package and the pkg-config files.
find_program(ZO_RPMBUILD rpmbuild)
set(CPACK_GENERATOR DEB)
if(NOT ZO_RPMBUILD)
  message(STATUS "Packages: Debian packages only, no RPMs, since rpmbuild is not installed (Debian package rpm)")
elseif(PROJECT_BINARY_DIR MATCHES " ")
  message(STATUS "Packages: Debian packages only, no RPMs, since rpmbuild cannot work in a build directory "
      "whose path has a blank")
else()
  list(APPEND CPACK_GENERATOR RPM)
  # Their libraries are installed 0755 and carry a SysV hash table beside
  # the GNU one, which their checks ask for.
  set(zo_rpm_layout -DCMAKE_INSTALL_LIBDIR:PATH=lib64 -DCMAKE_INSTALL_DOCDIR:PATH=share/doc/zo-devel
      -DZO_SHARED_LIBRARY_MODE:STRING=0755
      "-DCMAKE_SHARED_LINKER_FLAGS:STRING=${CMAKE_SHARED_LINKER_FLAGS} -Wl,--hash-style=both")
  zo_package_tree(rpm-shared -DBUILD_SHARED_LIBS:BOOL=ON -DZO_BUILD_SELFTEST:BOOL=ON ${zo_rpm_layout})
  zo_package_tree(rpm-static -DBUILD_SHARED_LIBS:BOOL=OFF -DZO_BUILD_SELFTEST:BOOL=OFF ${zo_rpm_layout})
  set(CPACK_ZO_RPM_PROJECTS "${PROJECT_BINARY_DIR}/rpm-shared;zo;ALL;/" "${PROJECT_BINARY_DIR}/rpm-static;zo;ALL;/")
  message(STATUS "Packages: Debian packages and RPMs")
endif()

set(zo_package_names libzo1 libzo-dev zo-selftest)
set(zo_package_components runtime development selftest)

# A Debian changelog for the packages, compressed, the same bytes whenever
# it is made; the project's own changes are in CHANGELOG.md, which libzo-dev
# installs with the other documents.
execute_process(COMMAND date -u -R -d "${ZO_RELEASE_DATE}"
    OUTPUT_VARIABLE ZO_DEBIAN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
zo_gzip(${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_target(zo_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(name component IN ZIP_LISTS zo_package_names zo_package_components)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name}
      RENAME copyright COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name}
      COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME zo)
set(CPACK_PACKAGE_VENDOR "the zo authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS ${zo_deb_projects})
# What differs between the generators, set as each one starts.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_generator.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zo_package_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The target's tools read its programs and libraries, for the -dbgsym
# packages and the stripped RPMs of a cross build as for a native one.
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
# Debian's name of the target processor.
set(zo_debian_architecture_x86_64 amd64)
set(zo_debian_architecture_aarch64 arm64)
set(zo_debian_architecture_riscv64 riscv64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${zo_debian_architecture_${ZO_ARCH}})
find_program(ZO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps would need the target's C library installed as a Debian
  # package of that architecture, which a cross compiler's copy is not: the
  # dependency on it is named here, without a version.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS libc6)
  set(zo_selftest_libc ", libc6")
elseif(ZO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # zo_selftest needs libzo.so.1, which libzo1 brings: found in this build,
  # and depended on by name below.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
endif()
# A program packaged against libzo1 depends on the oldest release that has
# every symbol it uses, through the symbols file, and on the release that
# brought the newest symbol, or a later one, through the shlibs file that
# older tools read. Both follow the ABI list, each node ZO_M.N first
# released in M.N.0; CPack's own shlibs file would name this release
# instead, however old the ABI.
file(STRINGS ${PROJECT_SOURCE_DIR}/abi/${ZO_ARCH}/libzo.abilist zo_abi_lines)
set(zo_symbols "libzo.so.${PROJECT_VERSION_MAJOR} libzo1 #MINVER#\n* Build-Depends-Package: libzo-dev\n")
set(zo_symbol_lines)
set(zo_newest_release 0)
foreach(line ${zo_abi_lines})
  if(NOT line MATCHES "^(ZO_([0-9]+)(\\.([0-9]+))?) ([^ ]+) ")
    message(FATAL_ERROR "abi/${ZO_ARCH}/libzo.abilist: cannot read the line \"${line}\"")
  endif()
  set(zo_node ${CMAKE_MATCH_1})
  set(zo_symbol ${CMAKE_MATCH_5})
  set(zo_node_release ${CMAKE_MATCH_2}.0.0)
  if(CMAKE_MATCH_4)
    set(zo_node_release ${CMAKE_MATCH_2}.${CMAKE_MATCH_4}.0)
  endif()
  if(zo_node_release VERSION_GREATER zo_newest_release)
    set(zo_newest_release ${zo_node_release})
  endif()
  list(APPEND zo_symbol_lines " ${zo_node}@${zo_node} ${zo_node_release}" " ${zo_symbol}@${zo_node} ${zo_node_release}")
endforeach()
list(REMOVE_DUPLICATES zo_symbol_lines)
list(SORT zo_symbol_lines)
list(JOIN zo_symbol_lines "\n" zo_symbol_text)
file(WRITE ${PROJECT_BINARY_DIR}/debian/symbols "${zo_symbols}${zo_symbol_text}\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
    "libzo ${PROJECT_VERSION_MAJOR} libzo1 (>= ${zo_newest_release})\n")
# Separated debug information in -dbgsym packages, under
# /usr/lib/debug/.build-id, where debuggers look for it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# CPack has no Multi-Arch field to set, and its member times are build
# times: each package is rebuilt with dpkg-deb, the field added and no time
# left later than SOURCE_DATE_EPOCH.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/finish_packages.cmake)
set(CPACK_ZO_MULTIARCH_SAME libzo1 libzo-dev libzo1-dbgsym)
set(CPACK_ZO_SOURCE_DATE_EPOCH ${ZO_SOURCE_DATE_EPOCH})

set(zo_summary "null-tolerant string routines and direct syscall wrappers")
set(zo_about
"zo is a small C and C++ library for Linux: null-tolerant counterparts of
strlen, strcpy, strcmp and strdup, and write and read wrappers that issue
their system calls themselves.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzo1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# ldconfig through a trigger, as Debian asks of a library package, rather than
# through the maintainer scripts that CPack would write.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/postrm ${PROJECT_BINARY_DIR}/debian/symbols
    ${PROJECT_BINARY_DIR}/debian/shlibs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "${zo_summary}\n${zo_about}\n\nThis package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libzo1 (= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "${zo_summary} (development files)\n${zo_about}\n\n"
    "This package holds the header, the static library, the CMake package,\n"
    "the pkg-config files and the manual pages.")

set(CPACK_DEBIAN_SELFTEST_PACKAGE_NAME zo-selftest)
set(CPACK_DEBIAN_SELFTEST_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SELFTEST_PACKAGE_DEPENDS "libzo1 (= ${PROJECT_VERSION})${zo_selftest_libc}")
string(CONCAT CPACK_COMPONENT_SELFTEST_DESCRIPTION "${zo_summary} (self-test)\n${zo_about}\n\n"
    "This package holds zo_selftest, which runs every routine on fixed inputs\n"
    "and prints a coloured OK/KO report.")

# The RPMs: libzo1, zo-devel and zo-selftest, named as the RPM distributions
# name a library and its development files, and summed up with a capital.
set(zo_rpm_summary "Null-tolerant string routines and direct syscall wrappers")
execute_process(COMMAND date -u -d "${ZO_RELEASE_DATE}" "+%a %b %d %Y"
    OUTPUT_VARIABLE zo_rpm_release_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${PROJECT_BINARY_DIR}/rpm/changelog
"* ${zo_rpm_release_date} ${ZO_PACKAGE_MAINTAINER} - ${PROJECT_VERSION}-1
- zo ${PROJECT_VERSION}, packaged from zo's own build with CPack. The project's
  changes are listed in CHANGELOG.md, which zo-devel installs.
")
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${ZO_ARCH})
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
# Directories that the distribution's own packages own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/lib64/pkgconfig /usr/lib64/cmake /usr/share/man /usr/share/man/man1 /usr/share/man/man3 /usr/share/doc)
# libzo.a keeps its debug information, as in libzo-dev; with no -debuginfo
# package, no build-id links either.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${ZO_PACKAGE_MAINTAINER}\n"
    "%undefine __brp_strip_static_archive\n"
    "%define _build_id_links none\n"
    "%define __strip ${CMAKE_STRIP}\n"
    "%define __objdump ${CMAKE_OBJDUMP}")
# ldconfig after the library comes and goes, where the distribution has no
# file trigger doing it.
set(CPACK_RPM_RUNTIME_POST_INSTALL_SCRIPT_FILE ${PROJECT_SOURCE_DIR}/cmake/rpm/ldconfig)
set(CPACK_RPM_RUNTIME_POST_UNINSTALL_SCRIPT_FILE ${PROJECT_SOURCE_DIR}/cmake/rpm/ldconfig)
set(CPACK_RPM_RUNTIME_PACKAGE_NAME libzo1)
set(CPACK_RPM_RUNTIME_PACKAGE_SUMMARY "${zo_rpm_summary}")
set(CPACK_RPM_RUNTIME_PACKAGE_GROUP System/Libraries)
set(CPACK_RPM_DEVELOPMENT_PACKAGE_NAME zo-devel)
set(CPACK_RPM_DEVELOPMENT_PACKAGE_SUMMARY "${zo_rpm_summary} (development files)")
set(CPACK_RPM_DEVELOPMENT_PACKAGE_GROUP Development/Libraries/C and C++)
set(CPACK_RPM_DEVELOPMENT_PACKAGE_REQUIRES "libzo1 = ${PROJECT_VERSION}")
set(CPACK_RPM_SELFTEST_PACKAGE_NAME zo-selftest)
set(CPACK_RPM_SELFTEST_PACKAGE_SUMMARY "${zo_rpm_summary} (self-test)")
set(CPACK_RPM_SELFTEST_PACKAGE_GROUP Development/Tools/Other)
set(CPACK_RPM_SELFTEST_PACKAGE_REQUIRES "libzo1 = ${PROJECT_VERSION}")

include(CPack)
