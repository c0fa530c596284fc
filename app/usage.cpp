// The long options, read before the start-up: no screen, no console and no
// GTPATH.  Their output goes to standard output, their messages to standard
// error; a command line that breaks their rules is a usage error in the GNU
// way (message, "Try 'daycount --help'", status 2).
#include "app/usage.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <daycount/platform/system.h>
#include <daycount/version.h>

#include "app/echo_report.h"
#include "app/exit_status.h"
#include "app/print_day.h"
#include "app/report.h"
#include "platform/core/letter_case.h"

namespace {

constexpr const char usage_text[] =
    "Usage: daycount [MM-DD-YY | MM-DD-YYYY | /I | /SE[:NAME] | Exx/nnn]\n"
    "  or:  daycount --print [DATE] | --date-of DAY\n"
    "  or:  daycount --age Exx/nnn [--verbose]\n"
    "  or:  daycount --echoes [--stale DAYS] [--no-header]\n"
    "  or:  daycount --help | --version\n"
    "Shows the netmail day (whole days since 1 January 1987) in a window.\n"
    "\n"
    "  (none)          the netmail day of today\n"
    "  MM-DD-YY        the netmail day of that date (YY below 87 means 20YY)\n"
    "  MM-DD-YYYY      the same, with the whole year (1980-2099)\n"
    "  /I              type the date into an entry window\n"
    "  /SE[:NAME]      also write SETQUORB.BAT in $GTPATH, setting NAME\n"
    "                  (default NMAIL$) to the day\n"
    "  Exx/nnn         age in days of \\MAILIN\\F????nnn.Exx, looked for on the\n"
    "                  current drive, then C:, D:, E:\n"
    "\n"
    "Options, read before anything is drawn (no window, GTPATH not needed):\n"
    "  --print [DATE]  print the netmail day of today, or of DATE: MM-DD-YY,\n"
    "                  MM-DD-YYYY or YYYY-MM-DD (1980-2099)\n"
    "  --date-of DAY   print the date of netmail day DAY: YYYY-MM-DD Weekday\n"
    "  --age Exx/nnn   print the age in days of the echo's control file, found\n"
    "                  as Exx/nnn finds it; with --verbose also its path\n"
    "  --echoes        every echo's age, stalest first: a table, or on a\n"
    "                  terminal a window (Up, Down, PgUp, PgDn, Home, End; q)\n"
    "  --stale DAYS    with --echoes, only the echoes older than DAYS\n"
    "  --no-header     with --echoes, the table without its header line\n"
    "  --              every argument after it is an operand, not an option\n"
    "  -h, --help      this text (also -? and /?)\n"
    "  --version       the version and the licence\n"
    "\n"
    "Environment:\n"
    "  GTPATH              host directory, required (SETQUORB.BAT goes there)\n"
    "  TZ                  the zone the dates and days are shown in, read as\n"
    "                      every program reads it (EST5EDT, Europe/Berlin);\n"
    "                      unset: the host's zone (/etc/localtime)\n"
    "  DAYCOUNT_DRIVE_X    the directory drive X: stands for (X is A-Z)\n"
    "  DAYCOUNT_CONSOLE    tty | text | ansi | none: where the screen goes\n"
    "  NO_COLOR            set and non-empty: no colour sequences, unless\n"
    "                      DAYCOUNT_CONSOLE=ansi asks for them\n"
    "\n"
    "Exit status:\n"
    "  0      done (also after the clock warning)\n"
    "  1      GTPATH not set, or out of memory; --print, --age or --echoes with\n"
    "         the clock on 1 January 1980; an option's output could not be written\n"
    "  2      bad command line (unknown option, refused /SE: name, date, day,\n"
    "         echo or DAYS), or date entry ended without a date\n"
    "  3      the batch file, or the screen text on standard output, could not\n"
    "         be written\n"
    "  4      --age, --echoes: no echo control file found (or none stale)\n"
    "  128+n  ended by signal n\n";

constexpr const char version_text[] =
    "daycount " DAYCOUNT_VERSION "\n"
    "Copyright (C) 2026 daycount developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int show_help(const dc_command_options&)
{
    std::fputs(usage_text, stdout);
    return finish_standard_output();
}

int show_version(const dc_command_options&)
{
    std::fputs(version_text, stdout);
    return finish_standard_output();
}

enum class takes { nothing, value, optional_value };

enum class role {
    informs,    // prints as soon as it is read, whatever follows (GNU habit)
    acts,       // the run's one piece of work, done once the line is read
    qualifies,  // changes what the option named in goes_with does
};

struct long_option {
    const char* name;  // with its two dashes
    takes value;       // a value after '=', or else the next argument
    role kind;
    int (*run)(const dc_command_options&);  // for informs and acts
    const char* goes_with;                  // for qualifies
};

// The program's long options, matched whole (no abbreviations) in any case,
// as the first argument of the DOS forms is.  A takes::optional_value
// option's value is the text after '=', else its first operand.
constexpr long_option long_options[] = {
    {"--help", takes::nothing, role::informs, show_help, nullptr},
    {"--version", takes::nothing, role::informs, show_version, nullptr},
    {"--print", takes::optional_value, role::acts, print_day, nullptr},
    {"--date-of", takes::value, role::acts, print_date_of, nullptr},
    {"--age", takes::value, role::acts, daycount_age, nullptr},
    {"--verbose", takes::nothing, role::qualifies, nullptr, "--age"},
    {"--echoes", takes::nothing, role::acts, daycount_echoes, nullptr},
    {"--stale", takes::value, role::qualifies, nullptr, "--echoes"},
    {"--no-header", takes::nothing, role::qualifies, nullptr, "--echoes"},
};
constexpr int option_count = sizeof long_options / sizeof long_options[0];

}  // namespace

