// The built program in a real terminal: an 80 x 25 tmux pane on a private
// server.  The picture, the cursor and the terminal's settings after a run,
// typed date entry through the terminal, keys typed ahead, every ending
// signal, Ctrl-Z and fg under an interactive shell, a resize, /I with
// standard output in a file, and a locale that is not UTF-8.  Skipped where
// tmux is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/result_window.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"

namespace {

// One character per cell of a captured line, padded with blanks to 80.
std::vector<std::string> cells_of(const std::string& line)
{
    std::vector<std::string> cells;
    for (size_t i = 0; i < line.size();) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cells.push_back(line.substr(i, length));
        i += length;
    }
    cells.resize(80, " ");
    return cells;
}

class TerminalE2e : public tmux_test {
protected:
    // Runs the program in the pane as a user would, bracketed by the
    // terminal's settings; its status and the settings land in files.
    void start(const std::string& arguments, bool with_pid = false, int width = 80,
               int height = 25, const std::string& environment = "")
    {
        std::string program = "env -u DAYCOUNT_CONSOLE -u NO_COLOR " + environment + " GTPATH=" +
                              shell_quoted(scratch) + " " + shell_quoted(DAYCOUNT_BINARY) + " " +
                              arguments;
        if (with_pid)
            program = "sh -c " + shell_quoted("echo $$ > pid; exec " + program);
        run_in_pane(program, width, height);
    }
    // In a speaker delay: the process is asleep (state S) in a timed sleep,
    // as the kernel names where it waits, whatever the machine numbers its
    // calls.
    bool in_delay(const std::string& pid)
    {
        const std::string stat = read_file("/proc/" + pid + "/stat");
        const size_t name_end = stat.rfind(')');
        const bool asleep = name_end != std::string::npos && stat.compare(name_end + 1, 2, " S") == 0;
        return asleep && read_file("/proc/" + pid + "/wchan").find("nanosleep") != std::string::npos;
    }
    // Columns left..right of rows top..bottom, one line per row.
    std::string picture(int left, int top, int right, int bottom)
    {
        std::vector<std::string> rows = screen();
        std::string out;
        for (int r = top; r <= bottom; ++r) {
            std::vector<std::string> cells = cells_of(rows[r - 1]);
            for (int c = left; c <= right; ++c)
                out += cells[c - 1];
            if (r < bottom)
                out += '\n';
        }
        return out;
    }
    bool screen_has(int row, const std::string& text)
    {
        return screen()[row - 1].find(text) != std::string::npos;
    }
    // Whether the program waits for a key: the pane's terminal is then in
    // its non-canonical input mode.
    bool waiting_for_key()
    {
        std::string tty = pane("#{pane_tty}");
        if (!tty.empty() && tty.back() == '\n')
            tty.pop_back();
        int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        termios now{};
        bool raw = tcgetattr(fd, &now) == 0 && !(now.c_lflag & ICANON);
        close(fd);
        return raw;
    }
    // Types a field once the program waits for it with the cursor on it
    // (so the bytes never land between two waits, where the terminal would
    // echo them itself).  One literal write, as a quickly typed field comes.
    void type_at(int column, int row, const std::string& bytes)
    {
        std::string place = std::to_string(column - 1) + "," + std::to_string(row - 1) + "\n";
        ASSERT_TRUE(eventually(
            [&] { return pane("#{cursor_x},#{cursor_y}") == place && waiting_for_key(); }))
            << "never waited at column " << column << ", row " << row;
        tmux("send-keys -t t -l " + shell_quoted(bytes));
    }

    // 12, 25 and 95 into the entry window's three fields, each typed once the
    // program waits at it.
    void type_christmas_1995()
    {
        type_at(35, 9, "12\r");
        type_at(40, 9, "25\r");
        type_at(45, 9, "95\r");
    }

    // The command line that runs the program from that shell.
    std::string program_line(const std::string& arguments)
    {
        return "GTPATH=" + shell_quoted(scratch) + " " + shell_quoted(DAYCOUNT_BINARY) + " " +
               arguments;
    }
    // The whole pane is the picture at rows 5-12 from column 25 and blanks.
    bool shows_only(const char* window)
    {
        std::vector<std::string> rows = screen();
        for (int r : {1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
            if (!rows[r - 1].empty())
                return false;
        return picture(1, 5, 24, 12) == blank_columns(24, 8) &&
               picture(59, 5, 80, 12) == blank_columns(22, 8) && picture(25, 5, 58, 12) == window;
    }
    static std::string blank_columns(int columns, int rows)
    {
        std::string out;
        for (int r = 0; r < rows; ++r)
            out += std::string(columns, ' ') + (r + 1 < rows ? "\n" : "");
        return out;
    }
    bool cursor_in_month_field() { return pane("#{cursor_x},#{cursor_y}") == "34,8\n"; }
    // The pane after a run whose live screen was on the alternate screen:
    // the user's screen back as it was, nothing of the window left on it.
    bool shows_shell_only()
    {
        std::vector<std::string> rows = screen();
        if (rows[0] != "the shell was here")
            return false;
        for (size_t r = 1; r < rows.size(); ++r)
            if (!rows[r].empty())
                return false;
        return true;
    }
};

TEST_F(TerminalE2e, ResultWindowStaysDrawnWithTheCursorOnRow22AndTheTerminalRestored)
{
    start("12-25-95");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window);
    std::vector<std::string> rows = screen();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows[r], "") << "the clear wiped row " << r + 1;
    EXPECT_EQ(pane("#{cursor_x},#{cursor_y},#{cursor_flag},#{wrap_flag}"), "0,21,1,1\n");
    EXPECT_FALSE(file("before").empty());
    EXPECT_EQ(file("after"), file("before"));
}

TEST_F(TerminalE2e, TypedDateEntryReadsKeysFromTheTerminal)
{
    start("/I");
    type_at(35, 9, "13\x1b[D2\r");   // Left-arrow takes the 3 back
    type_at(40, 9, "2\x7f" "25\r");  // so does Backspace
    type_at(45, 9, "95\x1b[3~\r");   // Delete is an extended key: ignored
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window);
    EXPECT_EQ(file("after"), file("before"));
}

