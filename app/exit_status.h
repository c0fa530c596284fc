// The program's exit statuses, the one list of them (the manual and --help
// say the same).
#pragma once

enum exit_status : int {
    exit_done = 0,              // also after the clock warning
    exit_failed = 1,            // GTPATH not set; no memory, which wins over
                                // every other failure; the clock never set
                                // (the script options); their output not written
    exit_bad_command_line = 2,  // a refused option, /SE: name, date, day, echo
                                // or DAYS; date entry ended without a date
    exit_not_written = 3,       // the batch file, or the screen text on
                                // standard output
    exit_nothing_found = 4,     // --age, --echoes: no echo control file (or
                                // none stale)
};
