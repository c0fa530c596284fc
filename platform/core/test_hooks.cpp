// The tests' hooks into the platform's core, declared in the headers of the
// parts they reach (console_state.h, clock.h, heap.h, process.h).  They are
// a test-only library's (daycount_test_hooks): neither the program nor the
// shipped libraries hold them, and each sets or reads state its part keeps.
#include "platform/core/backend.h"
#include "platform/core/clock.h"
#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"

void console_reset()
{
    dc_console = dc_initial_console();
    con_wrap_step = 1;
    con_set_key_source(nullptr, nullptr);
    backend_forget_keys();
}

void sys_set_wall_clock(dc_wall_clock_source source)
{
    dc_clock_source = source;
    dc_date_offset_days = 0;
}

void mem_set_limit(size_t bytes) { dc_heap_limit = bytes; }

size_t mem_in_use() { return dc_heap_in_use; }

const char* sys_reported()
{
    dc_report[dc_report_length < dc_report_capacity ? dc_report_length : dc_report_capacity - 1] = '\0';
    return dc_report;
}

void sys_forget_reports() { dc_report_length = 0; }