TEST_F(TerminalE2e, OutOfRangeMonthAndDayWarnAndAskAgain)
{
    start("/I");
    type_at(35, 9, "13\r");
    ASSERT_TRUE(eventually([&] { return screen()[9].find("Month Must") != std::string::npos; }));
    EXPECT_EQ(picture(28, 10, 52, 10), "Month Must Be From 1 - 12");
    type_at(35, 9, "13\x1b[D2\r");
    type_at(40, 9, "32\r");
    // The warning comes first, with its tones; then the line is redrawn.
    const char* redrawn =
        "║         12 - __ - __         ║\n"
        "║   Day Must Be From 1 - 31    ║";
    EXPECT_TRUE(eventually([&] { return picture(25, 9, 56, 10) == redrawn; }))
        << picture(25, 9, 56, 10);
    type_at(40, 9, "25\r");
    type_at(45, 9, "95\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window);
}

TEST_F(TerminalE2e, NarrowTerminalClipsWithoutWrappingOrScrolling)
{
    start("12-25-95 2>err", false, 50, 24);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(file("err"), "daycount: the terminal (50x24) is smaller than the window: Monday 12-25-1995, "
                           "netmail day 3280\n");
    EXPECT_EQ(picture(1, 5, 50, 12), christmas_1995_rows(50));
    EXPECT_EQ(screen()[12], "") << "a row wrapped onto the next";
    EXPECT_EQ(pane("#{cursor_x},#{cursor_y},#{wrap_flag}"), "0,21,1\n");
}

TEST_F(TerminalE2e, NoColorDrawsWithoutColourSequences)
{
    start("12-25-95", false, 80, 25, "NO_COLOR=1");
    ASSERT_TRUE(finished());
    std::string with_attributes = tmux("capture-pane -p -e -t t");
    EXPECT_EQ(with_attributes.find("\x1b["), std::string::npos) << with_attributes;
    EXPECT_NE(with_attributes.find("Netmail Day"), std::string::npos);
}

TEST_F(TerminalE2e, ColoursAreWhiteOnBlueWithAGreyShadow)
{
    start("12-25-95");
    ASSERT_TRUE(finished());
    std::string with_attributes = tmux("capture-pane -p -e -t t -S 5 -E 5");
    // Row 6: the frame in bright white on blue, then the shadow in dark grey.
    EXPECT_NE(with_attributes.find("97"), std::string::npos) << with_attributes;
    EXPECT_NE(with_attributes.find("44"), std::string::npos) << with_attributes;
    EXPECT_NE(with_attributes.find("90"), std::string::npos) << with_attributes;
}

// Each ending signal, sent while the program waits for a key, and Ctrl-C
// and Ctrl-\ typed at that moment (ctrl_c, ctrl_backslash stand for them).
constexpr int ctrl_c = 0, ctrl_backslash = -1;

int signal_of(int param)
{
    return param == ctrl_c ? SIGINT : param == ctrl_backslash ? SIGQUIT : param;
}

class TerminalSignals : public TerminalE2e, public ::testing::WithParamInterface<int> {
protected:
    void send(const std::string& pid)
    {
        if (GetParam() == ctrl_c)
            tmux("send-keys -t t C-c");
        else if (GetParam() == ctrl_backslash)
            tmux("send-keys -t t 'C-\\'");
        else
            kill(std::stoi(pid), GetParam());
    }
};

TEST_P(TerminalSignals, WhileWaitingForAKeyRestoreTheTerminalAndEndTheRunByThatSignal)
{
    const int signal = signal_of(GetParam());
    start("/I", true);
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(eventually([&] { return waiting_for_key(); }));
    send(pid);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), std::to_string(128 + signal) + "\n");
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_EQ(pane("#{cursor_flag},#{wrap_flag}"), "1,1\n");
    EXPECT_NE(screen()[5].find("Please Enter The Date"), std::string::npos)
        << "what was drawn stays";
}

// The clock warning waits twice for 150 ms; the signal lands in such a wait.
TEST_P(TerminalSignals, DuringASpeakerDelayRestoreTheTerminalAndEndTheRunByThatSignal)
{
    const int signal = signal_of(GetParam());
    start("", true, 80, 25,
          std::string("TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") +
              FAKE_CLOCK_LIBRARY + " FAKE_CLOCK=" + shell_quoted("1980-01-01 10:00:00"));
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(eventually([&] { return in_delay(pid); })) << "the run never reached a speaker delay";
    send(pid);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), std::to_string(128 + signal) + "\n");
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_EQ(pane("#{cursor_flag},#{wrap_flag}"), "1,1\n");
    EXPECT_NE(screen()[6].find("Your Computer's Date Is"), std::string::npos)
        << "the warning drawn before the delay stays";
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalSignals,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           ctrl_c, ctrl_backslash),
                         [](const ::testing::TestParamInfo<int>& info) {
                             if (info.param == ctrl_c)
                                 return std::string("CtrlC");
                             if (info.param == ctrl_backslash)
                                 return std::string("CtrlBackslash");
                             std::string name = sigabbrev_np(info.param);
                             for (size_t i = 0; i < name.size(); ++i)
                                 name[i] = static_cast<char>(std::tolower(name[i]));
                             return "Sig" + name;
                         });

// ---- the terminal session ------------------------------------------------------

const char* const entry_window =
    "╔══════════════════════════════╗  \n"
    "║    Please Enter The Date     ║██\n"
    "║  You Would Like The NETMAIL  ║██\n"
    "║           Date For           ║██\n"
    "║         __ - __ - __         ║██\n"
    "║                              ║██\n"
    "╚═V═2.0════════════════ZURzedi═╝██\n"
    "   ███████████████████████████████";

