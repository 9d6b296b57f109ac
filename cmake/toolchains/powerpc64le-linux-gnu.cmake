# Cross build for Debian's ppc64el, tested under qemu-ppc64le.
set(ZO_CROSS_TRIPLE powerpc64le-linux-gnu)
set(ZO_CROSS_PROCESSOR ppc64le)
set(ZO_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
