# Cross build for Debian's s390x, tested under qemu-s390x.
set(ZO_CROSS_TRIPLE s390x-linux-gnu)
set(ZO_CROSS_PROCESSOR s390x)
set(ZO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
