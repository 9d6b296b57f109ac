# Cross build for Debian's armhf, tested under qemu-arm.
set(ZO_CROSS_TRIPLE arm-linux-gnueabihf)
set(ZO_CROSS_PROCESSOR arm)
set(ZO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
