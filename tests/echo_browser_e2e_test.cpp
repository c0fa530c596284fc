// daycount --echoes on a real terminal: a tmux pane on a private server.  The
// window and its colours, scrolling with each key, leaving with q or Esc
// (the screen from before, the cursor and the terminal's settings back), a
// signal while it is open, a resize, Ctrl-Z and fg in another size, Ctrl-L,
// a window as tall as its rows, the --stale title and marks, keys from the
// terminal when standard input is none, and the table on a terminal too
// small for the window.  Skipped where tmux is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

// 40 echoes E01/100-E01/139 on drive C, echo E01/1nn of age 2 * nn days on
// 25 December 1996: stalest first, E01/139 (78 days) leads and E01/100
// (0 days) ends the list.  Without --stale the colours take 30 days as
// stale: up to E01/103 green (at most 7 days), E01/104-E01/115 yellow,
// E01/116 on red.
class EchoBrowser : public tmux_test {
protected:
    void SetUp() override
    {
        tmux_test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(scratch + "/c/MAILIN");
        for (int i = 0; i < 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d1%02d.E01", 3646 - 2 * i, i);
            write_file(scratch + "/c/MAILIN/" + name, "");
        }
    }
    // The run's environment and the program, for `sh -c`, with its pid in
    // a file.
    std::string program(const std::string& options, const std::string& environment = "")
    {
        return "env -u DAYCOUNT_CONSOLE -u NO_COLOR -u GTPATH TZ=UTC DAYCOUNT_DRIVE_C=" +
               shell_quoted(scratch + "/c") + " ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
               FAKE_CLOCK_LIBRARY + " FAKE_CLOCK='1996-12-25 12:00:00' " + environment + " sh -c " +
               shell_quoted("echo $$ > pid; exec " + shell_quoted(DAYCOUNT_BINARY) + " --echoes " + options);
    }
    // The program in the pane, after a line of the shell's own, bracketed by
    // the terminal's settings; its status lands in a file.
    void start(int height = 25, const std::string& options = "", int width = 80,
               const std::string& environment = "")
    {
        run_in_pane(program(options, environment), width, height);
    }
    // Waits for the status line on screen row `row` to begin with `status`.
    bool status_on(int row, const std::string& status)
    {
        bool shown = eventually([&] { return screen()[row - 1].find("║ " + status) != std::string::npos; });
        if (!shown)
            ADD_FAILURE() << "row " << row << " is \"" << screen()[row - 1] << "\", not " << status;
        return shown;
    }
    // The echo on screen row `row` (1-based), or "" when the row holds none.
    std::string echo_on_row(int row)
    {
        const std::string line = screen()[row - 1];
        size_t at = line.find("E01/1");
        return at == std::string::npos ? "" : line.substr(at, 7);
    }
    // Waits for the window with `first` as its first echo row.
    bool shows_first(const std::string& first)
    {
        bool shown = eventually([&] { return echo_on_row(3) == first; });
        if (!shown)
            ADD_FAILURE() << "row 3 is \"" << screen()[2] << "\", not " << first;
        return shown;
    }
};

TEST_F(EchoBrowser, WindowAsHighAsTheTerminalWithTitleHeaderRowsAndStatus)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], "          ╔═══════════════ Echo ages, stalest first ═══════════════╗");
    EXPECT_EQ(rows[1], "          ║ ECHO     DRIVE    DAY  DATE           AGE              ║");
    EXPECT_EQ(rows[2], "          ║!E01/139  C:      3568  1996-10-08      78              ║");
    EXPECT_EQ(rows[3], "          ║!E01/138  C:      3570  1996-10-10      76              ║██");
    EXPECT_EQ(rows[20], "          ║!E01/121  C:      3604  1996-11-13      42              ║██");
    EXPECT_EQ(rows[21], "          ║ 1-19 of 40   ↑↓ PgUp PgDn Home End   q quits           ║██");
    EXPECT_EQ(rows[22], "          ╚════════════════════════════════════════════════════════╝██");
    EXPECT_EQ(rows[23], "                 █████████████████████████████████████████████████████");
    EXPECT_EQ(rows[24], "");
    EXPECT_EQ(pane("#{alternate_on},#{cursor_flag}"), "1,0\n");
}

