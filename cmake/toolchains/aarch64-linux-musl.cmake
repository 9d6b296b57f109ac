# Cross build against Debian's musl for arm64, tested under qemu-aarch64.
set(ZO_MUSL_TRIPLE aarch64-linux-musl)
set(ZO_MUSL_ARCH arm64)
set(ZO_CROSS_PROCESSOR aarch64)
set(ZO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
