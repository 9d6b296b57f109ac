# What `cmake --install` puts under the prefix: the header, the library, the
# self-test, the manual pages, a CMake package (find_package(zo), target
# zo::zo), pkg-config files and the documents. A static and a shared build
# can be installed into one prefix: each brings its own CMake targets file,
# and the rest is the same from either. Everything installed is made at
# configure or build time, so an install only copies.
#
# Each file belongs to one of three components, as the packages split them:
# runtime (libzo.so.1), development (the header, the static library, the
# libzo.so link, the CMake package, the pkg-config files, the section 3
# pages and the documents) and selftest (zo_selftest and its page).
include(CMakePackageConfigHelpers)

set(ZO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zo)
if(BUILD_SHARED_LIBS)
  set(zo_kind shared)
else()
  set(zo_kind static)
endif()

# Shared libraries are not programs: 0644, as Debian installs them. The RPM
# distributions install them 0755, which their tools expect.
set(ZO_SHARED_LIBRARY_MODE 0644 CACHE STRING "The mode libzo.so.1 is installed with: 0644 or 0755")
set_property(CACHE ZO_SHARED_LIBRARY_MODE PROPERTY STRINGS 0644 0755)
set(zo_library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(ZO_SHARED_LIBRARY_MODE STREQUAL "0755")
  list(APPEND zo_library_permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
elseif(NOT ZO_SHARED_LIBRARY_MODE STREQUAL "0644")
  message(FATAL_ERROR "ZO_SHARED_LIBRARY_MODE is ${ZO_SHARED_LIBRARY_MODE}: 0644 or 0755")
endif()
install(TARGETS zo EXPORT zoTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
        PERMISSIONS ${zo_library_permissions}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/include/zo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The self-test is installed when it is asked for, not whenever the tests
# build it for themselves. It finds a shared libzo relative to itself,
# wherever the prefix ends up; an absolute library directory stays where it
# is, and a directory the loader searches anyway needs no RPATH at all.
if(ZO_BUILD_SELFTEST)
  # The loader's own directories, which a cross compiler does not list.
set(zo_loader_directories ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES} /lib /usr/lib /lib64 /usr/lib64)
if(CMAKE_LIBRARY_ARCHITECTURE)
  list(APPEND zo_loader_directories /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
if(BUILD_SHARED_LIBS AND NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST zo_loader_directories)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
      set(zo_selftest_rpath "${CMAKE_INSTALL_LIBDIR}")
    else()
      file(RELATIVE_PATH zo_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
      set(zo_selftest_rpath "$ORIGIN/${zo_bin_to_lib}")
    endif()
    set_target_properties(zo_selftest PROPERTIES INSTALL_RPATH "${zo_selftest_rpath}")
  endif()
  install(TARGETS zo_selftest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT selftest)
endif()

install(EXPORT zoTargets NAMESPACE zo:: FILE zo-${zo_kind}-targets.cmake DESTINATION ${ZO_CMAKE_DIR}
    COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zoConfig.cmake.in ${PROJECT_BINARY_DIR}/zoConfig.cmake
    INSTALL_DESTINATION ${ZO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zoConfig.cmake ${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
    DESTINATION ${ZO_CMAKE_DIR} COMPONENT development)

# The pkg-config files find the prefix from where they lie, so a prefix
# chosen at install time (--prefix, DESTDIR) or moved afterwards still
# holds. An absolute library or include directory is written as it is.
# zo.pc links with -lzo, which is the shared library where both are
# installed; zo-static.pc, from a static install, names the archive itself.
# A path written into a .pc file has its blanks escaped, as pkg-config
# writes them itself for ${pcfiledir}: unescaped, a blank would split the
# flags that name the path.
function(zo_pc_directory variable directory)
  if(IS_ABSOLUTE "${directory}")
    string(REPLACE " " "\\ " directory "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "\${prefix}/${directory}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR NOT ZO_RELOCATABLE_PKG_CONFIG)
  # The files lie in a fixed place, which tells nothing of the prefix, or
  # the prefix is named as it is.
  string(REPLACE " " "\\ " ZO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH zo_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" zo_pc_to_prefix "${zo_pc_to_prefix}")
  set(ZO_PC_PREFIX "\${pcfiledir}/${zo_pc_to_prefix}")
endif()
zo_pc_directory(ZO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
zo_pc_directory(ZO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
set(zo_pc_modules zo)
if(NOT BUILD_SHARED_LIBS)
  list(APPEND zo_pc_modules zo-static)
endif()
foreach(module ${zo_pc_modules})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${module}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
      COMPONENT development)
endforeach()

# zo(3) and zo_selftest(1), stamped with this version and its release date,
# and one page per routine that sends man to zo(3), compressed where
# ZO_COMPRESS_MANUAL_PAGES asks (the packagers' tools compress them
# themselves).
if(ZO_COMPRESS_MANUAL_PAGES)
  find_program(ZO_GZIP gzip REQUIRED)
endif()
# zo_gzip(FILE): FILE.gz is made from FILE at build time, the same bytes
# whenever it is made.
function(zo_gzip file)
  add_custom_command(OUTPUT ${file}.gz
      COMMAND ${ZO_GZIP} -9 -n -c ${file} > ${file}.gz
      DEPENDS ${file}
      VERBATIM)
endfunction()
set(zo_manual_pages)
function(zo_install_manual_page page section component)
  set(page_file ${PROJECT_BINARY_DIR}/man/${page}.${section})
  if(ZO_COMPRESS_MANUAL_PAGES)
    zo_gzip(${page_file})
    set(page_file ${page_file}.gz)
    set(zo_manual_pages ${zo_manual_pages} ${page_file} PARENT_SCOPE)
  endif()
  install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
configure_file(${PROJECT_SOURCE_DIR}/man/zo.3.in ${PROJECT_BINARY_DIR}/man/zo.3 @ONLY)
zo_install_manual_page(zo 3 development)
# Each routine's page is a symbolic link to zo(3), which man follows
# wherever the page is read, unlike a .so request, which only works inside
# a manual tree. The install copies the links as links, beside zo(3); in
# the build tree a link of the same name beside them leads to it.
if(ZO_COMPRESS_MANUAL_PAGES)
  set(zo_page_suffix .gz)
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man/aliases)
file(CREATE_LINK ../zo.3${zo_page_suffix} ${PROJECT_BINARY_DIR}/man/aliases/zo.3${zo_page_suffix} SYMBOLIC)
foreach(routine ${ZO_ROUTINES})
  file(CREATE_LINK zo.3${zo_page_suffix} ${PROJECT_BINARY_DIR}/man/aliases/${routine}.3${zo_page_suffix} SYMBOLIC)
  install(FILES ${PROJECT_BINARY_DIR}/man/aliases/${routine}.3${zo_page_suffix}
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
endforeach()
if(ZO_BUILD_SELFTEST)
  configure_file(${PROJECT_SOURCE_DIR}/man/zo_selftest.1.in ${PROJECT_BINARY_DIR}/man/zo_selftest.1 @ONLY)
  zo_install_manual_page(zo_selftest 1 selftest)
endif()
if(zo_manual_pages)
  add_custom_target(zo_compressed_manual_pages ALL DEPENDS ${zo_manual_pages})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

# CMake writes its install manifest into the build tree after every install,
# and cannot be told to write it elsewhere. After an install by root, the
# build's owner could not write it again and every later install of theirs
# would fail, though each file had been copied: the old manifest is removed
# first, which the owner of the build directory may do, whoever owns the
# file.
install(CODE "
  if(CMAKE_INSTALL_COMPONENT)
    set(zo_manifest \"install_manifest_\${CMAKE_INSTALL_COMPONENT}.txt\")
  else()
    set(zo_manifest install_manifest.txt)
  endif()
  file(REMOVE \"${CMAKE_BINARY_DIR}/\${zo_manifest}\")"
    ALL_COMPONENTS)
