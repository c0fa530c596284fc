// The environment and the end of the run: the exit routines, the open files
// abandoned, the console's final flush and screen, the lines reported for
// standard error, then (for sys_exit) the end of the process.  What a final
// screen that standard output did not take means is the program's to say.
#include "platform/core/process.h"

#include <daycount/platform/system.h>

#include "platform/core/backend.h"

char dc_report[dc_report_capacity];
size_t dc_report_length = 0;

namespace {

constexpr int max_exit_routines = 32;
dc_exit_routine routines[max_exit_routines];
int routine_count = 0;
dc_output_failure output_failure = nullptr;

}  // namespace

const char* sys_getenv(const char* name) { return backend_getenv(name); }

void sys_at_exit(dc_exit_routine routine)
{
    if (routine_count < max_exit_routines)
        routines[routine_count++] = routine;
}

void sys_report(const char* line)
{
    // Kept for the end of the run; a line that does not fit is cut.
    for (const char* p = line; *p && dc_report_length < dc_report_capacity - 1; ++p)
        dc_report[dc_report_length++] = *p;
    if (dc_report_length < dc_report_capacity)
        dc_report[dc_report_length++] = '\n';
}

void sys_on_output_failure(dc_output_failure handler) { output_failure = handler; }

void sys_run_exit_routines()
{
    // Each routine runs once, even if it ends the run itself.
    while (routine_count > 0)
        routines[--routine_count]();
    backend_close_files();
}

int sys_end_run(int status)
{
    sys_run_exit_routines();
    if (int error = con_close(); error != 0 && output_failure)
        status = output_failure(status, error);
    backend_write(dc_stream::error, dc_report, dc_report_length);
    dc_report_length = 0;
    return status;
}

void sys_exit(int status) { backend_exit(sys_end_run(status)); }