// The first `cells` cells of each line of a picture.
std::string left_cells(const std::string& picture_text, size_t cells)
{
    std::string out;
    size_t at = 0;
    while (at <= picture_text.size()) {
        size_t end = picture_text.find('\n', at);
        std::vector<std::string> line =
            cells_of(picture_text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        for (size_t c = 0; c < cells; ++c)
            out += line[c];
        if (end == std::string::npos)
            break;
        out += '\n';
        at = end + 1;
    }
    return out;
}

// Keys typed while the warning tones play are neither echoed by the terminal
// nor lost: they wait, and go into the field in order once it is asked again.
TEST_F(TerminalE2e, KeysTypedDuringTheWarningTonesLandInTheFieldAndNowhereElse)
{
    start("/I", true);
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    type_at(35, 9, "13\r");
    ASSERT_TRUE(eventually([&] { return in_delay(pid); })) << "the warning never sounded";
    keys("1");
    keys("3");
    tmux("send-keys -t t Left");
    keys("2");
    const char* typed =
        "║         12 - __ - __         ║\n"
        "║  Month Must Be From 1 - 12   ║";
    EXPECT_TRUE(eventually([&] { return picture(25, 9, 56, 10) == typed &&
                                        pane("#{cursor_x},#{cursor_y}") == "36,8\n"; }))
        << picture(25, 9, 56, 10);
    std::vector<std::string> rows = screen();
    for (int r : {1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        EXPECT_EQ(rows[r - 1], "") << "something landed on row " << r;
    keys("\r");
    type_at(40, 9, "25\r");
    type_at(45, 9, "95\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window);
    EXPECT_EQ(file("after"), file("before"));
}

std::string clock_on_1980()
{
    return std::string("TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + FAKE_CLOCK_LIBRARY +
           " FAKE_CLOCK=" + shell_quoted("1980-01-01 10:00:00");
}

// The clock warning reads no key, yet keys typed while its tones sound are
// never echoed beside its window: from the first tone on the terminal is
// in the key wait's mode, and the keys wait for whoever reads next.  The
// run is held (SIGSTOP) in a delay while the keys arrive, so that they
// surely come during the tones; a mark written to the terminal after them
// shows when the pane has drawn all that came before it, an echo included.
TEST_F(TerminalE2e, KeysTypedDuringTheClockWarningAreNotEchoed)
{
    start("", true, 80, 25, clock_on_1980());
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(eventually([&] { return in_delay(pid); })) << "the warning never sounded";
    kill(std::stoi(pid), SIGSTOP);
    keys("typed ahead\r");
    std::string tty = pane("#{pane_tty}");
    tty.erase(tty.find_last_not_of('\n') + 1);
    EXPECT_TRUE(eventually([&] {
        int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        int waiting = 0;
        if (fd >= 0) {
            ioctl(fd, FIONREAD, &waiting);
            close(fd);
        }
        return waiting > 0;
    })) << "the keys never reached the terminal";
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const char mark[] = "\x1b[25;70Hdrawn";
    EXPECT_EQ(write(fd, mark, sizeof mark - 1), static_cast<ssize_t>(sizeof mark - 1));
    close(fd);
    EXPECT_TRUE(eventually([&] { return screen_has(25, "drawn"); }));
    const std::string shown = tmux("capture-pane -p -t t");
    EXPECT_EQ(shown.find("typed"), std::string::npos) << "echoed:\n" << shown;
    kill(std::stoi(pid), SIGCONT);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_TRUE(eventually([&] { return shows_only(clock_warning_window); })) << tmux("capture-pane -p -t t");
    EXPECT_EQ(file("after"), file("before"));
}

// From the background the warning's tones change no mode (setting them
// there would stop the run with SIGTTOU): the run ends by itself.
TEST_F(TerminalE2e, ClockWarningInTheBackgroundEndsWithoutStopping)
{
    if (run_shell("command -v dash").empty())
        GTEST_SKIP() << "dash is not installed";
    ASSERT_TRUE(start_shell()) << "no prompt from dash";
    keys("stty -g > before; env " + clock_on_1980() + " " + program_line("") +
         " & wait $!; echo $? > status\r");
    ASSERT_TRUE(finished()) << tmux("capture-pane -p -t t");
    EXPECT_EQ(file("status"), "0\n");
    keys("stty -g > after\r");
    ASSERT_TRUE(eventually([&] { return !file("after").empty(); }));
    EXPECT_EQ(file("after"), file("before"));
}

// Killed while it waits, the run leaves the cursor under its windows: the
// shell's word for the signal lands there, not in the entry window.
TEST_F(TerminalE2e, TheShellsWordForAnEndingSignalLandsBelowTheWindow)
{
    start("/I", true);
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(eventually([&] { return waiting_for_key(); }));
    kill(std::stoi(pid), SIGTERM);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "143\n");
    EXPECT_EQ(screen()[12], "Terminated") << "row 13, below the shadow";
    EXPECT_EQ(picture(25, 5, 58, 12), entry_window);
}

// Ctrl-Z hands the shell its terminal as it was before the run; fg brings
// the entry window back whole, and the next key goes into the field.
TEST_F(TerminalE2e, CtrlZGivesTheShellItsTerminalBackAndFgRedrawsTheEntryWindow)
{
    if (run_shell("command -v dash").empty())
        GTEST_SKIP() << "dash is not installed";
    ASSERT_TRUE(start_shell()) << "no prompt from dash";
    keys("stty -g > before; " + program_line("/I") + "\r");
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }));
    tmux("send-keys -t t C-z");
    ASSERT_TRUE(eventually([&] { return screen_has(13, "Stopped"); }))
        << "the shell's report belongs on row 13, below the window";
    EXPECT_EQ(picture(25, 5, 58, 12), entry_window);
    keys("stty -g > stopped\r");
    ASSERT_TRUE(eventually([&] { return !file("stopped").empty(); }));
    EXPECT_FALSE(file("before").empty());
    EXPECT_EQ(file("stopped"), file("before")) << "the shell got the terminal in another mode";

    keys("fg\r");
    EXPECT_TRUE(eventually([&] {
        return waiting_for_key() && shows_only(entry_window) && cursor_in_month_field();
    })) << "the entry window was not drawn again";
    keys("1");
    EXPECT_TRUE(eventually([&] { return picture(25, 9, 56, 9) == "║         1_ - __ - __         ║"; }))
        << picture(25, 9, 56, 9);
    keys("2\r");
    type_at(40, 9, "25\r");
    type_at(45, 9, "95\r");
    ASSERT_TRUE(eventually([&] { return picture(25, 5, 58, 12) == christmas_1995_window; }));
    keys("echo $? > status; stty -g > after\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    ASSERT_TRUE(eventually([&] { return !file("after").empty(); }));
    EXPECT_EQ(file("after"), file("before"));
}

// Started in the background the run draws nothing and stops at its first
// key wait (SIGTTOU, as any program that sets the terminal); fg draws it.
TEST_F(TerminalE2e, BackgroundRunDrawsNothingAndWaitsForTheForeground)
{
    if (run_shell("command -v dash").empty())
        GTEST_SKIP() << "dash is not installed";
    ASSERT_TRUE(start_shell()) << "no prompt from dash";
    keys("stty -g > before; " + program_line("/I") + " & echo $! > pid\r");
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(eventually([&] {
        std::string stat = read_file("/proc/" + pid + "/stat");
        size_t state = stat.rfind(") ");
        return state != std::string::npos && stat.compare(state + 2, 1, "T") == 0;
    })) << "the background run did not stop";
    std::string text = tmux("capture-pane -p -t t");
    EXPECT_EQ(text.find("Please Enter"), std::string::npos) << "drawn from the background:\n" << text;
    keys("stty -g > stopped\r");
    ASSERT_TRUE(eventually([&] { return !file("stopped").empty(); }));
    EXPECT_EQ(file("stopped"), file("before"));
    keys("fg\r");
    EXPECT_TRUE(eventually([&] {
        return waiting_for_key() && shows_only(entry_window) && cursor_in_month_field();
    })) << "the entry window was not drawn in the foreground";
    type_christmas_1995();
    ASSERT_TRUE(eventually([&] { return picture(25, 5, 58, 12) == christmas_1995_window; }));
    keys("echo $? > status\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
}

// A resize while a key is awaited redraws the screen in the new size, cut at
// its edge and never wrapped; back at full size the window is whole again.
TEST_F(TerminalE2e, ResizeWhileWaitingRedrawsInTheNewSizeWithoutWrapping)
{
    start("/I");
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }));
    tmux("resize-window -t t -x 40 -y 20");
    std::string clipped = left_cells(entry_window, 16);
    EXPECT_TRUE(eventually([&] {
        std::vector<std::string> rows = screen();
        return picture(25, 5, 40, 12) == clipped && picture(1, 5, 24, 12) == blank_columns(24, 8) &&
               rows[12].empty() && rows[3].empty() && cursor_in_month_field();
    })) << picture(1, 1, 40, 20);
    tmux("resize-window -t t -x 80 -y 25");
    EXPECT_TRUE(eventually([&] { return shows_only(entry_window) && cursor_in_month_field(); }))
        << picture(1, 1, 80, 25);
    type_christmas_1995();
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window);
    EXPECT_EQ(pane("#{wrap_flag}"), "1\n");
}

