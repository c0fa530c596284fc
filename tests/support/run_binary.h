// Runs the built daycount binary as a user would, with a chosen environment,
// standard input and argument 0, and collects what it printed and its status.
#pragma once

#include <string>
#include <vector>

struct run_result {
    int status = -1;  // exit status, or 128 + n when ended by signal n
    std::string out;
    std::string err;
};

struct run_options {
    std::vector<std::string> args;  // argument 1 on
    // NAME=value pairs added to a small clean environment (PATH, HOME, and
    // DAYCOUNT_CONSOLE=text unless given here).
    std::vector<std::string> env;
    std::string input;           // standard input
    std::string argv0;           // empty: the binary's path
    std::string fake_clock;      // "YYYY-MM-DD HH:MM:SS": the host clock at start
    std::vector<std::string> preload;  // libraries for LD_PRELOAD (the clock's is added)
    std::string working_dir;     // empty: inherited
    std::vector<std::string> wrapper;  // e.g. {"valgrind", "-q"}: run under it
};

run_result run_daycount(const run_options& options);

// A fresh scratch directory under the build tree, removed by the caller with
// remove_tree (tests use scratch_dir in a fixture).
std::string make_scratch_dir();
void remove_tree(const std::string& path);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// A text as one word for sh.
std::string shell_quoted(const std::string& text);

// Whether user nobody can enter `path` (and every directory above it); run
// as root, for the tests that drop to nobody.
bool nobody_can_enter(const std::string& path);

// The tests that play an attacker (or an ordinary user) run commands as
// user nobody, group nogroup, through setpriv, which takes root: "" where
// they can, else why not (for GTEST_SKIP).
std::string attacker_unavailable();
// Runs a shell command as nobody:nogroup; true when it exits with 0.
bool as_nobody(const std::string& command);
// The start of a run_options.wrapper that runs the program as nobody.
std::vector<std::string> nobody_wrapper();
