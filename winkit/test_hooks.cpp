// The tests' hook into the window kit (screen_box.h), in the test-only
// library with the platform's (platform/core/test_hooks.cpp).
#include "winkit/screen_box.h"

#include <daycount/platform/system.h>

void scr_snapshot_reset()
{
    mem_free(dc_snapshot_cells);
    dc_snapshot_cells = nullptr;
}
