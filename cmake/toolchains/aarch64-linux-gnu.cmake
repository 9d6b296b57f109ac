# Cross build for aarch64 Linux, tested under qemu-aarch64.
set(ZO_CROSS_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