TEST_F(EchoBrowser, RowsAreGreenWithinAWeekYellowUpToStaleRedOlder)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    tmux("send-keys -t t End");
    ASSERT_TRUE(shows_first("E01/118"));
    std::vector<std::string> rows = screen("-e");
    // Each echo's colour is set where its row's text begins, after the frame
    // (at the blank before the echo, or at the stale ones' mark).
    auto colour_before_echo = [&](int row) {
        const std::string& line = rows[row - 1];
        size_t at = line.find_first_of(" !", line.find("E01/1") - 1);
        size_t sequence = line.rfind("\x1b[", at);
        return at == std::string::npos || sequence == std::string::npos ? std::string()
                                                                          : line.substr(sequence, at - sequence);
    };
    struct {
        int row;
        const char* echo;
        const char* colour;  // bright red, yellow, green
    } const cases[] = {
        {3, "E01/118", "\x1b[91m"},  // 36 days
        {5, "E01/116", "\x1b[91m"},  // 32 days
        {6, "E01/115", "\x1b[93m"},  // 30 days: not older than the stale limit
        {17, "E01/104", "\x1b[93m"}, // 8 days
        {18, "E01/103", "\x1b[92m"}, // 6 days
        {21, "E01/100", "\x1b[92m"}, // today
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.echo);
        EXPECT_EQ(echo_on_row(each.row), each.echo);
        EXPECT_EQ(colour_before_echo(each.row), each.colour) << rows[each.row - 1];
    }
    // The window itself: bright white on blue.
    EXPECT_NE(rows[0].find("\x1b[97m\x1b[44m"), std::string::npos) << rows[0];
}

TEST_F(EchoBrowser, EachKeyScrollsTheRows)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    // 40 echoes, 19 rows: a page moves 18, a window 19, the last first row is
    // the 22nd.
    struct {
        const char* key;
        const char* first;
        const char* status;
    } const steps[] = {
        {"Down", "E01/138", " 2-20 of 40 "},
        {"Up", "E01/139", " 1-19 of 40 "},
        {"Up", "E01/139", " 1-19 of 40 "},  // at the top already
        {"PageDown", "E01/121", " 19-37 of 40 "},
        {"PageDown", "E01/118", " 22-40 of 40 "},
        {"Down", "E01/118", " 22-40 of 40 "},  // at the end already
        {"PageUp", "E01/136", " 4-22 of 40 "},
        {"End", "E01/118", " 22-40 of 40 "},
        {"Home", "E01/139", " 1-19 of 40 "},
        // less's keys
        {"j", "E01/138", " 2-20 of 40 "},
        {"k", "E01/139", " 1-19 of 40 "},
        // Space and b a whole window, as in less; the pages above keep a row.
        {"Space", "E01/120", " 20-38 of 40 "},
        {"Space", "E01/118", " 22-40 of 40 "},
        {"b", "E01/137", " 3-21 of 40 "},
        {"b", "E01/139", " 1-19 of 40 "},
        {"G", "E01/118", " 22-40 of 40 "},
        {"g", "E01/139", " 1-19 of 40 "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        tmux(std::string("send-keys -t t ") + (std::string(step.key) == "G" ? "-l G" : step.key));
        EXPECT_TRUE(eventually([&] { return screen()[21].find(step.status) != std::string::npos; }))
            << screen()[21];
        EXPECT_EQ(echo_on_row(3), step.first);
        EXPECT_NE(screen()[1].find("ECHO     DRIVE"), std::string::npos) << "the header stays";
    }
}

// Fewer echoes than the window has rows: the status line counts those
// there are, not the rows.
TEST_F(EchoBrowser, StatusLineCountsFewerEchoesThanRows)
{
    for (const auto& each : fs::directory_iterator(scratch + "/c/MAILIN"))
        if (each.path().filename().string().substr(5, 3) > "102")
            fs::remove(each.path());
    start();
    ASSERT_TRUE(shows_first("E01/102"));
    auto status_shown = [&] {
        for (const std::string& row : screen())
            if (row.find(" of 3 ") != std::string::npos)
                return row.find(" 1-3 of 3 ") != std::string::npos;
        return false;
    };
    EXPECT_TRUE(eventually(status_shown)) << screen()[21];
}

