# What `cmake --install` puts under the prefix: the header, the library, the
# self-test, the manual pages, a CMake package (find_package(zo), target
# zo::zo) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(ZO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zo)

install(TARGETS zo EXPORT zoTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zo_selftest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT zoTargets NAMESPACE zo:: DESTINATION ${ZO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zoConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/zoConfig.cmake
    INSTALL_DESTINATION ${ZO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zoConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zoConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/zoConfigVersion.cmake
    DESTINATION ${ZO_CMAKE_DIR})

# zo.pc finds the prefix from its own place, so that the tree still works
# when installed with `cmake --install --prefix` elsewhere or moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(ZO_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(ZO_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(ZO_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(ZO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(ZO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zo.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# zo(3), and one page per routine that sends man to it.
install(FILES ${PROJECT_SOURCE_DIR}/man/zo.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
foreach(routine zo_strlen zo_strcpy zo_strcmp zo_strdup zo_write zo_read)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/man/${routine}.3 ".so man3/zo.3\n")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${routine}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()
