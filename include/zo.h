/* zo: null-tolerant string routines and direct system-call wrappers. */
#ifndef ZO_H
#define ZO_H

#include <stddef.h>
#include <sys/types.h>

#define ZO_VERSION_MAJOR 1
#define ZO_VERSION_MINOR 0
#define ZO_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in #if. */
#define ZO_VERSION (ZO_VERSION_MAJOR * 10000 + ZO_VERSION_MINOR * 100 + ZO_VERSION_PATCH)

#if defined(__cplusplus) && __cplusplus >= 201103L
#define ZO_NOEXCEPT_ noexcept
#else
#define ZO_NOEXCEPT_
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Number of bytes before the terminator of s; 0 when s is null. */
size_t zo_strlen(const char *s) ZO_NOEXCEPT_;

/* Copies src, terminator included, into dest and returns dest; returns null
   and touches nothing when dest or src is null. */
char *zo_strcpy(char *dest, const char *src) ZO_NOEXCEPT_;

/* -1, 0 or 1 as s1 orders below, equal to or above s2, bytes compared as
   signed values; 0 when either pointer is null. */
int zo_strcmp(const char *s1, const char *s2) ZO_NOEXCEPT_;

/* A copy of s in a block from malloc, to be released with free; null when s
   is null, or null with errno ENOMEM when the allocation fails. */
char *zo_strdup(const char *s) ZO_NOEXCEPT_;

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

#undef ZO_NOEXCEPT_

#endif
