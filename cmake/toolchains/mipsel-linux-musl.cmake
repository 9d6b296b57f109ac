# Cross build against Debian's musl for mipsel, tested under qemu-mipsel.
set(ZO_MUSL_TRIPLE mipsel-linux-musl)
set(ZO_MUSL_ARCH mipsel)
set(ZO_CROSS_PROCESSOR mips)
set(ZO_CROSS_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
