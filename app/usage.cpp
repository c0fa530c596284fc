// The informational arguments: usage and version, printed on standard output
// before any screen is drawn and before GTPATH is looked up.
#include <cstdio>

#include "app/day_state.h"

#ifndef DAYCOUNT_VERSION
#define DAYCOUNT_VERSION "unknown"
#endif

namespace {

constexpr const char usage_text[] =
    "Usage: daycount [MM-DD-YY | /I | /SE[:NAME] | Exx/nnn]\n"
    "Shows the netmail day (whole days since 1 January 1987) in a window.\n"
    "\n"
    "  (none)      the netmail day of today\n"
    "  MM-DD-YY    the netmail day of that date (YY below 87 means 20YY)\n"
    "  /I          type the date into an entry window\n"
    "  /SE[:NAME]  also write SETQUORB.BAT in $GTPATH, setting NAME\n"
    "              (default NMAIL$) to the day\n"
    "  Exx/nnn     age in days of \\MAILIN\\F????nnn.Exx (current drive, C:, D:, E:)\n"
    "  -h, --help  this text (also -? and /?)\n"
    "  --version   the version\n"
    "\n"
    "Environment:\n"
    "  GTPATH              host directory, required (SETQUORB.BAT goes there)\n"
    "  TZ                  zone as EST5EDT: three letters, hours west, summer name\n"
    "  DAYCOUNT_DRIVE_X    the directory drive X: stands for (X is A-Z)\n"
    "  DAYCOUNT_CONSOLE    tty | text | ansi | none: where the screen goes\n"
    "  NO_COLOR            set and non-empty: no colour sequences\n"
    "\n"
    "Exit status:\n"
    "  0      done (also after the clock warning)\n"
    "  1      GTPATH not set, or out of memory\n"
    "  2      bad command line (refused /SE: name or date), or date entry ended\n"
    "         without a date\n"
    "  3      the batch file could not be written\n"
    "  128+n  ended by signal n\n";

// Equal, ASCII letters in any case (a byte above 0x7F only as itself, as
// strcasecmp compares in the C locale).  Not strcasecmp: each library
// function a run calls costs its first call a symbol look-up.
bool same_in_any_case(const char* text, const char* lower)
{
    for (;; ++text, ++lower) {
        char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *lower)
            return false;
        if (c == '\0')
            return true;
    }
}

bool is_help(const char* arg)
{
    return same_in_any_case(arg, "--help") || same_in_any_case(arg, "-h") ||
           same_in_any_case(arg, "-?") || same_in_any_case(arg, "/?");
}

}  // namespace

bool daycount_info_argument(int argc, char** argv, int& status)
{
    if (argc < 2 || !argv[1])
        return false;
    const char* arg = argv[1];
    if (same_in_any_case(arg, "--version"))
        std::fputs("daycount " DAYCOUNT_VERSION "\n", stdout);
    else if (is_help(arg))
        std::fputs(usage_text, stdout);
    else
        return false;
    // A full disk or a closed pipe is worth a failing status, as GNU tools do.
    status = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}
