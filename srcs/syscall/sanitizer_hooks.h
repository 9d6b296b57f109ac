// What the sanitizers learn of a transfer that the wrappers make. The C
// library's read and write are seen by each sanitizer's interceptors; the
// wrappers enter the kernel themselves, so they tell the sanitizer that zo is
// built with what those interceptors would have told it, through the
// sanitizers' public interfaces:
//   AddressSanitizer   zo_write checks, before the call, that the count
//                      bytes it sends are addressable; zo_read checks,
//                      after it, the bytes that the kernel wrote. A bad
//                      range is reported as an interceptor reports it, as a
//                      read or a write of the whole range.
//   MemorySanitizer    zo_write checks that the bytes it sends are
//                      initialised; zo_read marks the bytes the kernel wrote
//                      as initialised.
//   ThreadSanitizer    a write releases and a read acquires the file's sync
//                      object, so that a hand-over through a pipe or a file
//                      orders the two threads as it does with read and
//                      write. Both ends of a pipe are one file, so the object
//                      is chosen by device and inode, which fstat gives.
// A null buffer is left to the kernel, which answers EFAULT where there are
// bytes to move, as the contract says: zo checks no range that starts at
// null, and reports nothing for it. A build without a sanitizer compiles
// none of this: the hooks are empty and the wrappers are instruction for
// instruction what they are without them.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_WITH_ASAN 1
#endif
#if __has_feature(memory_sanitizer)
#define ZO_WITH_MSAN 1
#endif
#if __has_feature(thread_sanitizer)
#define ZO_WITH_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZO_WITH_ASAN)
#define ZO_WITH_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(ZO_WITH_TSAN)
#define ZO_WITH_TSAN 1
#endif

#ifdef ZO_WITH_ASAN
#include <sanitizer/asan_interface.h>
#endif
#ifdef ZO_WITH_MSAN
#include <sanitizer/msan_interface.h>
#endif
#ifdef ZO_WITH_TSAN
#include <errno.h>
#include <sanitizer/tsan_interface.h>
#include <sys/stat.h>
#endif

namespace zo::detail {

#ifdef ZO_WITH_ASAN
// Reports the first bad byte of [buf, buf + size), if there is one, with
// this wrapper's frame on top of the stack, as an interceptor does.
__attribute__((noinline)) inline void asan_check_range(const void *buf, size_t size, bool is_write) noexcept {
  void *bad = __asan_region_is_poisoned(const_cast<void *>(buf), size);
  if (bad != nullptr)
    __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0),
                        bad, is_write ? 1 : 0, size);
}
#endif

#ifdef ZO_WITH_TSAN
// One sync object per file, chosen by its device and inode among a fixed
// set; two files that share one are ordered more than they need to be, never
// less. A descriptor that fstat refuses has no file to sync on, and errno is
// left as it was, for the wrapper's own answer to set.
inline void *tsan_file_sync(int fd) noexcept {
  static char sync_objects[1 << 16];
  struct stat status;
  const int saved_errno = errno;
  const int refused = fstat(fd, &status);
  errno = saved_errno;
  if (refused != 0)
    return nullptr;
  unsigned long long key = static_cast<unsigned long long>(status.st_dev) * 0x9e3779b97f4a7c15ULL ^
                           static_cast<unsigned long long>(status.st_ino);
  key ^= key >> 29;
  return &sync_objects[key % sizeof sync_objects];
}
#endif

inline void before_write([[maybe_unused]] int fd, [[maybe_unused]] const void *buf,
                         [[maybe_unused]] size_t count) noexcept {
#ifdef ZO_WITH_ASAN
  if (buf != nullptr && count != 0)
    asan_check_range(buf, count, false);
#endif
#ifdef ZO_WITH_MSAN
  if (buf != nullptr && count != 0)
    __msan_check_mem_is_initialized(buf, count);
#endif
#ifdef ZO_WITH_TSAN
  if (void *sync = tsan_file_sync(fd))
    __tsan_release(sync);
#endif
}

inline void after_read([[maybe_unused]] int fd, [[maybe_unused]] void *buf,
                       [[maybe_unused]] ssize_t result) noexcept {
#ifdef ZO_WITH_ASAN
  if (buf != nullptr && result > 0)
    asan_check_range(buf, static_cast<size_t>(result), true);
#endif
#ifdef ZO_WITH_MSAN
  if (buf != nullptr && result > 0)
    __msan_unpoison(buf, static_cast<size_t>(result));
#endif
#ifdef ZO_WITH_TSAN
  if (result >= 0)
    if (void *sync = tsan_file_sync(fd))
      __tsan_acquire(sync);
#endif
}

}  // namespace zo::detail
