// The program's messages: one line each, "daycount: " and what failed,
// queued for standard error so that it lands below the final screen.
#include "app/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <daycount/platform/system.h>

#include "app/day_state.h"
#include "app/exit_status.h"
#include "platform/core/quote.h"

quoted::quoted(const char* outside) { quote_text(text, sizeof text, outside); }

void report_failure(const char* format, ...)
{
    char line[768];
    int length = std::snprintf(line, sizeof line, "daycount: ");
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, args);
    va_end(args);
    sys_report(line);
}

void report_out_of_memory()
{
    if (!the_day.out_of_memory)
        report_failure("memory exhausted");
    the_day.out_of_memory = true;
}

const char* failure_reason(int error)
{
    switch (error) {
    case dc_error_other_names: return "the file has other names (hard links) and is never rewritten in place";
    case dc_error_no_working_directory: return "the working directory no longer exists";
    default: return file_error_text(error);
    }
}

void report_write_error(int error) { report_failure("write error: %s", std::strerror(error)); }

int daycount_output_failed(int status, int error)
{
    report_write_error(error);
    // A run that failed already keeps the status that says how.
    return status == exit_done ? exit_not_written : status;
}
