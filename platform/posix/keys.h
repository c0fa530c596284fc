// The reader that the console's con_get_key uses by default: keys through
// the key decoder, on the terminal or on any standard input.
#pragma once

#include "platform/core/key_decoder.h"

// No key: the process came back to the foreground while a key was awaited;
// con_get_key redraws the screen and gives dc_key_resize.
inline constexpr int key_redraw = dc_key_resize + 1;

// The next key from fd, read byte by byte.  On a terminal the input is
// non-canonical and unechoed from the first call to the end of the run
// (platform/posix/terminal_session.h), a lone Esc is one not followed
// within 50 ms, and the terminal's end-of-file character (Ctrl-D) ends the
// input.
// dc_key_end_of_input at the end of input, and from then on.  While the
// terminal session runs, the wait also ends for a resize (dc_key_resize)
// or a return to the foreground (key_redraw); the key being decoded waits.
int key_read(int fd);
// Forgets the reader's pending bytes and end of input (backend_forget_keys).
void key_input_reset();
// Where con_get_key reads keys: standard input (0), or /dev/tty after
// con_keys_from_terminal found standard input no terminal.
int key_input_fd();
// A key is about to be awaited on fd: on a terminal its input mode is taken
// first (started in the background, the process stops here until fg), so
// that a run which reads keys draws only in the foreground.
void key_wait_begins(int fd);
