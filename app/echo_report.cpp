// --age and --echoes once their command line is read: the echo and the days
// checked, today's netmail day without a screen, the one echo's age, and the
// overview's rows, sorted stalest first and printed as a table (the window
// is echo_browser.cpp's).
#include "app/echo_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/day_state.h"
#include "platform/console_render.h"
#include "platform/quote.h"
#include "platform/system.h"

namespace {

constexpr const char try_help[] = "Try 'daycount --help' for more information.\n";
constexpr const char searched[] = " in \\MAILIN\\ on the current drive, C:, D: or E:";

// One message on standard error; returns status.
int fail(int status, const char* message, bool usage = false)
{
    std::fprintf(stderr, "daycount: %s\n", message);
    if (usage)
        std::fputs(try_help, stderr);
    return status;
}

int usage_error(const char* message) { return fail(exit_bad_command_line, message, true); }

// A message naming outside text: what comes before and after it.
struct quoted_message {
    char text[quoted_size(64) + 160];
    quoted_message(const char* before, const char* outside, const char* after = "")
    {
        char quoted[quoted_size(64)];
        std::snprintf(text, sizeof text, "%s%s%s", before, quote_text(quoted, sizeof quoted, outside), after);
    }
};

constexpr int name_characters[] = {1, 2, 4, 5, 6};

// An echo as --age takes it: Exx/nnn exactly, the E in either case, no
// separator among the name characters.
bool echo_argument_ok(const char* text)
{
    if (std::strlen(text) != 7 || (text[0] != 'E' && text[0] != 'e') || text[3] != '/')
        return false;
    for (int i : name_characters)
        if (text[i] == '/' || text[i] == '\\')
            return false;
    return true;
}

// DAYS for --stale: a decimal number of at most eight digits.
bool days_ok(const char* text, long& days)
{
    size_t length = std::strlen(text);
    if (length == 0 || length > 8 || std::strspn(text, "0123456789") != length)
        return false;
    days = std::strtol(text, nullptr, 10);
    return true;
}

// Today's netmail day, as the windows compute it; false, after a message,
// when the clock stands on 1 January 1980 and every age would be wrong.
bool netmail_day_today(int32_t& day)
{
    const local_time& now = sys_local_time(sys_time());
    if (now.month == 0 && now.day == 1 && now.year == 80) {
        fail(1, "the clock stands on 1 January 1980: set the date and time first");
        return false;
    }
    day = netmail_day_of(now);
    return true;
}

// What was printed reached standard output: else a message and status 3.
int finish_output()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    char message[160];
    std::snprintf(message, sizeof message, "write error on standard output: %s", std::strerror(errno));
    return fail(exit_batch_not_written, message);
}

}  // namespace

int daycount_age(const dc_command_options& options)
{
    const char* argument = dc_option_value(options, "--age");
    const bool verbose = dc_option_given(options, "--verbose");
    if (!echo_argument_ok(argument))
        return usage_error(quoted_message("invalid echo ", argument, ": expected the form Exx/nnn").text);
    char echo[8];
    for (int i = 0; i < 8; ++i)
        echo[i] = argument[i] >= 'a' && argument[i] <= 'z' ? static_cast<char>(argument[i] - 'a' + 'A')
                                                            : argument[i];
    int32_t today = 0;
    if (!netmail_day_today(today))
        return 1;
    echo_file found;
    dc_path_buffer host_path;
    if (!echo_find(echo, found, verbose ? &host_path : nullptr))
        return fail(exit_nothing_found, quoted_message("no control file for echo ", echo, searched).text);
    std::printf("%ld\n", static_cast<long>(static_cast<int32_t>(today - found.day)));
    if (verbose)
        std::printf("%s\n", host_path.c_str());
    return finish_output();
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

int print_table(const echo_row* rows, size_t count)
{
    const echo_columns widths = echo_columns_for(rows, count);
    char line[96];
    std::puts(echo_header_text(widths, line, sizeof line));
    for (size_t i = 0; i < count; ++i)
        std::puts(echo_row_text(rows[i], widths, line, sizeof line));
    return finish_output();
}

}  // namespace

int daycount_echoes(const dc_command_options& options)
{
    const char* days = dc_option_value(options, "--stale");
    long stale = -1;
    if (days && !days_ok(days, stale))
        return usage_error(quoted_message("invalid number of days ", days).text);
    int32_t today = 0;
    if (!netmail_day_today(today))
        return 1;
    echo_list list;
    if (!echo_find_all(list))
        return fail(1, "out of memory");
    auto* rows = static_cast<echo_row*>(std::malloc((list.count ? list.count : 1) * sizeof(echo_row)));
    if (!rows) {
        echo_list_free(list);
        return fail(1, "out of memory");
    }
    size_t count = 0;
    for (size_t i = 0; i < list.count; ++i) {
        const int32_t age = static_cast<int32_t>(today - list.rows[i].day);
        if (stale < 0 || age > stale)
            rows[count++] = {&list.rows[i], age};
    }
    int status = 0;
    if (count == 0) {
        char message[128];
        if (stale >= 0)
            std::snprintf(message, sizeof message, "no echo older than %ld days%s", stale, searched);
        else
            std::snprintf(message, sizeof message, "no echo control file%s", searched);
        status = fail(exit_nothing_found, message);
    } else {
        std::qsort(rows, count, sizeof *rows, stalest_first);
        if (con_choose_renderer() == dc_render_mode::tty)
            status = echo_browse(rows, count, stale < 0 ? 30 : stale);
        else
            status = print_table(rows, count);
    }
    std::free(rows);
    echo_list_free(list);
    return status;
}

void echo_date_text(int32_t day, char (&out)[date_text_size])
{
    // Days since 1970 to the civil date (proleptic Gregorian).
    const int64_t z = int64_t{day} + 6209 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t of_era = z - era * 146097;
    const int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    const int64_t day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int64_t month_day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    const int64_t year = year_of_era + era * 400 + (month <= 2);
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(month_day));
}

echo_columns echo_columns_for(const echo_row* rows, size_t count)
{
    echo_columns widths;
    for (size_t i = 0; i < count; ++i) {
        char number[16];
        int day = std::snprintf(number, sizeof number, "%ld", static_cast<long>(rows[i].file->day));
        int age = std::snprintf(number, sizeof number, "%ld", static_cast<long>(rows[i].age));
        widths.day = day > widths.day ? day : widths.day;
        widths.age = age > widths.age ? age : widths.age;
    }
    return widths;
}

namespace {

// The drive column: "D:", or "/" for the host root.
void drive_text(char letter, char (&out)[3])
{
    out[0] = letter ? letter : '/';
    out[1] = letter ? ':' : '\0';
    out[2] = '\0';
}

}  // namespace

const char* echo_row_text(const echo_row& row, const echo_columns& widths, char* out, size_t size)
{
    char drive[3], date[date_text_size];
    drive_text(row.file->drive, drive);
    echo_date_text(row.file->day, date);
    if (std::snprintf(out, size, "%-7s  %-5s  %*ld  %-10s  %*ld", row.file->echo, drive, widths.day,
                      static_cast<long>(row.file->day), date, widths.age, static_cast<long>(row.age)) < 0)
        out[0] = '\0';
    return out;
}

const char* echo_header_text(const echo_columns& widths, char* out, size_t size)
{
    if (std::snprintf(out, size, "%-7s  %-5s  %*s  %-10s  %*s", "ECHO", "DRIVE", widths.day, "DAY", "DATE",
                      widths.age, "AGE") < 0)
        out[0] = '\0';
    return out;
}
