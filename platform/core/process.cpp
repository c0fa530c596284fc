// Environment and the end of the run: the exit routines, then the console's
// final flush (a final screen that standard output does not take is a
// failed run), then the process ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>
#include "platform/core/test_hooks.h"

dc_exit_hook dc_run_end_hook = nullptr;
int dc_exit_routine_count = 0;
char dc_report[dc_report_capacity];
size_t dc_report_length = 0;

namespace {

constexpr int max_exit_routines = 32;
dc_exit_routine routines[max_exit_routines];

void write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

const char* sys_getenv(const char* name) { return std::getenv(name); }

void sys_at_exit(dc_exit_routine routine)
{
    if (dc_exit_routine_count < max_exit_routines)
        routines[dc_exit_routine_count++] = routine;
}

void files_close_all();  // files.cpp

void sys_report(const char* line)
{
    // Kept for the end of the run; a line that does not fit is cut.
    for (const char* p = line; *p && dc_report_length < sizeof dc_report - 1; ++p)
        dc_report[dc_report_length++] = *p;
    if (dc_report_length < sizeof dc_report)
        dc_report[dc_report_length++] = '\n';
}

namespace {

// The status of a run whose screen text did not reach standard output, as
// of one whose batch file was not written.
constexpr int exit_output_not_written = 3;

// All that ends a run but the end of the process; the status it ends with.
int end_run(int status)
{
    // Each routine runs once, even if it ends the run itself.
    while (dc_exit_routine_count > 0)
        routines[--dc_exit_routine_count]();
    files_close_all();
    if (dc_run_end_hook) {
        dc_run_end_hook(status);
        std::abort();  // a hook must not return
    }
    if (int error = con_close()) {
        char line[128];
        std::snprintf(line, sizeof line, "daycount: write error: %s", std::strerror(error));
        sys_report(line);
        // A run that failed already keeps the status that says how.
        if (status == 0)
            status = exit_output_not_written;
    }
    write_all(2, dc_report, dc_report_length);
    dc_report_length = 0;
    return status;
}

}  // namespace

void sys_exit(int status) { std::exit(end_run(status)); }

int sys_end_run(int status) { return end_run(status); }
