// The long options, read before the start-up (usage.cpp): the table, the
// command line read as GNU tools read it, the help and the version.
#pragma once

// The options read before the start-up.  When argument 1 is one of the help
// forms (-h, -?, /?) or begins with "--", reads the command line as GNU
// tools do (long options in any case, "--name=value" or "--name value"),
// does what it asks, sets status and returns true; else returns false and
// the run goes on to the start-up.
bool daycount_early_options(int argc, char** argv, int& status);

// The long options of one command line, for the options' own work.
struct dc_command_options;
// The value an option was given ("--name=value" or the next argument), or
// null when it was given none or was not given.
const char* dc_option_value(const dc_command_options& options, const char* name);
bool dc_option_given(const dc_command_options& options, const char* name);

// Standard output flushed: 0, or exit_failed after a message when it could
// not all be written (a full disk), as GNU tools give.
int finish_standard_output();
