# Cross build for riscv64 Linux, tested under qemu-riscv64.
set(ZO_CROSS_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
