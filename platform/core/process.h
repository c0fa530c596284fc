// The end of the run in its steps, for tests: the run's end itself is
// declared in <daycount/platform/system.h>.
#pragma once

// The exit routines (last registered first, each once) and the open files
// abandoned: what the end of a run does before the console's final flush.
void sys_run_exit_routines();
// The lines reported and not yet printed.
const char* sys_reported();
// Forgets them.
void sys_forget_reports();
