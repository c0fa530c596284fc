// The tests' hooks into the console and the system services (test_hooks.h),
// in the test-only library: each sets or reads the state its part of the
// platform keeps.
#include "platform/core/test_hooks.h"

#include <daycount/platform/console.h>
#include "platform/posix/keys.h"

void console_reset()
{
    dc_console = dc_initial_console();
    con_wrap_step = 1;
    con_set_key_source(nullptr, nullptr);
    key_input_reset();
}

void sys_set_wall_clock(dc_wall_clock_source source)
{
    dc_clock_source = source;
    dc_date_offset_days = 0;
}

void file_set_unnamed_temporaries(bool allowed) { dc_unnamed_temporaries = allowed; }

void file_set_point_hook(dc_file_point_hook hook) { dc_file_point_reached = hook; }

void mem_set_limit(size_t bytes) { dc_heap_limit = bytes; }

size_t mem_in_use() { return dc_heap_in_use; }

const char* sys_reported()
{
    dc_report[dc_report_length < dc_report_capacity ? dc_report_length : dc_report_capacity - 1] = '\0';
    return dc_report;
}

void sys_set_exit_hook(dc_exit_hook hook)
{
    dc_run_end_hook = hook;
    dc_exit_routine_count = 0;
    dc_report_length = 0;
}
