// The Linux renderer's one entry point beyond <daycount/platform/console_render.h>,
// for the key reader.
#pragma once

#include <daycount/platform/console_render.h>

// A key is about to be read from a terminal: a text or ansi renderer whose
// standard output is no terminal then starts drawing the live screen on
// /dev/tty.
void con_keyboard_awaited();
