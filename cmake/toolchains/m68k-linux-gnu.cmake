# Cross build for Debian's m68k, tested under qemu-m68k.
set(ZO_CROSS_TRIPLE m68k-linux-gnu)
set(ZO_CROSS_PROCESSOR m68k)
set(ZO_CROSS_QEMU qemu-m68k)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
