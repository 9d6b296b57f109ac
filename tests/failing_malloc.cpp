/*
 * Answers each wrapped malloc call from plain globals that the functions below set beforehand. A
 * call is recorded first, then goes to a waiting handler, else uses up a planned failure, else
 * reaches the real allocator. A call served by a handler leaves the failure count as it was.
 */
#include "failing_malloc.h"

#include <cerrno>
#include <iterator>

extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size);

namespace {

// Constant initialisers, so a fail_next run from another file's static initialiser is not
// overwritten later.
int failures_left = 0;
int errno_on_failure = 0;
failing_malloc::Handler next_handler = nullptr;
bool recording = false;
// Fixed room, so that recording itself never allocates.
size_t recorded[64];
size_t recorded_count = 0;

}  // namespace

extern "C" void *__wrap_malloc(size_t size) {
  if (recording && recorded_count < std::size(recorded))
    recorded[recorded_count++] = size;
  if (next_handler != nullptr) {
    const failing_malloc::Handler handler = next_handler;
    // Cleared before the call, so a malloc made inside the handler does not enter it again.
    next_handler = nullptr;
    return handler(size);
  }
  if (failures_left > 0) {
    --failures_left;
    errno = errno_on_failure;
    return nullptr;
  }
  return __real_malloc(size);
}

namespace failing_malloc {

void fail_next(int count, int errno_left) {
  failures_left = count;
  errno_on_failure = errno_left;
}

void serve_next_with(Handler handler) {
  next_handler = handler;
}

void *real_malloc(size_t size) {
  return __real_malloc(size);
}

void start_recording() {
  recorded_count = 0;
  recording = true;
}

std::vector<size_t> stop_recording() {
  // Off before the vector is built, so its own allocation is not recorded.
  recording = false;
  return {recorded, recorded + recorded_count};
}

}  // namespace failing_malloc
