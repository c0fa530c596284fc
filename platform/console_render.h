// Where the console's picture goes.  The model (console.h) calls these at its
// flush points; the program opens a renderer once at start-up, as
// con_open(con_choose_renderer()), and sys_exit makes the final flush.
#pragma once

#include <cstdint>

enum class dc_render_mode : uint8_t { none, text, ansi, tty };

// The renderer the environment asks for: DAYCOUNT_CONSOLE if set to a known
// name, else tty when standard output is a terminal and TERM is not dumb,
// else text.
dc_render_mode con_choose_renderer();

// Starts presenting the model.  For tty this installs the restoring signal
// handlers; autowrap goes off with the first flush.
void con_open(dc_render_mode mode);
// The same, presenting on fd in place of standard output (tests read the
// exact bytes from a pipe).  Opening again first closes the open renderer.
void con_open_on(dc_render_mode mode, int fd);

// A flush point: tty brings the terminal up to date with one write; the
// other renderers wait for con_close.
void con_flush();

// The final flush and the terminal restored; later calls do nothing.
void con_close();

// The model cleared the whole screen: tty clears the terminal and homes it
// with the next flush, and from then diffs against blanks.
void con_screen_cleared();

// A tone was struck: tty rings the bell with the next flush.
void con_ring_bell();

// Whether speaker delays really wait (only on a terminal).
bool con_delays_wait();

// tty only: the next flush moves to the terminal's alternate screen, and the
// end of the run (or an ending signal) leaves it, so that the screen and
// cursor from before come back.  For the one mode that browses and leaves.
void con_use_alternate_screen();

// The size of the terminal that the tty renderer draws on; false for any
// other renderer.
bool con_terminal_size(int& rows, int& columns);
