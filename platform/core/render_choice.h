// The renderer a run asks for by name in DAYCOUNT_CONSOLE, the same on
// every back end; what is chosen when it asks for none is the back end's.
#pragma once

#include <daycount/platform/console_render.h>

// True with `mode` set when DAYCOUNT_CONSOLE names a renderer (tty, text,
// ansi or none); false when it is unset or names none of them.
bool dc_asked_renderer(dc_render_mode& mode);
