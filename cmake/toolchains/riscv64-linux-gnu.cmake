# Cross build for Debian's riscv64, tested under qemu-riscv64.
set(ZO_CROSS_TRIPLE riscv64-linux-gnu)
set(ZO_CROSS_PROCESSOR riscv64)
set(ZO_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
