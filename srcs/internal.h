// What zo's routines share inside the library and never export: the names
// by which one routine calls another.
#pragma once

#include "zo.h"

// Calls between zo's routines bind inside the library: in libzo.so a program
// may interpose its own zo_strlen on callers, but zo_strdup must still get
// zo's own length, or it would allocate the wrong size.
extern "C" __attribute__((visibility("hidden"), pure)) size_t zo_strlen_internal(const char *s) noexcept;
