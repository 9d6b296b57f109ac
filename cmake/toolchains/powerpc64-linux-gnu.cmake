# Cross build for Debian's ppc64, tested under qemu-ppc64.
set(ZO_CROSS_TRIPLE powerpc64-linux-gnu)
set(ZO_CROSS_PROCESSOR ppc64)
set(ZO_CROSS_QEMU qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
