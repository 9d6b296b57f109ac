# Cross build against Debian's musl for ppc64el, tested under qemu-ppc64le.
set(ZO_MUSL_TRIPLE powerpc64le-linux-musl)
set(ZO_MUSL_ARCH ppc64el)
set(ZO_CROSS_PROCESSOR ppc64le)
set(ZO_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
