# Runs at install time: writes one pkg-config file with the prefix that this
# install uses, normalised, and installs it beside the library.
cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
cmake_path(ABSOLUTE_PATH ZO_PC_LIBDIR BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE libdir)
cmake_path(ABSOLUTE_PATH ZO_PC_INCLUDEDIR BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE includedir)
configure_file("${ZO_PC_TEMPLATE}" "${ZO_PC_BUILD_DIR}/${ZO_PC_MODULE}.pc" @ONLY)
file(INSTALL "${ZO_PC_BUILD_DIR}/${ZO_PC_MODULE}.pc" DESTINATION "${libdir}/pkgconfig")