TEST_F(EchoBrowser, QOrEscPutsBackTheScreenCursorAndTerminal)
{
    for (const char* key : {"q", "Escape"}) {
        SCOPED_TRACE(key);
        if (!socket.empty())
            tmux("kill-server");
        fs::remove(scratch + "/status");
        start();
        ASSERT_TRUE(shows_first("E01/139"));
        tmux(std::string("send-keys -t t ") + key);
        ASSERT_TRUE(finished());
        EXPECT_EQ(file("status"), "0\n");
        std::vector<std::string> rows = screen();
        EXPECT_EQ(rows[0], "the shell was here");
        for (size_t r = 1; r < rows.size(); ++r)
            EXPECT_EQ(rows[r], "") << "row " << r + 1 << " after leaving";
        // The cursor where the shell left it, visible; autowrap on; the
        // main screen; the terminal's own settings.
        EXPECT_EQ(pane("#{cursor_x},#{cursor_y},#{cursor_flag},#{wrap_flag},#{alternate_on}"), "0,1,1,1,0\n");
        EXPECT_FALSE(file("before").empty());
        EXPECT_EQ(file("after"), file("before"));
    }
}

TEST_F(EchoBrowser, EndingSignalWhileOpenLeavesTheAlternateScreen)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    std::string pid = file("pid");
    ASSERT_FALSE(pid.empty());
    kill(std::stoi(pid), SIGTERM);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), std::to_string(128 + SIGTERM) + "\n");
    EXPECT_EQ(screen()[0], "the shell was here");
    EXPECT_EQ(pane("#{cursor_flag},#{wrap_flag},#{alternate_on}"), "1,1,0\n");
    EXPECT_EQ(file("after"), file("before"));
}

TEST_F(EchoBrowser, ResizeRedrawsTheWindowForTheNewHeight)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    tmux("resize-window -t t -y 15");
    // 15 rows: the frame on rows 1 and 13, the shadow on 14; 9 echo rows.
    EXPECT_TRUE(eventually([&] { return screen()[11].find(" 1-9 of 40 ") != std::string::npos; }))
        << screen()[11];
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0].find("╔"), 10u) << rows[0];
    EXPECT_EQ(echo_on_row(3), "E01/139");
    EXPECT_EQ(echo_on_row(11), "E01/131");
    EXPECT_NE(rows[12].find("╚"), std::string::npos) << rows[12];
    EXPECT_NE(rows[13].find("████"), std::string::npos) << rows[13];
    tmux("resize-window -t t -y 25");
    EXPECT_TRUE(eventually([&] { return screen()[21].find(" 1-19 of 40 ") != std::string::npos; }))
        << screen()[21];
    tmux("send-keys -t t q");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("after"), file("before"));
}

// Stopped with Ctrl-Z, resized, resumed: the window takes the new size.
TEST_F(EchoBrowser, ResumedInAnotherSizeTheWindowTakesIt)
{
    if (run_shell("command -v dash").empty())
        GTEST_SKIP() << "dash is not installed";
    ASSERT_TRUE(start_shell()) << "no prompt from dash";
    keys(program("") + "\r");
    ASSERT_TRUE(status_on(22, "1-19 of 40"));
    tmux("send-keys -t t C-z");
    ASSERT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0\n"; })) << "not stopped";
    tmux("resize-window -t t -y 15");
    keys("fg\r");
    // 15 rows: the status on row 12, the bottom frame on 13.
    ASSERT_TRUE(status_on(12, "1-9 of 40"));
    EXPECT_NE(screen()[12].find("╚═══"), std::string::npos) << screen()[12];
    keys("q");
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0\n"; }));
}

// Output from another process lands on the window; Ctrl-L paints it over.
TEST_F(EchoBrowser, CtrlLPaintsTheWholeWindowAgain)
{
    start();
    ASSERT_TRUE(shows_first("E01/139"));
    std::string tty = pane("#{pane_tty}");
    tty.erase(tty.find_last_not_of('\n') + 1);
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << tty;
    const char stray[] = "\x1b[5;15HSTRAY OUTPUT";
    ASSERT_EQ(write(fd, stray, sizeof stray - 1), static_cast<ssize_t>(sizeof stray - 1));
    close(fd);
    ASSERT_TRUE(eventually([&] { return screen()[4].find("STRAY OUTPUT") != std::string::npos; }));
    tmux("send-keys -t t C-l");
    EXPECT_TRUE(eventually([&] {
        return screen()[4] == "          ║!E01/137  C:      3572  1996-10-12      74              ║██";
    })) << screen()[4];
    tmux("send-keys -t t Down");
    EXPECT_TRUE(status_on(22, "2-20 of 40"));
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(screen()[r - 1].find("STRAY"), std::string::npos) << "row " << r;
}

