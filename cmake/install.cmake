# What `cmake --install` puts under the prefix: the header, the library, the
# self-test, the manual pages, a CMake package (find_package(zo), target
# zo::zo) and pkg-config files. A static and a shared build can be installed
# into one prefix: each brings its own CMake targets file, and the rest is
# the same from either.
include(CMakePackageConfigHelpers)

set(ZO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zo)
if(BUILD_SHARED_LIBS)
  set(zo_kind shared)
else()
  set(zo_kind static)
endif()

install(TARGETS zo EXPORT zoTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The installed self-test finds a shared libzo relative to itself, wherever
# the prefix ends up; an absolute library directory stays where it is.
if(TARGET zo_selftest)
  if(BUILD_SHARED_LIBS)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
      set(zo_selftest_rpath "${CMAKE_INSTALL_LIBDIR}")
    else()
      file(RELATIVE_PATH zo_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
      set(zo_selftest_rpath "$ORIGIN/${zo_bin_to_lib}")
    endif()
    set_target_properties(zo_selftest PROPERTIES INSTALL_RPATH "${zo_selftest_rpath}")
  endif()
  install(TARGETS zo_selftest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT zoTargets NAMESPACE zo:: FILE zo-${zo_kind}-targets.cmake DESTINATION ${ZO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zoConfig.cmake.in ${PROJECT_BINARY_DIR}/zoConfig.cmake
    INSTALL_DESTINATION ${ZO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zoConfig.cmake ${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
    DESTINATION ${ZO_CMAKE_DIR})

# The pkg-config files are written at install time, with the prefix that the
# install really uses (`cmake --install --prefix` included), so pkg-config
# prints plain paths and filters the system directories as usual. zo.pc
# links with -lzo, which is the shared library where both are installed;
# zo-static.pc, from a static install, names the archive itself.
set(zo_pc_modules zo)
if(NOT BUILD_SHARED_LIBS)
  list(APPEND zo_pc_modules zo-static)
endif()
foreach(module ${zo_pc_modules})
  install(CODE "
    set(ZO_PC_MODULE ${module})
    set(ZO_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/${module}.pc.in\")
    set(ZO_PC_BUILD_DIR \"${PROJECT_BINARY_DIR}/pkgconfig\")
    set(ZO_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(ZO_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(ZO_PC_VERSION \"${PROJECT_VERSION}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_pc.cmake\")")
endforeach()

# zo(3), stamped with this version and the build's date, and one page per
# routine that sends man to it.
string(TIMESTAMP ZO_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${PROJECT_SOURCE_DIR}/man/zo.3.in ${PROJECT_BINARY_DIR}/man/zo.3 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/man/zo.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
foreach(routine ${ZO_ROUTINES})
  file(WRITE ${PROJECT_BINARY_DIR}/man/${routine}.3 ".so man3/zo.3\n")
  install(FILES ${PROJECT_BINARY_DIR}/man/${routine}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()
