// --age and --echoes once their command line is read: the echo and the days
// checked, today's netmail day without a screen, the one echo's age, and the
// overview's rows, sorted stalest first and printed as a table (the window
// is echo_browser.cpp's).
#include "app/echo_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>

#include "app/echo_argument.h"
#include "app/echo_browser.h"
#include "app/exit_status.h"
#include "app/netmail_day.h"
#include "app/print_day.h"
#include "app/report.h"
#include "app/usage.h"
#include "platform/core/quote.h"

namespace {

constexpr const char searched[] = "in \\MAILIN\\ on the current drive, C:, D: or E:";

// DAYS for --stale: a decimal number of at most eight digits.
bool days_ok(const char* text, long& days)
{
    size_t length = std::strlen(text);
    if (length == 0 || length > 8 || std::strspn(text, "0123456789") != length)
        return false;
    days = std::strtol(text, nullptr, 10);
    return true;
}


}  // namespace

int daycount_age(const dc_command_options& options)
{
    const char* argument = dc_option_value(options, "--age");
    const bool verbose = dc_option_given(options, "--verbose");
    echo_name name;
    if (read_echo_argument(argument, echo_rule::age, name) != echo_reading::named) {
        report_failure("invalid echo %s (expected the form Exx/nnn)", quoted(argument).text);
        return exit_bad_command_line;
    }
    const char* echo = name.text;
    int32_t today = 0;
    if (!netmail_day_today(today))
        return exit_failed;
    echo_file found;
    dc_path_buffer host_path;
    switch (echo_find(echo, today, found, verbose ? &host_path : nullptr)) {
    case echo_lookup::found: break;
    case echo_lookup::none:
        report_failure("no control file for echo %s %s", quoted(echo).text, searched);
        return exit_nothing_found;
    case echo_lookup::out_of_memory: return exit_failed;
    }
    // A name that a terminal or a line-by-line reader would take for
    // something else (control bytes, a newline, bytes that are not UTF-8)
    // goes out quoted; every other name as it is.
    char* quoted_path = nullptr;
    if (verbose && quote_needed(host_path.c_str())) {
        const size_t size = quoted_size(host_path.size());
        quoted_path = static_cast<char*>(std::malloc(size));
        if (!quoted_path) {
            report_out_of_memory();
            return exit_failed;
        }
        quote_text(quoted_path, size, host_path.c_str());
    }
    std::printf("%ld\n", static_cast<long>(static_cast<int32_t>(today - found.day)));
    if (verbose)
        std::printf("%s\n", quoted_path ? quoted_path : host_path.c_str());
    std::free(quoted_path);
    return finish_standard_output();
}

namespace {

int stalest_first(const void* a, const void* b)
{
    const auto& x = *static_cast<const echo_row*>(a);
    const auto& y = *static_cast<const echo_row*>(b);
    if (x.age != y.age)
        return x.age > y.age ? -1 : 1;
    return std::strcmp(x.file->echo, y.file->echo);
}

// The window, where a terminal shows it and gives its keys: standard output
// a terminal of at least 60 x 8 (the window's width with its shadow, and a
// row of echoes), and keys from standard input or /dev/tty.  Else the table.
bool window_wanted()
{
    constexpr int least_rows = 8, least_columns = 60;
    int rows = 0, columns = 0;
    return con_choose_renderer() == dc_render_mode::tty && con_output_terminal_size(rows, columns) &&
           rows >= least_rows && columns >= least_columns && con_keys_from_terminal();
}

int print_table(const echo_row* rows, size_t count, bool header)
{
    char line[96];
    if (header)
        std::puts(echo_header_text(line, sizeof line));
    for (size_t i = 0; i < count; ++i)
        std::puts(echo_row_text(rows[i], line, sizeof line));
    return finish_standard_output();
}

}  // namespace

int daycount_echoes(const dc_command_options& options)
{
    const char* days = dc_option_value(options, "--stale");
    long stale = -1;
    if (days && !days_ok(days, stale)) {
        report_failure("invalid number of days %s (expected a whole number, 0 or more)", quoted(days).text);
        return exit_bad_command_line;
    }
    int32_t today = 0;
    if (!netmail_day_today(today))
        return exit_failed;
    echo_list list;
    auto* rows = echo_find_all(today, list)
                     ? static_cast<echo_row*>(std::malloc((list.count ? list.count : 1) * sizeof(echo_row)))
                     : nullptr;
    if (!rows) {
        echo_list_free(list);
        report_out_of_memory();
        return exit_failed;
    }
    size_t count = 0;
    for (size_t i = 0; i < list.count; ++i) {
        const int32_t age = static_cast<int32_t>(today - list.rows[i].day);
        if (stale < 0 || age > stale)
            rows[count++] = {&list.rows[i], age};
    }
    int status = exit_done;
    if (count == 0) {
        if (stale >= 0)
            report_failure("no echo older than %ld days %s", stale, searched);
        else
            report_failure("no echo control file %s", searched);
        status = exit_nothing_found;
    } else {
        std::qsort(rows, count, sizeof *rows, stalest_first);
        if (window_wanted())
            status = echo_browse(rows, count, stale < 0 ? 30 : stale, stale >= 0);
        else
            status = print_table(rows, count, !dc_option_given(options, "--no-header"));
    }
    std::free(rows);
    echo_list_free(list);
    return status;
}

namespace {

// The drive column: "D:", or "/" for the host root.
void drive_text(char letter, char (&out)[3])
{
    out[0] = letter ? letter : '/';
    out[1] = letter ? ':' : '\0';
    out[2] = '\0';
}

// Days run from -999 ("F-999") to 41272 (2099-12-31), ages from -12556 (day
// 9999 on 1 January 1980) to 42271: five and six characters hold them all.
constexpr const char row_format[] = "%-7s  %-5s  %5ld  %-10s  %6ld";
constexpr const char header_format[] = "%-7s  %-5s  %5s  %-10s  %6s";

}  // namespace

const char* echo_row_text(const echo_row& row, char* out, size_t size)
{
    char drive[3], date[netmail_date_size];
    drive_text(row.file->drive, drive);
    netmail_date_text(row.file->day, date);
    if (std::snprintf(out, size, row_format, row.file->echo, drive, static_cast<long>(row.file->day), date,
                      static_cast<long>(row.age)) < 0)
        out[0] = '\0';
    return out;
}

const char* echo_header_text(char* out, size_t size)
{
    if (std::snprintf(out, size, header_format, "ECHO", "DRIVE", "DAY", "DATE", "AGE") < 0)
        out[0] = '\0';
    return out;
}
