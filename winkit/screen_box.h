// The screen snapshot's reset, for tests: scr_box and scr_snapshot
// themselves are declared in <daycount/winkit/text_window.h>.
#pragma once

#include <daycount/platform/console.h>

// Forgets the held screen snapshot (releasing it).  (In the test-only
// library, test_hooks.cpp.)
void scr_snapshot_reset();
// What it forgets (screen_box.cpp): the screen scr_snapshot holds, or
// nullptr.
extern dc_cell* dc_snapshot_cells;
