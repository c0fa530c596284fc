// The kit as a guest in another program: it takes only the signals the
// program leaves at their default and gives each back as it was; a program
// with functions of the same names as the kit's inner ones links and runs
// against the shared and the static library; one that returns from main
// gets its final screen and its terminal back.  The guest is
// tests/guest/kit_guest.cpp; the terminal is a tmux pane (skipped without
// tmux).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>
#include "platform/core/console_state.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"

namespace {

// ---- the signal policy, in this process ----------------------------------------

void program_handler(int) {}

enum class prior { default_action, program_handler, ignored };

struct sigaction action_of(prior what)
{
    struct sigaction action {};
    action.sa_handler = what == prior::default_action ? SIG_DFL
                        : what == prior::ignored      ? SIG_IGN
                                                      : program_handler;
    sigemptyset(&action.sa_mask);
    return action;
}

// The handler in place, as one of the three, or "the kit's".
std::string in_place(int number)
{
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    if (now.sa_flags & SA_SIGINFO)
        return "the kit's";
    if (now.sa_handler == SIG_DFL)
        return "default";
    if (now.sa_handler == SIG_IGN)
        return "ignored";
    if (now.sa_handler == program_handler)
        return "the program's";
    return "the kit's";
}

const char* named(prior what)
{
    return what == prior::default_action ? "default"
           : what == prior::ignored      ? "ignored"
                                         : "the program's";
}

class SignalPolicy : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        con_close();
        close(fds[0]);
        close(fds[1]);
        for (int number : signals)
            signal(number, SIG_DFL);
    }
    // A live screen on the pipe: the kit's signal handlers go in place.
    void open_live() { con_open_on(dc_render_mode::tty, fds[1]); }

    const std::vector<int> signals = {SIGUSR1, SIGTERM, SIGINT, SIGRTMIN + 2,
                                      SIGTSTP, SIGCONT, SIGWINCH};
    int fds[2] = {-1, -1};
};

TEST_F(SignalPolicy, TakesOnlyTheSignalsStillAtTheirDefaultAndGivesThemBack)
{
    for (prior before : {prior::default_action, prior::program_handler, prior::ignored}) {
        SCOPED_TRACE(named(before));
        for (int number : signals) {
            struct sigaction action = action_of(before);
            sigaction(number, &action, nullptr);
        }
        open_live();
        for (int number : signals)
            EXPECT_EQ(in_place(number), before == prior::default_action ? "the kit's" : named(before))
                << "signal " << number << " while the screen is live";
        con_close();
        for (int number : signals)
            EXPECT_EQ(in_place(number), named(before)) << "signal " << number << " after the close";
    }
}

TEST_F(SignalPolicy, AHandlerTheProgramPutsInPlaceMeanwhileStaysAfterTheClose)
{
    open_live();
    struct sigaction own = action_of(prior::program_handler);
    for (int number : signals)
        sigaction(number, &own, nullptr);
    con_close();
    for (int number : signals)
        EXPECT_EQ(in_place(number), "the program's") << "signal " << number;
}

TEST_F(SignalPolicy, TheProgramsOwnHandlerRunsAndTheRunGoesOn)
{
    static volatile sig_atomic_t handled = 0;
    struct sigaction own {};
    own.sa_handler = [](int) { handled = 1; };
    sigemptyset(&own.sa_mask);
    sigaction(SIGUSR1, &own, nullptr);
    open_live();
    con_puts("drawing");
    con_flush();
    raise(SIGUSR1);
    EXPECT_EQ(handled, 1);
    con_close();
}

// ---- guest programs ---------------------------------------------------------------

struct guest {
    const char* kind;
    const char* path;
};
const guest guests[] = {{"shared", KIT_GUEST_SHARED}, {"static", KIT_GUEST_STATIC}};

// What a shell command line prints, then "status N".
std::string run_with_status(const std::string& command)
{
    return run_shell("(" + command + ") 2>&1; echo status $?");
}

TEST(KitGuest, NamesOfItsOwnBesideTheKitsInnerOnesLinkAndRun)
{
    for (const guest& each : guests) {
        SCOPED_TRACE(each.kind);
        std::string out = run_with_status("printf a | DAYCOUNT_CONSOLE=text " +
                                          shell_quoted(each.path) + " names");
        EXPECT_NE(out.find("key 97, own 42, the guest's own"), std::string::npos) << out;
        EXPECT_NE(out.find("status 0\n"), std::string::npos) << out;
    }
}

