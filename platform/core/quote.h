// Outside text (an argument, an environment value, a file name) shown in a
// message: quoted as GNU tools quote file names with
// --quoting-style=shell-escape-always, so that no byte of it reaches the
// terminal raw.  The text goes between single quotes; a quote inside becomes
// '\''; control bytes (C0, DEL, C1) and bytes that are not valid UTF-8 leave
// the quotes as $'\n', $'\033' or $'\377'.  Valid UTF-8 characters pass as
// they are.
#pragma once

#include <cstddef>

// Writes the quoted text into out (size bytes, always terminated when size
// is not 0; a quoted text that does not fit is cut and ends in "...") and
// returns out.
const char* quote_text(char* out, size_t size, const char* text);

// Whether the text holds a byte that quote_text must escape (a control
// byte, a newline, a byte that is not valid UTF-8): a name without one is
// shown as it is where a quoted one would surprise (a path to paste).
bool quote_needed(const char* text);

// Room for the quoted form of a text of n bytes: at most 9 bytes per byte
// ("'$'\\377''"), two quotes and the terminator.
constexpr size_t quoted_size(size_t n) { return 9 * n + 3; }
