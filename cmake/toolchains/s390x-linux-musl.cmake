# Cross build against Debian's musl for s390x, tested under qemu-s390x.
set(ZO_MUSL_TRIPLE s390x-linux-musl)
set(ZO_MUSL_ARCH s390x)
set(ZO_CROSS_PROCESSOR s390x)
set(ZO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/musl-cross.cmake)