// /I with standard output in a file: the entry window on the terminal's
// alternate screen (as interactive filters draw on /dev/tty), the user's
// screen back afterwards, the final screen as text in the file.
TEST_F(TerminalE2e, EntryWithStandardOutputInAFileDrawsOnTheAlternateScreenAndLeavesTextInTheFile)
{
    start("/I > screen.txt");
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }))
        << "nothing drawn on the terminal:\n" << picture(1, 1, 80, 25);
    EXPECT_EQ(pane("#{alternate_on}"), "1\n");
    type_christmas_1995();
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_TRUE(shows_shell_only()) << picture(1, 1, 80, 25);
    EXPECT_EQ(pane("#{alternate_on},#{cursor_flag},#{wrap_flag}"), "0,1,1\n");
    EXPECT_EQ(file("after"), file("before"));
    std::string want = "\n\n\n\n";
    for (size_t at = 0; at < std::strlen(christmas_1995_window);) {
        const char* text = christmas_1995_window;
        size_t end = std::string(text).find('\n', at);
        std::string row = std::string(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
        row.erase(row.find_last_not_of(' ') + 1);
        want += std::string(24, ' ') + row + "\n";
        at = end == std::string::npos ? std::strlen(text) : end + 1;
    }
    std::string got = file("screen.txt");
    EXPECT_EQ(got.find('\x1b'), std::string::npos) << "escape sequences in the file";
    EXPECT_EQ(got, want);
}

// `daycount /I | cat`: the live window leaves no torn copy above the text
// that comes through the pipe.
TEST_F(TerminalE2e, EntryPipedToCatLeavesOnlyThePipedTextOnTheScreen)
{
    start("/I | cat");
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }))
        << picture(1, 1, 80, 25);
    type_christmas_1995();
    ASSERT_TRUE(finished());
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], "the shell was here");
    // The piped screen follows the shell's line: its four blank rows, then
    // the result window on rows 6-13.
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(rows[r - 1], "") << "row " << r;
    EXPECT_EQ(picture(25, 6, 58, 13), christmas_1995_window);
    for (int r = 14; r <= 25; ++r)
        EXPECT_EQ(rows[r - 1], "") << "row " << r;
}

// The same for the ansi renderer, whose final screen keeps its colours.
TEST_F(TerminalE2e, EntryWithAnsiOutputInAFileDrawsOnTheTerminalToo)
{
    start("/I > screen.ans", false, 80, 25, "DAYCOUNT_CONSOLE=ansi");
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }))
        << "nothing drawn on the terminal:\n" << picture(1, 1, 80, 25);
    type_christmas_1995();
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_TRUE(shows_shell_only()) << picture(1, 1, 80, 25);
    std::string got = file("screen.ans");
    EXPECT_NE(got.find("\x1b[0;97;44m"), std::string::npos) << got;
    EXPECT_NE(got.find("Netmail Day"), std::string::npos) << got;
    EXPECT_EQ(got.find("\x1b[?"), std::string::npos) << "no terminal modes in the file";
}

