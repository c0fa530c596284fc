// The clock's inner switch, for tests: the clock services themselves are
// declared in <daycount/platform/system.h>.
#pragma once

#include "platform/core/backend.h"

// Replaces the back end's wall clock as the clock services read it; nullptr
// puts it back.  Either way the process's date offset is cleared.
using dc_wall_clock_source = dc_wall_clock (*)();
void sys_set_wall_clock(dc_wall_clock_source source);
