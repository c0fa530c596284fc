// The clock's inner switch, for tests: the clock services themselves are
// declared in <daycount/platform/system.h>.
#pragma once

#include <cstdint>

#include "platform/core/backend.h"

// Replaces the back end's wall clock as the clock services read it; nullptr
// puts it back.  Either way the process's date offset is cleared.  (In the
// test-only library, test_hooks.cpp.)
using dc_wall_clock_source = dc_wall_clock (*)();
void sys_set_wall_clock(dc_wall_clock_source source);

// What it sets (clock.cpp): the wall clock read in place of the back end's
// (nullptr: the back end's), and the days sys_set_date moved the date by.
extern dc_wall_clock_source dc_clock_source;
extern int64_t dc_date_offset_days;
