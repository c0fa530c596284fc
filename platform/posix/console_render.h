// The Linux renderer's entry points beyond <daycount/platform/console_render.h>,
// for the key reader and the speaker.
#pragma once

#include <daycount/platform/console_render.h>

// A key is about to be read from a terminal: a text or ansi renderer whose
// standard output is no terminal then starts drawing the live screen on
// /dev/tty.
void con_keyboard_awaited();

// A tone rings or a delay waits on the live screen: keys typed from here on
// wait unechoed, as in a key wait, when the process is in the terminal's
// foreground (term_input_begin on the keyboard, standard input where it is
// a terminal); from the background nothing changes.
void con_sound_made();