// Under a locale that is not UTF-8 the frame comes in the terminal's line
// drawing and the shadow in reverse video.
TEST_F(TerminalE2e, LocaleWithoutUtf8DrawsLineDrawingFramesAndAReverseVideoShadow)
{
    start("12-25-95", false, 80, 25, "LC_ALL=C");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    // The pane keeps line-drawing glyphs as the set's own letters.
    EXPECT_EQ(picture(25, 5, 56, 11),
              "lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk\n"
              "x        Calender Date         x\n"
              "x      Monday  12-25-1995      x\n"
              "x                              x\n"
              "x         Netmail Day          x\n"
              "x             3280             x\n"
              "mqV2.0qqqqqqqqqqqqqqqqqZURzediqj");
    std::string frame_row = tmux("capture-pane -p -e -t t -S 4 -E 4");
    EXPECT_NE(frame_row.find("\x0elqq"), std::string::npos) << "not the line-drawing set: " << frame_row;
    for (int row : {5, 11}) {
        std::string shadowed = tmux("capture-pane -p -e -t t -S " + std::to_string(row) + " -E " +
                                    std::to_string(row));
        EXPECT_NE(shadowed.find("\x1b[7m"), std::string::npos) << "no reverse-video shadow: " << shadowed;
    }
    EXPECT_EQ(pane("#{cursor_x},#{cursor_y},#{cursor_flag},#{wrap_flag}"), "0,21,1,1\n");
    EXPECT_EQ(file("after"), file("before"));
}

// ---- every byte sent to a terminal -----------------------------------------------

struct pty_run {
    int status = -1;
    std::string bytes;
};

