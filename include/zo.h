/* zo: null-tolerant string routines and direct system-call wrappers. */
#ifndef ZO_H
#define ZO_H

#include <stddef.h>
#include <sys/types.h>

/* zo 1.4.0~dev: between releases, the numbers are those of the next. */
#define ZO_VERSION_MAJOR 1
#define ZO_VERSION_MINOR 4
#define ZO_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in #if. */
#define ZO_VERSION (ZO_VERSION_MAJOR * 10000 + ZO_VERSION_MINOR * 100 + ZO_VERSION_PATCH)

/* What the compiler may rely on, where it knows how to be told:
   - ZO_PURE_: the string routines that only read answer from their
     arguments and the bytes they point to, so repeated calls may be merged;
   - ZO_MALLOC_: zo_strdup's result is a fresh block, released by free, and
     ignoring it leaks;
   - ZO_RESTRICT_: zo_strcpy's source and destination do not overlap;
   - ZO_NOEXCEPT_: nothing throws, as noexcept in C++11 and later and as
     nothrow in C and older C++.
   nonnull must never be added: a null pointer is a legal input of every
   routine, and the attribute would let the compiler delete the null tests.
   The wrappers get neither warn_unused_result nor access: like the C
   library's write, zo_write is often called for its effect alone, and a null
   buffer, which access would forbid, is the kernel's to judge. */
#if defined(__has_attribute)
#if __has_attribute(__pure__)
#define ZO_PURE_ __attribute__((__pure__))
#endif
#if __has_attribute(__malloc__) && __has_attribute(__warn_unused_result__)
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
#define ZO_MALLOC_ __attribute__((__malloc__, __malloc__(__builtin_free, 1), __warn_unused_result__))
#else
#define ZO_MALLOC_ __attribute__((__malloc__, __warn_unused_result__))
#endif
#endif
#if !(defined(__cplusplus) && __cplusplus >= 201103L) && __has_attribute(__nothrow__)
#define ZO_NOEXCEPT_ __attribute__((__nothrow__))
#endif
#endif
#if defined(__cplusplus) && __cplusplus >= 201103L
#define ZO_NOEXCEPT_ noexcept
#endif
#if defined(__GNUC__)
#define ZO_RESTRICT_ __restrict
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L
#define ZO_RESTRICT_ restrict
#endif
#ifndef ZO_PURE_
#define ZO_PURE_
#endif
#ifndef ZO_MALLOC_
#define ZO_MALLOC_
#endif
#ifndef ZO_NOEXCEPT_
#define ZO_NOEXCEPT_
#endif
#ifndef ZO_RESTRICT_
#define ZO_RESTRICT_
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Number of bytes before the terminator of s; 0 when s is null. */
ZO_PURE_ size_t zo_strlen(const char *s) ZO_NOEXCEPT_;

/* Copies src, terminator included, into dest and returns dest; returns null
   and touches nothing when dest or src is null. */
char *zo_strcpy(char *ZO_RESTRICT_ dest, const char *ZO_RESTRICT_ src) ZO_NOEXCEPT_;

/* -1, 0 or 1 as s1 orders below, equal to or above s2, bytes compared as
   signed values; 0 when either pointer is null. */
ZO_PURE_ int zo_strcmp(const char *s1, const char *s2) ZO_NOEXCEPT_;

/* A copy of s in a block from malloc, to be released with free; null when s
   is null, or null with errno ENOMEM when the allocation fails. */
ZO_MALLOC_ char *zo_strdup(const char *s) ZO_NOEXCEPT_;

/* Writes up to count bytes of buf to fd with one write system call; returns
   the count written, or -1 with errno set from the kernel's error. */
ssize_t zo_write(int fd, const void *buf, size_t count) ZO_NOEXCEPT_;

/* Reads up to count bytes from fd into buf with one read system call; returns
   the count read (0 at end of file), or -1 with errno set from the kernel's
   error. */
ssize_t zo_read(int fd, void *buf, size_t count) ZO_NOEXCEPT_;

#ifdef __cplusplus
}
#endif

#undef ZO_PURE_
#undef ZO_MALLOC_
#undef ZO_NOEXCEPT_
#undef ZO_RESTRICT_

#endif