// Three echoes: the window holds three rows, the status says so and names
// no scroll key; with --stale the title names the filter and every row,
// stale, is marked, so that it shows without colour too.
TEST_F(EchoBrowser, WindowAsTallAsItsRowsWithTheFilterInTheTitleAndStaleRowsMarked)
{
    fs::remove_all(scratch + "/c/MAILIN");
    fs::create_directories(scratch + "/c/MAILIN");
    // 6, 16 and 46 days old.
    for (const char* name : {"F3640100.E01", "F3630101.E01", "F3600102.E01"})
        write_file(scratch + "/c/MAILIN/" + name, "");
    start(25, "--stale 30", 80, "NO_COLOR=1");
    ASSERT_TRUE(status_on(4, "1-1 of 1"));
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], "          ╔═════════ Echo ages, stalest first, --stale 30 ═════════╗");
    EXPECT_EQ(rows[2], "          ║!E01/102  C:      3600  1996-11-09      46              ║██");
    EXPECT_EQ(rows[3], "          ║ 1-1 of 1   q quits                                     ║██");
    EXPECT_EQ(rows[4], "          ╚════════════════════════════════════════════════════════╝██");
    EXPECT_EQ(rows[5], "                 █████████████████████████████████████████████████████");
    for (int r = 7; r <= 25; ++r)
        EXPECT_EQ(rows[r - 1], "") << "row " << r;
    tmux("send-keys -t t q");
    ASSERT_TRUE(finished());

    // Without the filter: three rows, the stale ones (over 30 days) marked.
    tmux("kill-server");
    fs::remove(scratch + "/status");
    start();
    ASSERT_TRUE(status_on(6, "1-3 of 3   q quits"));
    rows = screen();
    EXPECT_EQ(rows[0], "          ╔═══════════════ Echo ages, stalest first ═══════════════╗");
    EXPECT_EQ(rows[2].substr(0, 21), "          ║!E01/102") << rows[2];
    EXPECT_EQ(rows[3].substr(0, 21), "          ║ E01/101") << rows[3];
    EXPECT_EQ(rows[4].substr(0, 21), "          ║ E01/100") << rows[4];
    EXPECT_NE(rows[6].find("╚═══"), std::string::npos) << rows[6];
    EXPECT_EQ(rows[8], "");
    tmux("send-keys -t t q");
    ASSERT_TRUE(finished());
}

// Standard input not a terminal: the keys come from the terminal, as less
// takes them; with no terminal to take them from, the table.
TEST_F(EchoBrowser, KeysComeFromTheTerminalWhenStandardInputIsNone)
{
    run_in_pane(program("</dev/null"), 80, 25);
    ASSERT_TRUE(shows_first("E01/139"));
    tmux("send-keys -t t Down");
    EXPECT_TRUE(status_on(22, "2-20 of 40"));
    EXPECT_TRUE(file("status").empty()) << "the window did not wait";
    tmux("send-keys -t t q");
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");

    tmux("kill-server");
    fs::remove(scratch + "/status");
    run_in_pane("setsid " + program("--stale 75 </dev/null"), 80, 25);
    ASSERT_TRUE(finished());
    EXPECT_EQ(file("status"), "0\n");
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[1], "ECHO     DRIVE    DAY  DATE           AGE") << "no table without a terminal";
    EXPECT_EQ(rows[2], "E01/139  C:      3568  1996-10-08      78");
}

// On a terminal too small for the window (below 60 x 8), the table.
TEST_F(EchoBrowser, TerminalTooSmallForTheWindowGetsTheTable)
{
    for (auto [width, height] : {std::pair{59, 25}, std::pair{80, 7}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        if (!socket.empty())
            tmux("kill-server");
        fs::remove(scratch + "/status");
        start(height, "--stale 70", width);
        ASSERT_TRUE(finished());
        EXPECT_EQ(file("status"), "0\n");
        EXPECT_EQ(pane("#{alternate_on}"), "0\n");
        std::vector<std::string> rows = screen();
        EXPECT_EQ(rows[1], "ECHO     DRIVE    DAY  DATE           AGE");
        EXPECT_EQ(rows[2], "E01/139  C:      3568  1996-10-08      78");
    }
}

}  // namespace
