// What the tests reach behind the kit.  Not installed.  The hook is defined
// in the test-only library daycount_test_hooks (winkit/test_hooks.cpp), which
// neither the program nor the shipped libraries hold.
#pragma once

#include <daycount/platform/console.h>

// Forgets the held screen snapshot (releasing it).
void scr_snapshot_reset();

// ---- what the hook reaches ------------------------------------------------

// The screen scr_snapshot holds, or nullptr (screen_box.cpp).
extern dc_cell* dc_snapshot_cells;
