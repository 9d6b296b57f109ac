# Cross build for Debian's aarch64, tested under qemu-aarch64.
set(ZO_CROSS_TRIPLE aarch64-linux-gnu)
set(ZO_CROSS_PROCESSOR aarch64)
set(ZO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
