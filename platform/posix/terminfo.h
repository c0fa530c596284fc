// The terminal's capabilities from its terminfo entry, read with ncurses'
// libtinfo, which is loaded (dlopen) only here: a run that draws no live
// screen never loads it.
#pragma once

#include "platform/posix/render_bytes.h"

// Fills caps from the entry of `term` (TERM) for the terminal on fd; false,
// leaving caps as they were (the built-in defaults), where libtinfo or the
// entry is missing.  The strings stay valid until the next call.
bool terminfo_read(const char* term, int fd, tty_caps& caps);
