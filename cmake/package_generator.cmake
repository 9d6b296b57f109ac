# Read by CPack as each generator starts. The Debian packages take the
# debug information out of the programs and libraries into -dbgsym
# packages, which needs them unstripped; the RPMs are made stripped, from the
# trees built in the RPM layout.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_ZO_RPM_PROJECTS})
  set(CPACK_STRIP_FILES ON)
else()
  set(CPACK_STRIP_FILES OFF)
endif()
