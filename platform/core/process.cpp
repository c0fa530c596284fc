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

namespace {

constexpr int max_exit_routines = 32;
dc_exit_routine routines[max_exit_routines];
int routine_count = 0;
dc_exit_hook hook = nullptr;
char report[512];
size_t report_length = 0;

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
    if (routine_count < max_exit_routines)
        routines[routine_count++] = routine;
}

void files_close_all();  // files.cpp

void sys_report(const char* line)
{
    // Kept for the end of the run; a line that does not fit is cut.
    for (const char* p = line; *p && report_length < sizeof report - 1; ++p)
        report[report_length++] = *p;
    if (report_length < sizeof report)
        report[report_length++] = '\n';
}

namespace {

// The status of a run whose screen text did not reach standard output, as
// of one whose batch file was not written.
constexpr int exit_output_not_written = 3;

// All that ends a run but the end of the process; the status it ends with.
int end_run(int status)
{
    // Each routine runs once, even if it ends the run itself.
    while (routine_count > 0)
        routines[--routine_count]();
    files_close_all();
    if (hook) {
        hook(status);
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
    write_all(2, report, report_length);
    report_length = 0;
    return status;
}

}  // namespace

void sys_exit(int status) { std::exit(end_run(status)); }

int sys_end_run(int status) { return end_run(status); }

const char* sys_reported()
{
    report[report_length < sizeof report ? report_length : sizeof report - 1] = '\0';
    return report;
}

void sys_set_exit_hook(dc_exit_hook new_hook)
{
    hook = new_hook;
    routine_count = 0;
    report_length = 0;
}
