# Cross build against Debian's musl for i386, tested under qemu-i386.
set(ZO_MUSL_TRIPLE i386-linux-musl)
set(ZO_MUSL_ARCH i386)
set(ZO_CROSS_PROCESSOR i686)
set(ZO_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
