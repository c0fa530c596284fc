// The tests' hook into the kit (test_hooks.h), in the test-only library.
#include "winkit/test_hooks.h"

#include <daycount/platform/system.h>

void scr_snapshot_reset()
{
    mem_free(dc_snapshot_cells);
    dc_snapshot_cells = nullptr;
}
