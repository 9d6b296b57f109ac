// The exact type of each routine, as released in libzo.so.1 under ZO_1. A
// program compiled against one header calls what another built: a changed
// return or parameter type is an ABI break even where every caller still
// compiles, so changing one of these is a decision, taken with the lists in
// abi/ (docs/abi.md).
#include "zo.h"

#include <sys/types.h>

#include <cstddef>
#include <type_traits>

// The header's attributes (pure, malloc) are no part of a function's type,
// and gcc says that it ignores them here.
#pragma GCC diagnostic ignored "-Wignored-attributes"

static_assert(std::is_same_v<decltype(&zo_strlen), std::size_t (*)(const char *) noexcept>);
static_assert(std::is_same_v<decltype(&zo_strcpy), char *(*)(char *, const char *) noexcept>);
static_assert(std::is_same_v<decltype(&zo_strcmp), int (*)(const char *, const char *) noexcept>);
static_assert(std::is_same_v<decltype(&zo_strdup), char *(*)(const char *) noexcept>);
static_assert(std::is_same_v<decltype(&zo_write), ssize_t (*)(int, const void *, std::size_t) noexcept>);
static_assert(std::is_same_v<decltype(&zo_read), ssize_t (*)(int, void *, std::size_t) noexcept>);
// ssize_t and size_t are what the C library's read and write use, and as
// wide as a pointer on every processor zo builds for.
static_assert(sizeof(ssize_t) == sizeof(void *) && std::is_signed_v<ssize_t>);
