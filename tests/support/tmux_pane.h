// A real terminal for the end-to-end tests: a tmux pane on a private server
// whose socket lies in the test's scratch directory, and the shell helpers
// that drive it.  A fixture derived from tmux_test skips where tmux is
// missing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

// What a shell command prints on standard output.
std::string run_shell(const std::string& command);

// Polls a condition, never waiting a fixed time; gives up after a generous
// bound so that a hung run fails instead of hanging.
template <typename condition>
bool eventually(condition done)
{
    for (int tries = 0; tries < 1500; ++tries) {
        if (done())
            return true;
        usleep(20 * 1000);
    }
    return false;
}

class tmux_test : public ::testing::Test {
protected:
    // Skips without tmux; else makes the scratch directory and names the
    // server's socket in it.  A derived SetUp returns when IsSkipped().
    void SetUp() override;
    void TearDown() override;

    // Runs a shell command line in a new width x height pane as a user would,
    // after a line of the shell's own and bracketed by the terminal's
    // settings: files "before" and "after" get `stty -g`, "status" the
    // command's status.  The script outlives a Ctrl-C or Ctrl-\ meant for the
    // program (a handler, not an ignored signal, so the program itself gets
    // the default), and no core files come from the signals that dump one.
    void run_in_pane(const std::string& command, int width, int height);
    // A tmux command on the private server; what it printed.
    std::string tmux(const std::string& arguments);
    // A file of the scratch directory ("" while it does not exist).
    std::string file(const char* name);
    // Waits for the script in the pane to write the program's status.
    bool finished();
    // The pane's rows 1-25 as tmux captures them (options: e.g. "-e").
    std::vector<std::string> screen(const char* options = "");
    // A tmux format of the pane, e.g. "#{cursor_x},#{cursor_y}".
    std::string pane(const char* format);
    // Types `literal` into the pane, each character a key.
    void keys(const std::string& literal);
    // An interactive dash in an 80 x 25 pane, with job control and no line
    // editor (which would set the terminal's modes itself and hide what a
    // stopped program leaves), in the scratch directory with nothing but a
    // prompt; false when no prompt came.
    bool start_shell();
    // The pid a command in the pane wrote to the file "pid", once it is there.
    std::string program_pid();

    std::string socket, scratch;
    int panes = 0;  // started, each on a server of its own
};
