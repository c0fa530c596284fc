// The printf family's one formatter, writing to any sink.
#pragma once

#include <cstdarg>
#include <cstddef>

struct format_sink {
    void (*put)(format_sink& sink, const char* bytes, size_t n);
    size_t count = 0;  // bytes formatted so far, put or not
};

// Formats as printf does, for the conversions d i u o x X c s p and %, the
// flags - + space # 0, a width and precision (numbers or *), and the sizes
// hh h l ll z j t.  Returns the number of bytes formatted.
size_t format_to(format_sink& sink, const char* format, va_list args);
