// The DOS renderer's entry points beyond <daycount/platform/console_render.h>,
// for the key reader.
#pragma once

#include <daycount/platform/console_render.h>

// A key is about to be read from the keyboard: a text or ansi renderer
// whose standard output is redirected then draws the live screen in video
// memory too, over the screen as it was, so that what is typed is seen;
// the screen from before comes back at the end, and the final screen
// still goes to standard output.
void con_keyboard_awaited();

// Ctrl-C was typed: the screen as it stands, the cursor visible at column
// 1 of the row below the lowest one drawn on (the last row, scrolled up
// one, when that is the lowest), as the Linux build leaves a terminal on an
// ending signal.
void con_interrupted();
