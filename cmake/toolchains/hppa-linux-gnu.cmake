# Cross build for Debian's hppa, tested under qemu-hppa.
set(ZO_CROSS_TRIPLE hppa-linux-gnu)
set(ZO_CROSS_PROCESSOR parisc)
set(ZO_CROSS_QEMU qemu-hppa)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
