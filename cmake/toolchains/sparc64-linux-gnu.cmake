# Cross build for Debian's sparc64, tested under qemu-sparc64.
set(ZO_CROSS_TRIPLE sparc64-linux-gnu)
set(ZO_CROSS_PROCESSOR sparc64)
set(ZO_CROSS_QEMU qemu-sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
