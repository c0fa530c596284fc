// Text for the screen from a Linux program's strings: the console and the
// window kit's writers take code page 437 bytes, one a cell; this turns UTF-8
// into them.
#pragma once

#include <cstddef>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

// Converts the NUL-terminated UTF-8 text `utf8` into code page 437 in `out`,
// a buffer of `size` bytes.  ASCII passes through unchanged (so the writers'
// colour codes such as "//Y" keep working); every other character that has a
// CP437 glyph becomes that glyph's byte ("é" becomes 0x82, "╔" 0xC9); a
// character without one, invalid UTF-8 (each broken sequence as one
// character) and the glyphs whose bytes the writers skip or end a text with
// (those of bytes 0, 7, 8, 10 and 13) become '?'.  Each character gives one
// byte, so a buffer of strlen(utf8) + 1 bytes always holds the whole text;
// a smaller one takes as much as fits.  `out` is always terminated when
// `size` is at least 1.  Returns the number of bytes stored before the
// terminator.
size_t cp437_from_utf8(char* out, size_t size, const char* utf8);

#pragma GCC visibility pop
