# Cross build for Debian's i386, tested under qemu-i386.
set(ZO_CROSS_TRIPLE i686-linux-gnu)
set(ZO_CROSS_PROCESSOR i686)
set(ZO_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
