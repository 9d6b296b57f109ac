#include "failing_malloc.h"

#include <cerrno>
#include <iterator>

extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size);

namespace {

int failures_left = 0;
int errno_on_failure = 0;
bool recording = false;
// Fixed room, so that recording itself never allocates.
size_t recorded[64];
size_t recorded_count = 0;

}  // namespace

extern "C" void *__wrap_malloc(size_t size) {
  if (recording && recorded_count < std::size(recorded))
    recorded[recorded_count++] = size;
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

void start_recording() {
  recorded_count = 0;
  recording = true;
}

std::vector<size_t> stop_recording() {
  recording = false;
  return {recorded, recorded + recorded_count};
}

}  // namespace failing_malloc
