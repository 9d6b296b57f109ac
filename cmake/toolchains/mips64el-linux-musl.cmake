# Cross build against Debian's musl for mips64el, tested under qemu-mips64el.
set(ZO_MUSL_TRIPLE mips64el-linux-musl)
set(ZO_MUSL_ARCH mips64el)
set(ZO_CROSS_PROCESSOR mips64)
set(ZO_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
