// The built program in a real terminal: an 80 x 25 tmux pane on a private
// server.  The picture, the cursor and the terminal's settings after a run,
// typed date entry through the terminal, and a SIGTERM while a key is
// awaited.  Skipped where tmux is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

std::string run_shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Waits for the program, never for a fixed time: polls a condition, giving
// up only after a generous bound so that a hung run fails instead of hanging.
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

class TerminalE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (run_shell("command -v tmux").empty())
            GTEST_SKIP() << "tmux is not installed";
        scratch = make_scratch_dir();
        ASSERT_FALSE(scratch.empty());
        // A private server whose socket goes away with the scratch directory.
        socket = scratch + "/tmux.sock";
    }
    void TearDown() override
    {
        if (!socket.empty())
            tmux("kill-server");
        remove_tree(scratch);
    }

    std::string tmux(const std::string& arguments)
    {
        return run_shell("env -u TMUX LC_ALL=C.UTF-8 tmux -u -S " + shell_quoted(socket) +
                         " -f /dev/null " + arguments + " 2>/dev/null");
    }
    std::string file(const char* name) { return read_file(scratch + "/" + name); }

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
        std::string script = "cd " + shell_quoted(scratch) + "\n";
        // The script outlives a Ctrl-C meant for the program: a handler, not
        // an ignored signal, so the program itself gets the default.
        script += "trap 'true' INT\n";
        script += "stty -g > before\n";
        script += "echo the shell was here\n";
        script += program + "\n";
        script += "status=$?\n";
        script += "stty -g > after\n";
        script += "echo $status > status.new && mv status.new status\n";
        script += "exec sleep 600\n";
        write_file(scratch + "/run.sh", script);
        std::string run = "sh " + shell_quoted(scratch + "/run.sh");
        tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
             " -s t " + shell_quoted(run));
    }
    bool finished()
    {
        return eventually([&] { return !file("status").empty(); });
    }
    std::vector<std::string> screen()
    {
        std::vector<std::string> rows;
        std::string text = tmux("capture-pane -p -t t");
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            rows.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        rows.resize(25);
        return rows;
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
    std::string pane(const char* format) { return tmux("display -p -t t " + shell_quoted(format)); }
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

    std::string socket, scratch;
};

const char* const result_window =
    "╔══════════════════════════════╗  \n"
    "║        Calender Date         ║██\n"
    "║      Monday  12-25-1995      ║██\n"
    "║                              ║██\n"
    "║         Netmail Day          ║██\n"
    "║             3280             ║██\n"
    "╚═V2.0═════════════════ZURzedi═╝██\n"
    "   ███████████████████████████████";

TEST_F(TerminalE2e, ResultWindowStaysDrawnWithTheCursorOnRow22AndTheTerminalRestored)
{
    start("12-25-95");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(25, 5, 58, 12), result_window);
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
    EXPECT_EQ(picture(25, 5, 58, 12), result_window);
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
    EXPECT_EQ(picture(25, 5, 58, 12), result_window);
}

TEST_F(TerminalE2e, NarrowTerminalClipsWithoutWrappingOrScrolling)
{
    start("12-25-95", false, 50, 24);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    EXPECT_EQ(picture(1, 5, 50, 12),
              "                        ╔═════════════════════════\n"
              "                        ║        Calender Date    \n"
              "                        ║      Monday  12-25-1995 \n"
              "                        ║                         \n"
              "                        ║         Netmail Day     \n"
              "                        ║             3280        \n"
              "                        ╚═V2.0═════════════════ZUR\n"
              "                           ███████████████████████");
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
// typed at that moment (0 stands for it).
class TerminalSignals : public TerminalE2e, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignals, WhileWaitingForAKeyRestoreTheTerminalAndEndTheRunByThatSignal)
{
    const int signal = GetParam() == 0 ? SIGINT : GetParam();
    start("/I", true);
    ASSERT_TRUE(eventually([&] { return waiting_for_key(); }));
    if (GetParam() == 0) {
        tmux("send-keys -t t C-c");
    } else {
        std::string pid = file("pid");
        ASSERT_FALSE(pid.empty());
        kill(std::stoi(pid), signal);
    }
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
    const int signal = GetParam() == 0 ? SIGINT : GetParam();
    start("", true, 80, 25,
          std::string("TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") +
              FAKE_CLOCK_LIBRARY + " FAKE_CLOCK=" + shell_quoted("1980-01-01 10:00:00"));
    std::string pid;
    ASSERT_TRUE(eventually([&] { return !(pid = file("pid")).empty(); }));
    pid.erase(pid.find_last_not_of('\n') + 1);
    // Sleeping in clock_nanosleep (system call 230) means: in a delay.
    auto in_delay = [&] {
        std::string call = read_file("/proc/" + pid + "/syscall");
        return call.compare(0, 4, "230 ") == 0;
    };
    ASSERT_TRUE(eventually(in_delay)) << "the run never reached a speaker delay";
    if (GetParam() == 0)
        tmux("send-keys -t t C-c");
    else
        kill(std::stoi(pid), signal);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), std::to_string(128 + signal) + "\n");
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_EQ(pane("#{cursor_flag},#{wrap_flag}"), "1,1\n");
    EXPECT_NE(screen()[6].find("Your Computer's Date Is"), std::string::npos)
        << "the warning drawn before the delay stays";
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                             case SIGINT: return std::string("Sigint");
                             case SIGTERM: return std::string("Sigterm");
                             case SIGHUP: return std::string("Sighup");
                             default: return std::string("CtrlC");
                             }
                         });

}  // namespace
