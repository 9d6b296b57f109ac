// What the sanitizers learn of a transfer that the wrappers make. The C
// library's read and write are seen by each sanitizer's interceptors; the
// wrappers enter the kernel themselves, so they tell the sanitizer that zo is
// built with what those interceptors would have told it, call for call,
// through the sanitizers' public interfaces:
//   AddressSanitizer   after the call, the bytes the kernel moved: those
//                      zo_write sent must have been readable, those zo_read
//                      filled writable. A bad range is reported as an
//                      interceptor reports it. A call that moved nothing,
//                      because it failed or the count was refused, checks
//                      nothing, whatever its count.
//   MemorySanitizer    after the call, the bytes zo_write sent must have
//                      been initialised, and the bytes zo_read filled are.
//   ThreadSanitizer    before a write, a release; after a successful read,
//                      an acquire; each on the sync object of the
//                      descriptor's class, as the interceptors keep them:
//                      one for each pipe (both ends of a pipe are one
//                      inode, found by fstat), one for all sockets, both ends
//                      of a socketpair included, and one for every other
//                      file, regular files and devices alike.
// A build without a sanitizer compiles none of this: the hooks are empty and
// the wrappers are instruction for instruction what they are without them.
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
// The sync object of a descriptor's class. Pipes, each with its own, are
// chosen among a fixed set by device and inode, so that two pipes that share
// one are ordered more than they need to be, never less. A descriptor that
// fstat refuses has no file to sync on, and errno is left as it was, for the
// wrapper's own answer to set.
inline void *tsan_descriptor_sync(int fd) noexcept {
  static char pipe_syncs[1 << 16];
  static char socket_sync;
  static char file_sync;
  struct stat status;
  const int saved_errno = errno;
  const int refused = fstat(fd, &status);
  errno = saved_errno;
  if (refused != 0)
    return nullptr;
  if (S_ISSOCK(status.st_mode))
    return &socket_sync;
  if (!S_ISFIFO(status.st_mode))
    return &file_sync;
  unsigned long long key = static_cast<unsigned long long>(status.st_dev) * 0x9e3779b97f4a7c15ULL ^
                           static_cast<unsigned long long>(status.st_ino);
  key ^= key >> 29;
  return &pipe_syncs[key % sizeof pipe_syncs];
}
#endif

inline void before_write([[maybe_unused]] int fd) noexcept {
#ifdef ZO_WITH_TSAN
  if (void *sync = tsan_descriptor_sync(fd))
    __tsan_release(sync);
#endif
}

inline void after_write([[maybe_unused]] const void *buf, [[maybe_unused]] ssize_t result) noexcept {
#ifdef ZO_WITH_ASAN
  if (result > 0)
    asan_check_range(buf, static_cast<size_t>(result), false);
#endif
#ifdef ZO_WITH_MSAN
  if (result > 0)
    __msan_check_mem_is_initialized(buf, static_cast<size_t>(result));
#endif
}

inline void after_read([[maybe_unused]] int fd, [[maybe_unused]] void *buf,
                       [[maybe_unused]] ssize_t result) noexcept {
#ifdef ZO_WITH_ASAN
  if (result > 0)
    asan_check_range(buf, static_cast<size_t>(result), true);
#endif
#ifdef ZO_WITH_MSAN
  if (result > 0)
    __msan_unpoison(buf, static_cast<size_t>(result));
#endif
#ifdef ZO_WITH_TSAN
  if (result >= 0)
    if (void *sync = tsan_descriptor_sync(fd))
      __tsan_acquire(sync);
#endif
}

}  // namespace zo::detail
