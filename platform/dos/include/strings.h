// The DOS build's <strings.h>: comparisons that ignore the case of ASCII
// letters.
#pragma once

#include <cstddef>

extern "C" {
int strcasecmp(const char* a, const char* b);
int strncasecmp(const char* a, const char* b, size_t n);
}