struct dc_command_options {
    bool given[option_count];
    const char* value[option_count];  // null when given without a value
};

namespace {

int option_index(const char* name)
{
    for (int i = 0; i < option_count; ++i)
        if (std::strcmp(long_options[i].name, name) == 0)
            return i;
    return -1;
}

// The option an argument names ("--name" or "--name=value"), or -1.
int option_named(const char* arg)
{
    const char* equals = std::strchr(arg, '=');
    size_t length = equals ? static_cast<size_t>(equals - arg) : std::strlen(arg);
    for (int i = 0; i < option_count; ++i)
        if (std::strlen(long_options[i].name) == length &&
            dc_same_ignoring_case(long_options[i].name, arg, length))
            return i;
    return -1;
}

// A usage error: its message, then where to look; the status of a bad
// command line.
__attribute__((format(printf, 1, 2))) int usage_error(const char* format, ...)
{
    char line[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    report_failure("%s", line);
    sys_report("Try 'daycount --help' for more information.");
    return exit_bad_command_line;
}

bool is_end_of_options(const char* arg) { return arg && std::strcmp(arg, "--") == 0; }

int read_long_options(int argc, char** argv)
{
    dc_command_options options{};
    int action = -1;
    const char* operands[2] = {};
    int operand_count = 0;
    bool options_ended = false;
    // The option just before "--" that takes its value from the first
    // operand after it.
    int waiting = -1;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* arg = argv[i];
        if (options_ended || std::strncmp(arg, "--", 2) != 0) {
            if (operand_count < 2)
                operands[operand_count] = arg;
            ++operand_count;
            continue;
        }
        // As getopt's, "--" ends the options: every argument after it is an
        // operand, whatever it begins with.
        if (is_end_of_options(arg)) {
            options_ended = true;
            continue;
        }
        int index = option_named(arg);
        if (index < 0)
            return usage_error("unrecognized option %s", quoted(arg).text);
        const long_option& option = long_options[index];
        const char* equals = std::strchr(arg, '=');
        const char* value = equals ? equals + 1 : nullptr;
        if (option.value == takes::nothing && value)
            return usage_error("option '%s' doesn't allow an argument", option.name);
        if (option.value == takes::value && !value) {
            // One of the program's own options is never taken for a value:
            // "--age --verbose E01/123" lacks the echo, it does not name one.
            // After "--" the value is the first operand ("--age -- E01/123");
            // with none there, "--" itself is the value, as getopt takes it.
            const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
            if (is_end_of_options(next) && i + 2 < argc && argv[i + 2])
                waiting = index;
            else if (!next || option_named(next) >= 0)
                return usage_error("option '%s' requires an argument", option.name);
            else
                value = argv[++i];
        }
        options.given[index] = true;
        options.value[index] = value;
        if (option.kind == role::informs)
            return option.run(options);
        if (option.kind == role::acts) {
            if (action >= 0 && action != index)
                return usage_error("options '%s' and '%s' cannot be used together",
                                   long_options[action].name, option.name);
            action = index;
        }
    }
    for (int i = 0; i < option_count; ++i)
        if (options.given[i] && long_options[i].kind == role::qualifies &&
            (action < 0 || option_index(long_options[i].goes_with) != action))
            return usage_error("option '%s' goes only with '%s'", long_options[i].name,
                               long_options[i].goes_with);
    // Argument 1 is "--" or an option, and one that only qualifies another
    // has been refused above.
    if (action < 0)
        return usage_error("missing option before '--'");
    int used = 0;
    if (waiting >= 0)
        options.value[waiting] = operands[used++];
    if (long_options[action].value == takes::optional_value && !options.value[action] &&
        operand_count > used)
        options.value[action] = operands[used++];
    if (operand_count > used)
        return usage_error("extra operand %s", quoted(operands[used]).text);
    return long_options[action].run(options);
}

// The help forms that are not long options, as the DOS tools have them.
bool is_short_help(const char* arg)
{
    return (std::strlen(arg) == 2 && dc_same_ignoring_case(arg, "-h", 2)) || std::strcmp(arg, "-?") == 0 ||
           std::strcmp(arg, "/?") == 0;
}

}  // namespace

int finish_standard_output()
{
    // A full disk or a closed pipe is worth a failing status.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return exit_done;
    report_write_error(errno);
    return exit_failed;
}

const char* dc_option_value(const dc_command_options& options, const char* name)
{
    int index = option_index(name);
    return index >= 0 ? options.value[index] : nullptr;
}

bool dc_option_given(const dc_command_options& options, const char* name)
{
    int index = option_index(name);
    return index >= 0 && options.given[index];
}

bool daycount_early_options(int argc, char** argv, int& status)
{
    if (argc < 2 || !argv[1])
        return false;
    const char* arg = argv[1];
    if (is_short_help(arg)) {
        status = show_help(dc_command_options{});
        return true;
    }
    // No DOS date begins with "--": such an argument is always an option.
    if (std::strncmp(arg, "--", 2) != 0)
        return false;
    status = read_long_options(argc, argv);
    return true;
}
