# Cross build against Debian's musl for armhf, tested under qemu-arm.
set(ZO_MUSL_TRIPLE arm-linux-musleabihf)
set(ZO_MUSL_ARCH armhf)
set(ZO_CROSS_PROCESSOR arm)
set(ZO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