TEST(KitGuest, ReturningFromMainStillPrintsTheFinalScreenIntoAPipe)
{
    for (const guest& each : guests) {
        SCOPED_TRACE(each.kind);
        std::string out = run_with_status("env -u DAYCOUNT_CONSOLE " + shell_quoted(each.path) +
                                          " return < /dev/null | cat");
        EXPECT_NE(out.find("║           returned from main          ║██"), std::string::npos) << out;
        EXPECT_NE(out.find("status 0\n"), std::string::npos) << out;
    }
}

// ---- guest programs in a terminal --------------------------------------------------

class KitGuestPane : public tmux_test {
protected:
    void start(const guest& each, const std::string& mode)
    {
        run_in_pane("env -u DAYCOUNT_CONSOLE sh -c " +
                        shell_quoted("echo $$ > pid; exec " + shell_quoted(each.path) + " " + mode),
                    80, 25);
    }
    bool shows(const std::string& text)
    {
        return eventually([&] {
            for (const std::string& row : screen())
                if (row.find(text) != std::string::npos)
                    return true;
            return false;
        });
    }
    // Waiting for a key: in poll, ppoll or read (x86-64 system calls 7, 271
    // and 0), the terminal in the kit's input mode by then.
    bool waits_for_a_key(const std::string& pid)
    {
        return eventually([&] {
            std::string call = read_file("/proc/" + pid + "/syscall");
            return call.rfind("7 ", 0) == 0 || call.rfind("271 ", 0) == 0 || call.rfind("0 ", 0) == 0;
        });
    }
    // The terminal as the guest found it: its settings, autowrap on, the
    // cursor shown, on column 1 below the window (rows 3-8 with its shadow),
    // or on the row after, below the shell's line for the signal.
    void expect_terminal_as_found(const char* shell_line = nullptr)
    {
        EXPECT_EQ(file("after"), file("before"));
        EXPECT_EQ(pane("#{wrap_flag} #{cursor_flag}"), "1 1\n");
        if (shell_line) {
            EXPECT_EQ(screen()[8], shell_line) << "row 9, below the shadow";
            EXPECT_EQ(pane("#{cursor_x},#{cursor_y}"), "0,9\n");
        } else {
            EXPECT_EQ(pane("#{cursor_x},#{cursor_y}"), "0,8\n");
        }
    }
};

TEST_F(KitGuestPane, ReturningFromMainLeavesTheTerminalAsItFoundIt)
{
    if (IsSkipped())
        return;
    for (const guest& each : guests) {
        SCOPED_TRACE(each.kind);
        start(each, "return");
        ASSERT_TRUE(finished());
        EXPECT_EQ(file("status"), "0\n");
        EXPECT_TRUE(shows("returned from main"));
        expect_terminal_as_found();
        tmux("kill-server");
        remove_tree(scratch + "/status");
    }
}

TEST_F(KitGuestPane, ItsOwnSigusr1HandlerSurvivesTheRaise)
{
    if (IsSkipped())
        return;
    for (const guest& each : guests) {
        SCOPED_TRACE(each.kind);
        start(each, "usr1");
        ASSERT_TRUE(finished());
        EXPECT_EQ(file("status"), "0\n");
        EXPECT_TRUE(shows("SIGUSR1 handled by the guest"));
        expect_terminal_as_found();
        tmux("kill-server");
        remove_tree(scratch + "/status");
    }
}

// A signal the guest leaves alone ends it with the terminal put back; one
// it handles itself does too, through con_restore_terminal.
TEST_F(KitGuestPane, SigtermEndsItWithTheTerminalPutBackHandledOrNot)
{
    if (IsSkipped())
        return;
    struct ending {
        const char* mode;
        const char* status;
        const char* shell_line;  // what the shell says of the end
    };
    for (const ending& end : {ending{"wait", "143\n", "Terminated"}, ending{"term", "3\n", nullptr}})
        for (const guest& each : guests) {
            SCOPED_TRACE(std::string(each.kind) + " " + end.mode);
            start(each, end.mode);
            ASSERT_TRUE(shows("waiting for a key"));
            std::string guest_pid = program_pid();
            ASSERT_TRUE(waits_for_a_key(guest_pid));
            kill(std::stoi(guest_pid), SIGTERM);
            ASSERT_TRUE(finished());
            EXPECT_EQ(file("status"), end.status);
            expect_terminal_as_found(end.shell_line);
            tmux("kill-server");
            remove_tree(scratch + "/status");
            remove_tree(scratch + "/pid");
        }
}

}  // namespace
