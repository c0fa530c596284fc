// A printf format's text, whole however long it is (format.h).
#include "platform/core/format.h"

#include <cstdio>
#include <cstdlib>

// Formats into the small buffer first, which also gives the full length, and formats again on the
// heap only when the text did not fit.
int dc_vformat(dc_formatted& out, const char* format, va_list arguments)
{
    out.large = nullptr;
    out.text = out.small;
    out.no_memory = false;
    va_list again;
    // The first vsnprintf uses up arguments, so the second needs its own copy.
    va_copy(again, arguments);
    out.length = std::vsnprintf(out.small, sizeof out.small, format, arguments);
    // 255 characters still fit with the terminator; 256 do not.
    if (out.length >= 0 && static_cast<size_t>(out.length) >= sizeof out.small) {
        size_t size = static_cast<size_t>(out.length) + 1;
        out.large = static_cast<char*>(std::malloc(size));
        if (out.large) {
            std::vsnprintf(out.large, size, format, again);
            out.text = out.large;
        } else {
            out.no_memory = true;
            out.length = -1;
        }
    }
    va_end(again);
    return out.length;
}

void dc_format_release(dc_formatted& out)
{
    std::free(out.large);
    out.large = nullptr;
    out.text = out.small;
    out.no_memory = false;
}
