/* zo: null-tolerant string routines and direct system-call wrappers. */
#ifndef ZO_H
#define ZO_H

#include <stddef.h>
#include <sys/types.h>

#if defined(__GNUC__)
#define ZO_API __attribute__((visibility("default")))
#else
#define ZO_API
#endif

#ifdef __cplusplus
#define ZO_NOEXCEPT noexcept
extern "C" {
#else
#define ZO_NOEXCEPT
#endif

/* Number of bytes before the terminator of s; 0 when s is null. */
ZO_API size_t zo_strlen(const char *s) ZO_NOEXCEPT;

/* Copies src, terminator included, into dest and returns dest; returns null
   and touches nothing when dest or src is null. */
ZO_API char *zo_strcpy(char *dest, const char *src) ZO_NOEXCEPT;

/* -1, 0 or 1 as s1 orders below, equal to or above s2, bytes compared as
   signed values; 0 when either pointer is null. */
ZO_API int zo_strcmp(const char *s1, const char *s2) ZO_NOEXCEPT;

/* A copy of s in a block from malloc, to be released with free; null when s
   is null, or null with errno ENOMEM when the allocation fails. */
ZO_API char *zo_strdup(const char *s) ZO_NOEXCEPT;

/* Writes up to count bytes of buf to fd with one write system call; returns
   the count written, or -1 with errno set from the kernel's error. */
ZO_API ssize_t zo_write(int fd, const void *buf, size_t count) ZO_NOEXCEPT;

/* Reads up to count bytes from fd into buf with one read system call; returns
   the count read (0 at end of file), or -1 with errno set from the kernel's
   error. */
ZO_API ssize_t zo_read(int fd, void *buf, size_t count) ZO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#undef ZO_NOEXCEPT

#endif
