// The end of the run in its steps, for tests: the run's end itself is
// declared in <daycount/platform/system.h>.
#pragma once

#include <cstddef>

// The exit routines (last registered first, each once) and the open files
// abandoned: what the end of a run does before the console's final flush.
void sys_run_exit_routines();
// The lines reported and not yet printed.
const char* sys_reported();
// Forgets them.
void sys_forget_reports();
// (Both in the test-only library, test_hooks.cpp.)  What they read and
// clear (process.cpp): the lines kept for standard error.
inline constexpr size_t dc_report_capacity = 512;
extern char dc_report[dc_report_capacity];
extern size_t dc_report_length;
