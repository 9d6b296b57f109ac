# Cross build for Debian's powerpc, tested under qemu-ppc.
set(ZO_CROSS_TRIPLE powerpc-linux-gnu)
set(ZO_CROSS_PROCESSOR ppc)
set(ZO_CROSS_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
