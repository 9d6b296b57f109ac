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

include(ExternalProject)
set(zo_static_tree ${PROJECT_BINARY_DIR}/static)
ExternalProject_Add(zo_static_kind
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${zo_static_tree}
    CMAKE_ARGS
        -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}
        -DCMAKE_INSTALL_LIBDIR=${CMAKE_INSTALL_LIBDIR}
        -DCMAKE_INSTALL_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
        -DCMAKE_INSTALL_MANDIR=${CMAKE_INSTALL_MANDIR}
        -DCMAKE_INSTALL_DOCDIR=${CMAKE_INSTALL_DOCDIR}
        -DZO_ASSEMBLY=${ZO_ASSEMBLY}
        -DZO_COMPRESS_MANUAL_PAGES=${ZO_COMPRESS_MANUAL_PAGES}
        -DBUILD_SHARED_LIBS=OFF
        -DZO_BUILD_TESTS=OFF
        -DZO_BUILD_SELFTEST=OFF
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zo)
set(CPACK_PACKAGE_VENDOR "the zo authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};zo;ALL;/" "${zo_static_tree};zo;ALL;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zo_package_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(ZO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # zo_selftest needs libzo.so.1, which libzo1 brings: found in this build,
  # and depended on by name below.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(zo_summary "null-tolerant string routines and direct syscall wrappers")
set(zo_about
"zo is a small C and C++ library for Linux: null-tolerant counterparts of
strlen, strcpy, strcmp and strdup, and write and read wrappers that issue
their system calls themselves.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzo1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_MULTIARCH same)
# ldconfig through a trigger, as Debian asks of a library package, rather than
# through the maintainer scripts that CPack would write.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "${zo_summary}\n${zo_about}\n\nThis package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_MULTIARCH same)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libzo1 (= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "${zo_summary} (development files)\n${zo_about}\n\n"
    "This package holds the header, the static library, the CMake package,\n"
    "the pkg-config files and the manual pages.")

set(CPACK_DEBIAN_SELFTEST_PACKAGE_NAME zo-selftest)
set(CPACK_DEBIAN_SELFTEST_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SELFTEST_PACKAGE_DEPENDS "libzo1 (= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_SELFTEST_DESCRIPTION "${zo_summary} (self-test)\n${zo_about}\n\n"
    "This package holds zo_selftest, which runs every routine on fixed inputs\n"
    "and prints a coloured OK/KO report.")

include(CPack)
