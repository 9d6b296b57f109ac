// One byte per iteration, the simplest loops with zo's contracts: the
// baseline that zo's routines are measured against.
#pragma once

#include <cstddef>

size_t plain_strlen(const char *s);
char *plain_strcpy(char *dest, const char *src);
int plain_strcmp(const char *s1, const char *s2);
