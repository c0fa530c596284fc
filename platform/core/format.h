// A printf format's text, whole however long it is: in a small buffer of
// its own, or on the heap when it does not fit there.
#pragma once

#include <cstdarg>

struct dc_formatted {
    char small[256];
    char* large;       // the heap's copy, when the text did not fit in small
    const char* text;  // the text, terminated
    int length;        // its length; -1 when it could not be made
    bool no_memory;    // why: a long text found no memory (else the format failed)
};

// Formats `format` with `arguments` into `out` and returns out.length.
// dc_format_release gives back what it took.
int dc_vformat(dc_formatted& out, const char* format, va_list arguments);
void dc_format_release(dc_formatted& out);
