// A malloc that can be told to fail, for programs linked with
// -Wl,--wrap=malloc: every call of malloc from their own objects, zo's
// included, goes through it; the C library's own calls do not.
#pragma once

#include <cstddef>
#include <vector>

namespace failing_malloc {

// The next `count` calls fail, each leaving `errno_left` in errno.
void fail_next(int count, int errno_left);

// The next call is answered by `handler` instead, with the size asked for.
using Handler = void *(*)(size_t size);
void serve_next_with(Handler handler);

// The real allocator, for handlers that end up allocating after all.
void *real_malloc(size_t size);

// The sizes asked for between the two calls, failed calls included.
void start_recording();
std::vector<size_t> stop_recording();

}  // namespace failing_malloc
