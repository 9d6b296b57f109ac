# Cross build for Debian's mips64el, tested under qemu-mips64el.
set(ZO_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(ZO_CROSS_PROCESSOR mips64)
set(ZO_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