// Runs the program on a pseudo-terminal of 80 x 25 that is its controlling
// terminal and its standard input, output and error, but the descriptors
// in `closed`, with `typed` typed ahead; every byte it sends.  A run that
// has not ended within 20 seconds is killed (status 137).
pty_run run_on_pty(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::vector<int>& closed = {}, const std::string& typed = "")
{
    pty_run result;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return result;
    std::string user = ptsname(master);
    std::vector<std::string> argv_text = {DAYCOUNT_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& each : argv_text)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = env;
    for (auto& each : env_text)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int fd = open(user.c_str(), O_RDWR);  // the controlling terminal
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(fd, TIOCSWINSZ, &size);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2)
            close(fd);
        close(master);
        for (int each : closed)
            close(each);
        execve(DAYCOUNT_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    if (!typed.empty() && write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        return result;
    char chunk[4096];
    for (int waited_ms = 0;;) {
        pollfd readable{master, POLLIN, 0};
        int ready = poll(&readable, 1, 100);
        if (ready == 0) {
            waited_ms += 100;
            if (waited_ms >= 20000) {
                kill(child, SIGKILL);
                break;
            }
            continue;
        }
        ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        result.bytes.append(chunk, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Standard descriptors closed at the start take nothing the program opens:
// a closed input reads as ended (the date entry ends at once, status 2,
// never waiting on a descriptor of its own), and a closed output is still
// a failed write (status 3, or the status that said how the run failed).
TEST(ClosedStandardDescriptors, AreNeverTakenByWhatTheProgramOpens)
{
    struct {
        const char* label;
        std::vector<std::string> args;
        std::vector<int> closed;
        int status;
        std::vector<const char*> told;
    } const cases[] = {
        {"input closed", {"/I"}, {0}, 2, {"daycount: standard input ended before a date was typed"}},
        {"input and output closed",
         {"/I"},
         {0, 1},
         2,
         {"daycount: standard input ended before a date was typed", "daycount: write error: Bad file descriptor"}},
        {"output closed", {"12-25-95"}, {1}, 3, {"daycount: write error: Bad file descriptor"}},
    };
    std::string scratch = make_scratch_dir();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        pty_run run = run_on_pty(each.args, {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "GTPATH=" + scratch},
                                 each.closed);
        if (run.status == -1) {
            remove_tree(scratch);
            GTEST_SKIP() << "no pseudo-terminals here";
        }
        EXPECT_EQ(run.status, each.status) << run.bytes;
        for (const char* line : each.told)
            EXPECT_NE(run.bytes.find(line), std::string::npos) << run.bytes;
    }
    remove_tree(scratch);
}

struct locale_case {
    std::vector<std::string> variables;
    bool utf8;
};

class TerminalLocale : public ::testing::TestWithParam<locale_case> {};

// LC_ALL, then LC_CTYPE, then LANG: UTF-8 only where the first of them that
// is set says so; otherwise nothing above 0x7E and no control byte but the
// sequences' ESC, the carriage return and the bell, and still the frame
// (line drawing) and the shadow (reverse video).
TEST_P(TerminalLocale, EveryByteFollowsTheLocalesCharacterSet)
{
    std::string scratch = make_scratch_dir();
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm", "GTPATH=" + scratch};
    env.insert(env.end(), GetParam().variables.begin(), GetParam().variables.end());
    pty_run run = run_on_pty({"12-25-95"}, env);
    remove_tree(scratch);
    if (run.status == -1)
        GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(run.status, 0) << run.bytes;
    if (GetParam().utf8) {
        EXPECT_NE(run.bytes.find("╔═"), std::string::npos);
        return;
    }
    for (size_t i = 0; i < run.bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(run.bytes[i]);
        bool allowed = (b >= 0x20 && b <= 0x7E) || b == 0x1B || b == '\r' || b == '\a';
        ASSERT_TRUE(allowed) << "byte " << static_cast<int>(b) << " at " << i;
    }
    EXPECT_NE(run.bytes.find("\x1b(0lqqqqqqqq"), std::string::npos) << "no line-drawing frame";
    EXPECT_NE(run.bytes.find(";7m"), std::string::npos) << "no reverse-video shadow";
}

INSTANTIATE_TEST_SUITE_P(
    Each, TerminalLocale,
    ::testing::Values(locale_case{{"LC_ALL=C"}, false}, locale_case{{}, false},
                      locale_case{{"LANG=en_US.ISO-8859-1"}, false},
                      locale_case{{"LC_ALL=C", "LANG=C.UTF-8"}, false},
                      locale_case{{"LC_CTYPE=POSIX", "LANG=en_US.UTF-8"}, false},
                      locale_case{{"LANG=C.UTF-8"}, true},
                      locale_case{{"LC_ALL=", "LC_CTYPE=en_GB.utf8", "LANG=C"}, true}));

// ---- any terminal ----------------------------------------------------------------

// A terminfo entry as infocmp prints it: its string capabilities decoded
// (padding dropped), its numbers, its flags.
struct terminfo_entry {
    std::map<std::string, std::string> strings;
    std::map<std::string, int> numbers;
    bool found = false;

    std::string operator[](const std::string& name) const
    {
        auto at = strings.find(name);
        return at == strings.end() ? std::string() : at->second;
    }
    int number(const std::string& name) const
    {
        auto at = numbers.find(name);
        return at == numbers.end() ? -1 : at->second;
    }
};

std::string decoded_capability(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            i = text.find('>', i);
            continue;
        }
        if (c == '^' && i + 1 < text.size()) {
            out += static_cast<char>(text[++i] & 0x1F);
        } else if (c == '\\' && i + 1 < text.size()) {
            char e = text[++i];
            switch (e) {
            case 'E': case 'e': out += '\x1b'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 's': out += ' '; break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = 0;
                    for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
                        value = value * 8 + (text[i++] - '0');
                    --i;
                    out += static_cast<char>(value == 0 ? 0x80 : value);
                } else {
                    out += e;  // \, \: \^ \\ .
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

terminfo_entry infocmp(const std::string& term)
{
    terminfo_entry entry;
    std::string text = run_shell("infocmp -1 " + shell_quoted(term) + " 2>/dev/null");
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] != '\t')
            continue;
        line = line.substr(1, line.size() - 2);  // the tab, the comma
        entry.found = true;
        size_t equals = line.find('='), hash = line.find('#');
        if (equals != std::string::npos)
            entry.strings[line.substr(0, equals)] = decoded_capability(line.substr(equals + 1));
        else if (hash != std::string::npos)
            entry.numbers[line.substr(0, hash)] = std::stoi(line.substr(hash + 1), nullptr, 0);
    }
    return entry;
}

// The parameters of every SGR sequence in bytes.
std::vector<int> sgr_parameters(const std::string& bytes)
{
    std::vector<int> all;
    for (size_t at = 0; (at = bytes.find("\x1b[", at)) != std::string::npos; at += 2) {
        size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm')
            continue;
        std::string params = bytes.substr(at + 2, end - at - 2);
        for (size_t p = 0; p <= params.size();) {
            size_t semicolon = params.find(';', p);
            std::string one = params.substr(p, semicolon == std::string::npos ? std::string::npos : semicolon - p);
            all.push_back(one.empty() ? 0 : std::stoi(one));
            if (semicolon == std::string::npos)
                break;
            p = semicolon + 1;
        }
    }
    return all;
}

bool has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

class TerminalTerminfo : public ::testing::TestWithParam<const char*> {};

// The result screen, the same under the 7-bit rule, and the --echoes window
// left with q, each on a pseudo-terminal with TERM set: colours, the
// alternate screen, cursor visibility and line drawing as the entry says.
TEST_P(TerminalTerminfo, BytesFollowTheTerminalsEntry)
{
    if (run_shell("command -v infocmp").empty())
        GTEST_SKIP() << "infocmp is not installed";
    const std::string term = GetParam();
    terminfo_entry entry = infocmp(term);
    if (!entry.found)
        GTEST_SKIP() << "no terminfo entry for " << term;
    std::string scratch = make_scratch_dir();
    std::filesystem::create_directories(scratch + "/c/MAILIN");
    write_file(scratch + "/c/MAILIN/F3600123.E01", "");
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=" + term, "GTPATH=" + scratch,
                                    "DAYCOUNT_DRIVE_C=" + scratch + "/c"};
    auto with = [&](const char* variable) {
        std::vector<std::string> more = env;
        more.push_back(variable);
        return more;
    };
    pty_run result = run_on_pty({"12-25-95"}, with("LANG=C.UTF-8"));
    pty_run seven_bit = run_on_pty({"12-25-95"}, with("LC_ALL=C"));
    pty_run echoes = run_on_pty({"--echoes"}, with("LANG=C.UTF-8"), {}, "q");
    remove_tree(scratch);
    if (result.status == -1)
        GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(result.status, 0) << result.bytes;
    ASSERT_EQ(seven_bit.status, 0) << seven_bit.bytes;
    ASSERT_EQ(echoes.status, 0) << echoes.bytes;

    // Colours: 90-97 only with 16 or more, bold for bright below that, and
    // none at all but reverse video and bold on a monochrome terminal.
    int colours = entry.number("colors");
    std::vector<int> sgr = sgr_parameters(result.bytes);
    auto any = [&](int low, int high) {
        for (int p : sgr)
            if (p >= low && p <= high)
                return true;
        return false;
    };
    if (colours >= 16) {
        EXPECT_TRUE(any(97, 97)) << "bright white as SGR 97";
    } else if (colours >= 8) {
        EXPECT_FALSE(any(90, 97)) << "SGR 90-97 for " << colours << " colours";
        EXPECT_TRUE(has(result.bytes, "\x1b[1;37;44m")) << "bright white as bold white";
    } else {
        EXPECT_FALSE(any(30, 49) || any(90, 107)) << "colours on a monochrome terminal";
        EXPECT_TRUE(any(7, 7) && any(1, 1)) << "no reverse video and bold";
    }

    // Cursor visibility (hidden while the window waits): civis and cnorm,
    // or never hidden.
    if (!entry["civis"].empty()) {
        EXPECT_TRUE(has(echoes.bytes, entry["civis"]));
        EXPECT_TRUE(has(echoes.bytes, entry["cnorm"]));
    } else {
        EXPECT_FALSE(has(echoes.bytes, "\x1b[?25l")) << "the cursor hidden without civis";
    }

    // The result screen stays on the main screen; the window comes and goes
    // on the alternate one where there is one.
    for (const std::string& bytes : {result.bytes, seven_bit.bytes}) {
        EXPECT_FALSE(has(bytes, "\x1b[?1049h") || has(bytes, "\x1b[?47h"));
    }
    if (!entry["smcup"].empty()) {
        EXPECT_TRUE(has(echoes.bytes, entry["smcup"]));
        EXPECT_TRUE(has(echoes.bytes, entry["rmcup"]));
    } else {
        EXPECT_FALSE(has(echoes.bytes, "\x1b[?1049h") || has(echoes.bytes, "\x1b[?47h"))
            << "an alternate screen the terminal does not have";
    }

    // Line drawing by acsc: the frame's corner and line as the entry maps
    // them, after enacs where the entry has one.
    std::string acsc = entry["acsc"];
    auto mapped = [&](char vt100) {
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            if (acsc[i] == vt100)
                return acsc[i + 1];
        return '\0';
    };
    ASSERT_FALSE(entry["smacs"].empty() || acsc.empty()) << "every entry tested has line drawing";
    std::string frame = entry["smacs"] + mapped('l') + mapped('q');
    EXPECT_TRUE(has(seven_bit.bytes, frame)) << "no frame in the terminal's line drawing";
    if (!entry["enacs"].empty()) {
        size_t enabled = seven_bit.bytes.find(entry["enacs"]);
        EXPECT_TRUE(enabled != std::string::npos && enabled < seven_bit.bytes.find(frame));
    }
    EXPECT_TRUE(has(seven_bit.bytes, entry["rmacs"]));
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalTerminfo,
                         ::testing::Values("vt100", "linux", "xterm-mono", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Where the terminal has no alternate screen, the live entry window drawn on
// it is erased at the end: piped through cat, only the piped copy shows;
// into a file, nothing of the window stays.
struct no_alternate_case {
    const char* term;
    const char* redirection;
};

class TerminalWithoutAlternateScreen : public TerminalE2e,
                                       public ::testing::WithParamInterface<no_alternate_case> {};

TEST_P(TerminalWithoutAlternateScreen, EntryLeavesNothingOfTheLiveWindow)
{
    if (run_shell("command -v infocmp").empty())
        GTEST_SKIP() << "infocmp is not installed";
    const std::string term = GetParam().term;
    if (!infocmp(term).found)
        GTEST_SKIP() << "no terminfo entry for " << term;
    const bool piped = std::string(GetParam().redirection).find('|') != std::string::npos;
    start(std::string("/I") + GetParam().redirection, false, 80, 25, "TERM=" + term);
    ASSERT_TRUE(eventually([&] { return waiting_for_key() && shows_only(entry_window); }))
        << picture(1, 1, 80, 25);
    type_christmas_1995();
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(file("after"), file("before"));
    std::vector<std::string> rows = screen();
    if (piped) {
        EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window) << picture(1, 1, 80, 25);
    } else {
        EXPECT_NE(file("screen.txt").find("Netmail Day"), std::string::npos);
    }
    for (int r = 1; r <= 25; ++r) {
        if (!piped || r < 5 || r > 12) {
            EXPECT_EQ(rows[r - 1], "") << "row " << r << " of\n" << picture(1, 1, 80, 25);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalWithoutAlternateScreen,
                         ::testing::Values(no_alternate_case{"vt100", " | cat"},
                                           no_alternate_case{"linux", " | cat"},
                                           no_alternate_case{"vt220", " > screen.txt"}),
                         [](const ::testing::TestParamInfo<no_alternate_case>& info) {
                             bool piped = std::string(info.param.redirection).find('|') != std::string::npos;
                             return std::string(info.param.term) + (piped ? "PipedToCat" : "IntoAFile");
                         });

// A TERM without a terminfo entry keeps the built-in bytes: sixteen
// colours, xterm's cursor visibility, the VT100 line drawing.
TEST(TerminalUnknownTerm, KeepsTheBuiltInBytes)
{
    std::string scratch = make_scratch_dir();
    std::filesystem::create_directories(scratch + "/c/MAILIN");
    write_file(scratch + "/c/MAILIN/F3600123.E01", "");
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=daycount-no-such-terminal",
                                    "GTPATH=" + scratch, "DAYCOUNT_DRIVE_C=" + scratch + "/c"};
    std::vector<std::string> seven = env;
    seven.push_back("LC_ALL=C");
    env.push_back("LANG=C.UTF-8");
    pty_run result = run_on_pty({"12-25-95"}, env);
    pty_run seven_bit = run_on_pty({"12-25-95"}, seven);
    pty_run echoes = run_on_pty({"--echoes"}, env, {}, "q");
    remove_tree(scratch);
    if (result.status == -1)
        GTEST_SKIP() << "no pseudo-terminals here";
    EXPECT_TRUE(has(result.bytes, "\x1b[97;44m"));
    EXPECT_TRUE(has(seven_bit.bytes, "\x1b(0lqqq"));
    EXPECT_TRUE(has(echoes.bytes, "\x1b[?1049h"));
    EXPECT_TRUE(has(echoes.bytes, "\x1b[?25l"));
    EXPECT_TRUE(has(echoes.bytes, "\x1b[?25h"));
}

// Every kind of run on terminals smaller than its windows and on one larger
// than the PC's screen: what fits is drawn, a window cut says so on
// standard error with its result, and the shell's next words land on a row
// of their own below every window.
struct size_case {
    const char* arguments;
    const char* typed;  // keys for /I, typed ahead
    int width, height;
    const char* environment;
    const char* reported;  // standard error, the "daycount: " left out
    const char* shown;     // on the screen when nothing was reported
};

class TerminalSizes : public TerminalE2e, public ::testing::WithParamInterface<size_case> {};

TEST_P(TerminalSizes, WhatIsCutIsReportedAndThePromptLandsBelowTheWindows)
{
    const size_case& c = GetParam();
    std::filesystem::create_directories(scratch + "/c/MAILIN");
    write_file(scratch + "/c/MAILIN/F3600123.E01", "");
    start(std::string(c.arguments) + " 2>err; s=$?; printf PROMPT; (exit $s)", false, c.width, c.height,
          std::string("TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") + FAKE_CLOCK_LIBRARY +
              " FAKE_CLOCK='1996-12-25 12:00:00' DAYCOUNT_DRIVE_C=" + shell_quoted(scratch + "/c") + " " +
              c.environment);
    if (*c.typed) {
        ASSERT_TRUE(eventually([&] { return waiting_for_key(); }));
        keys(c.typed);
    }
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    std::string reported = *c.reported ? std::string("daycount: ") + c.reported + "\n" : "";
    EXPECT_EQ(file("err"), reported);
    std::string text = tmux("capture-pane -p -t t");
    if (!*c.reported) {
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
    std::vector<std::string> rows;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    size_t prompt = 0;
    while (prompt < rows.size() && rows[prompt].find("PROMPT") == std::string::npos)
        ++prompt;
    ASSERT_LT(prompt, rows.size()) << text;
    EXPECT_EQ(rows[prompt], "PROMPT") << "the prompt on a window's row:\n" << text;
    for (size_t r = prompt + 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], "") << "a window below the prompt:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(
    Each, TerminalSizes,
    ::testing::Values(
        size_case{"", "", 40, 12, "",
                  "the terminal (40x12) is smaller than the window: Wednesday 12-25-1996, netmail day 3646", ""},
        size_case{"", "", 80, 20, "", "", "3646"},
        size_case{"", "", 40, 12, "LC_ALL=C",
                  "the terminal (40x12) is smaller than the window: Wednesday 12-25-1996, netmail day 3646", ""},
        size_case{"", "", 80, 20, "NO_COLOR=1", "", "3646"},
        size_case{"E01/123", "", 40, 12, "",
                  "the terminal (40x12) is smaller than the windows: Wednesday 12-25-1996, netmail day 3646; "
                  "E01/123 is 46 days old",
                  ""},
        size_case{"E01/123", "", 80, 20, "",
                  "the terminal (80x20) is smaller than the window: E01/123 is 46 days old", ""},
        size_case{"/I", "12\r25\r96\r", 40, 12, "",
                  "the terminal (40x12) is smaller than the window: Wednesday 12-25-1996, netmail day 3646", ""},
        size_case{"/I", "12\r25\r96\r", 80, 20, "", "", "3646"},
        size_case{"E01/999", "", 80, 20, "",
                  "the terminal (80x20) is smaller than the window: no control file for echo E01/999 on drives C - E",
                  ""},
        size_case{"", "", 132, 50, "", "", "3646"},
        size_case{"E01/123", "", 132, 50, "", "", "46 Days Old"}),
    [](const ::testing::TestParamInfo<size_case>& info) {
        const size_case& c = info.param;
        std::string name = *c.arguments == 0 ? "Today" : c.arguments[0] == '/' ? "Entry" : "Echo";
        if (std::string(c.arguments) == "E01/999")
            name = "NoEcho";
        name += std::to_string(c.width) + "x" + std::to_string(c.height);
        if (*c.environment)
            name += std::string(c.environment).find("LC_ALL") == 0 ? "SevenBit" : "NoColor";
        return name;
    });

// Where no screen shows the entry window (TERM=dumb, or the text screen
// asked for on the terminal), /I asks line by line on the terminal, with
// the window's own texts and warnings, each field after its own prompt;
// never on standard output.
struct prompt_case {
    const char* environment;
    const char* redirection;
};

class TerminalPrompts : public TerminalE2e, public ::testing::WithParamInterface<prompt_case> {};

TEST_P(TerminalPrompts, EntryWithoutAScreenAsksLineByLine)
{
    start(std::string("/I") + GetParam().redirection, false, 80, 25, GetParam().environment);
    auto prompts = [&](const std::string& text, int count) {
        return eventually([&] {
            std::string all = tmux("capture-pane -p -t t -S -100");
            int found = 0;
            for (size_t at = 0; (at = all.find(text, at)) != std::string::npos; ++at)
                ++found;
            return found >= count;
        });
    };
    ASSERT_TRUE(prompts("Please Enter The Date", 1)) << tmux("capture-pane -p -t t");
    ASSERT_TRUE(prompts("Month:", 1));
    keys("13\r");
    ASSERT_TRUE(prompts("Month: 13", 1)) << "what is typed shows";
    ASSERT_TRUE(prompts("Month Must Be From 1 - 12", 1));
    ASSERT_TRUE(prompts("Month:", 2));
    keys("12\r");
    ASSERT_TRUE(prompts("Day:", 1));
    keys("25\r");
    ASSERT_TRUE(prompts("Year:", 1));
    keys("95\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(file("after"), file("before"));
    std::string all = tmux("capture-pane -p -t t -S -100");
    if (*GetParam().redirection) {
        std::string text = file("screen.txt");
        EXPECT_NE(text.find("Netmail Day"), std::string::npos) << text;
        EXPECT_NE(text.find("3280"), std::string::npos) << text;
        EXPECT_EQ(text.find("Month"), std::string::npos) << "a prompt on standard output";
    } else {
        EXPECT_NE(all.find("3280"), std::string::npos) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalPrompts,
                         ::testing::Values(prompt_case{"TERM=dumb", ""},
                                           prompt_case{"DAYCOUNT_CONSOLE=text", ""},
                                           prompt_case{"TERM=dumb", " > screen.txt"}),
                         [](const ::testing::TestParamInfo<prompt_case>& info) {
                             std::string name = std::string(info.param.environment).find("dumb") !=
                                                        std::string::npos
                                                    ? "Dumb"
                                                    : "TextConsole";
                             return name + (*info.param.redirection ? "IntoAFile" : "");
                         });

// Piped keys need no prompt: none is written.
TEST_F(TerminalE2e, EntryFromPipedKeysAsksNothing)
{
    start("/I 2>err < keys.txt", false, 80, 25, "TERM=dumb");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "2\n") << "keys.txt is missing: no date";
    write_file(scratch + "/keys.txt", "12\n25\n95\n");
    tmux("kill-server");
    std::filesystem::remove(scratch + "/status");
    start("/I < keys.txt", false, 80, 25, "TERM=dumb");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    std::string all = tmux("capture-pane -p -t t");
    EXPECT_EQ(all.find("Month:"), std::string::npos) << all;
    EXPECT_NE(all.find("3280"), std::string::npos) << all;
}

// A run that reads no key draws in the background as any program's output
// does, and changes no mode of the terminal there.
TEST_F(TerminalE2e, BackgroundRunThatReadsNoKeyDraws)
{
    if (run_shell("command -v dash").empty())
        GTEST_SKIP() << "dash is not installed";
    ASSERT_TRUE(start_shell()) << "no prompt from dash";
    keys("stty -g > before; " + program_line("12-25-95") + " & wait $!; echo $? > status; stty -g > after\r");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), christmas_1995_window) << picture(1, 1, 80, 25);
    ASSERT_TRUE(eventually([&] { return !file("after").empty(); }));
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_EQ(pane("#{cursor_flag},#{wrap_flag}"), "1,1\n");
}

}  // namespace
