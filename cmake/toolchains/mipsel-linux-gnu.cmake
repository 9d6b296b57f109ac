# Cross build for Debian's mipsel, tested under qemu-mipsel.
set(ZO_CROSS_TRIPLE mipsel-linux-gnu)
set(ZO_CROSS_PROCESSOR mips)
set(ZO_CROSS_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
