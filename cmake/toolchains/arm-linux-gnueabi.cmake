# Cross build for Debian's armel, tested under qemu-arm.
set(ZO_CROSS_TRIPLE arm-linux-gnueabi)
set(ZO_CROSS_PROCESSOR arm)
set(ZO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
