// Where the console's picture goes.  The model (console.h) calls these at its
// flush points; the program opens a renderer once at start-up.
#pragma once

#include <cstdint>

enum class render_mode : uint8_t { none, text, ansi, tty };

// The renderer the environment asks for: DAYCOUNT_CONSOLE if set to a known
// name, else tty when standard output is a terminal and TERM is not dumb,
// else text.
render_mode con_choose_renderer();

// Starts presenting the model.  For tty this prepares the terminal (autowrap
// off) and installs the restoring signal handlers.
void con_open(render_mode mode);
render_mode con_renderer();

// A flush point: tty brings the terminal up to date with one write; the
// other renderers wait for con_close.
void con_flush();

// The final flush and the terminal restored; later calls do nothing.
void con_close();

// A tone was struck: tty rings the bell with the next flush.
void con_ring_bell();

// Whether speaker delays really wait (only on a terminal).
bool con_delays_wait();
