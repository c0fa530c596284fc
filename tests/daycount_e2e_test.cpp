// The built program run as a user runs it, through the text screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/result_window.h"
#include "support/run_binary.h"

namespace {

// Runs the built program and compares the whole of its standard output, so a stray character
// anywhere on the screen fails. GTPATH is given because a windowed run without it ends with status
// 1.
TEST(DayCountProgram, DateArgumentDrawsTheResultWindow)
{
    run_result r = run_daycount({.args = {"12-25-95"}, .env = {"GTPATH=/tmp"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, christmas_1995_text_screen());
    EXPECT_EQ(r.err, "");
}

// Expects the very screen of the two-digit form, so 95 and 1995 must lead to the same date,
// weekday and day number.
TEST(DayCountProgram, FourDigitYearIsThatYear)
{
    run_result r = run_daycount({.args = {"12-25-1995"}, .env = {"GTPATH=/tmp"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, christmas_1995_text_screen());
    EXPECT_EQ(r.err, "");
}

TEST(DayCountProgram, MissingOrEmptyGtpathEndsWithStatusOneAndSaysWhy)
{
    // An unset variable and one set to nothing must end alike. The first element spells out its
    // type so that the list's type can be deduced; the second is built from that.
    for (std::vector<std::string> env : {std::vector<std::string>{}, {"GTPATH="}}) {
        run_result r = run_daycount({.args = {"12-25-95"}, .env = env});
        EXPECT_EQ(r.status, 1);
        // The screen and standard error each carry their own wording, and neither may appear in
        // the other stream.
        EXPECT_EQ(r.out, "\nGTPATH Environment Variable Not Set\n");
        EXPECT_EQ(r.err, "daycount: GTPATH is not set or is empty: it must name the host directory\n");
    }
}

// Each failure of a windowed run: its one line on standard error, its
// status, and the console screen as before.
struct failure_case {
    std::vector<std::string> args;
    // Fed to standard input, one line for each part of the date. Empty for the cases that ask for
    // nothing.
    std::string input;
    int status;
    const char* shown;  // on the screen
    // Without the leading "daycount: " and the closing newline, which the test adds.
    const char* message;
};

class DayCountFailures : public ::testing::TestWithParam<failure_case> {};

TEST_P(DayCountFailures, SayWhyOnStandardError)
{
    const failure_case& c = GetParam();
    // A fresh directory for each case, so that finding it empty at the end shows that the refused
    // run wrote no batch file.
    std::string host = make_scratch_dir();
    run_result r = run_daycount({.args = c.args,
                                 .env = {"GTPATH=" + host, "TZ=UTC"},
                                 .input = c.input,
                                 .fake_clock = "1996-12-25 12:00:00"});
    // The screen is only searched for one fragment, but standard error must match in full, so a
    // second line there fails the case.
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    EXPECT_EQ(r.err, std::string("daycount: ") + c.message + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(host));
    remove_tree(host);
}

// Each case gives arguments, input, status, screen text and message, and each ends with status 2.
// With /I the input "12, 25" stops before the year and is reported as ended input, while "2, 30,
// 96" is complete and is put together as 02-30-96 before it is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, DayCountFailures,
    ::testing::Values(
        // A refused date still shows the clock's own date.
        failure_case{{"02-30-96"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '02-30-96': no such day"},
        failure_case{{"02-29-1997"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '02-29-1997': no such day"},
        failure_case{{"12/25/95"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '12/25/95' (expected MM-DD-YY or MM-DD-YYYY)"},
        failure_case{{"12-25-199"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '12-25-199' (expected MM-DD-YY or MM-DD-YYYY)"},
        failure_case{{"1-1-2100"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '1-1-2100': out of range (1980-2099)"},
        // The window's argument keeps the DOS forms; the message points to
        // the option that reads this one.
        failure_case{{"1995-12-25"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '1995-12-25' (expected MM-DD-YY or MM-DD-YYYY; YYYY-MM-DD is for --print)"},
        failure_case{{"2100-01-01"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '2100-01-01' (expected MM-DD-YY or MM-DD-YYYY; YYYY-MM-DD is for --print)"},
        // As the user wrote it, not upper-cased.
        failure_case{{"today"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date 'today' (expected MM-DD-YY or MM-DD-YYYY)"},
        failure_case{{"-V"}, "", 2, "Wednesday  12-25-1996",
                     "invalid date '-V' (expected MM-DD-YY or MM-DD-YYYY)"},
        failure_case{{"/se:a|b"}, "", 2, "The /SE: Name May Hold Only",
                     "invalid /SE: name 'a|b' (letters, digits and $_#@-.!~ only, at most 29)"},
        failure_case{{"/SE:\x1b]0;x\x07"}, "", 2, "The /SE: Name May Hold Only",
                     "invalid /SE: name ''$'\\033'']0;x'$'\\a' (letters, digits and $_#@-.!~ only, at "
                     "most 29)"},
        failure_case{{"/I"}, "12\n25\n", 2, "Date entry ended before a date was typed",
                     "standard input ended before a date was typed"},
        failure_case{{"/I"}, "2\n30\n96\n", 2, "Wednesday  12-25-1996",
                     "invalid date '02-30-96': no such day"}));

// The shell receives the program as $0 and its arguments as $@, then joins standard error to
// standard output. Screen text still held in a buffer when the message is written would come out
// after it and fail the test.
TEST(DayCountProgram, MessageComesAfterTheFinalScreen)
{
    // Both streams into one pipe: the line follows the screen.
    run_result r = run_daycount({.args = {"02-30-96"},
                                 .env = {"GTPATH=/tmp"},
                                 .wrapper = {"sh", "-c", "exec \"$0\" \"$@\" 2>&1"}});
    EXPECT_EQ(r.status, 2);
    const std::string message = "daycount: invalid date '02-30-96': no such day\n";
    // The sizes are unsigned: with output shorter than the message the subtraction below would
    // wrap round and substr would throw.
    ASSERT_GT(r.out.size(), message.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message) << r.out;
    EXPECT_NE(r.out.find("Netmail Day"), std::string::npos);
}

// 1 January 1980 given as a date is a date like any other: the clock
// warning is for a clock that was never set.
TEST(DayCountProgram, FirstOfJanuary1980GivenIsNoClockWarning)
{
    run_result r = run_daycount({.args = {"01-01-1980"}, .env = {"GTPATH=/tmp", "TZ=UTC"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Tuesday   1-01-1980"), std::string::npos) << r.out;
    // The seven years from 1980 to 1986 have 7 * 365 days and two leap days, 2557 in all, before
    // day 0 on 1 January 1987. The spaces around the number keep it from matching inside a longer
    // one.
    EXPECT_NE(r.out.find(" -2557 "), std::string::npos) << r.out;
}

// The time is a minute before midnight, so the whole first day counts and not just its first
// moment. The warning takes the place of the result window, yet the status stays 0.
TEST(DayCountProgram, ClockOnFirstOfJanuary1980WarnsAndEndsWithZero)
{
    run_result r =
        run_daycount({.env = {"GTPATH=/tmp", "TZ=UTC"}, .fake_clock = "1980-01-01 23:59:00"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("║   Your Computer's Date Is    ║██"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Netmail Day"), std::string::npos);
}

// A refused date does not stop the window: it falls back to the clock's date and its day, 3646.
// Only the status and the line on standard error tell a script that its argument was not used.
TEST(DayCountProgram, RefusedDateShowsTheClockAndEndsWithTwo)
{
    run_result r = run_daycount(
        {.args = {"02-30-96"}, .env = {"GTPATH=/tmp", "TZ=UTC"}, .fake_clock = "1996-12-25 12:00:00"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("Wednesday  12-25-1996"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3646 "), std::string::npos);
}

// The host's own zone decides the local date, west and east of UTC, just
// before and just after local midnight.
TEST(DayCountProgram, LocalDateNearMidnightInEveryZone)
{
    // The clock is the local time in tz, and the day is the one expected for that local date. At
    // 23:59:59 on 25 December in PST8PDT it is already the 26th in UTC, so a UTC date would give
    // 3647 in place of 3646. At 00:30 in JST-9 it is still the 24th in UTC, which would give 3645.
    struct zone_case {
        const char* tz;
        const char* clock;
        const char* date_line;
        const char* day;
    };
    for (zone_case c : {
             zone_case{"PST8PDT", "1996-12-25 23:59:59", "Wednesday  12-25-1996", " 3646 "},
             zone_case{"PST8PDT", "1996-12-26 00:00:00", "Thursday  12-26-1996", " 3647 "},
             zone_case{"CET-1CEST", "1996-07-04 00:00:01", "Thursday   7-04-1996", " 3472 "},
             zone_case{"JST-9", "1996-12-25 00:30:00", "Wednesday  12-25-1996", " 3646 "},
             zone_case{"JST-9", "1996-12-24 23:59:59", "Tuesday  12-24-1996", " 3645 "},
             zone_case{"Europe/Berlin", "1996-07-04 00:10:00", "Thursday   7-04-1996", " 3472 "},
             zone_case{"Europe/Berlin", "1996-07-03 23:59:00", "Wednesday   7-03-1996", " 3471 "},
             zone_case{"", "1996-12-25 00:00:00", "Wednesday  12-25-1996", " 3646 "},
         }) {
        std::vector<std::string> env = {"GTPATH=/tmp"};
        // With an empty tz no TZ is added to the environment, which is a case of its own and not
        // the same as passing "TZ=".
        if (*c.tz)
            env.push_back(std::string("TZ=") + c.tz);
        run_result r = run_daycount({.env = env, .fake_clock = c.clock});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.date_line), std::string::npos) << c.tz << " " << c.clock << "\n"
                                                              << r.out;
        EXPECT_NE(r.out.find(c.day), std::string::npos) << c.tz << " " << c.clock;
    }
}

// The date lies past January 2038, where signed 32-bit seconds end. The 53 years up to 2040 have
// 19358 days with 13 leap days, and January and February 2040 add 60, which gives 19418.
TEST(DayCountProgram, AfterTheYear2038)
{
    run_result r = run_daycount({.args = {"03-01-40"}, .env = {"GTPATH=/tmp"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Thursday   3-01-2040"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 19418 "), std::string::npos);
}

// Every mode of the program under memcheck: no invalid access, no leak.
TEST(DayCountProgram, EveryModeRunsCleanUnderValgrind)
{
#ifdef DAYCOUNT_SANITIZED
    GTEST_SKIP() << "a sanitized binary does not run under valgrind";
#endif
    // The shell returns a non-zero status when the command is not found, so a host without the
    // tool skips the test and does not fail it.
    if (system("valgrind --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    std::string scratch = make_scratch_dir();
    std::string drive = scratch + "/d";
    std::filesystem::create_directories(drive + "/mailin");
    // The drive holds this one file, for the cases with E01/123. Nothing is there for E02/999:
    // --age then ends with 4, while the windowed form still ends with 0.
    write_file(drive + "/mailin/f3600123.e01", "");
    struct mode_case {
        std::vector<std::string> args;
        std::string input;
        std::string clock;
        // The windowed runs need GTPATH and end with 1 without it. The cases with -- options leave
        // it out and must reach their own status all the same.
        bool with_gtpath;
        int status;
    };
    for (const mode_case& c : {
             mode_case{{"12-25-95"}, "", "", true, 0},
             mode_case{{}, "", "1996-12-25 12:00:00", true, 0},
             mode_case{{"/SE:TODAY"}, "", "", true, 0},
             mode_case{{"/I"}, "13\n12\n32\n25\n95\n", "", true, 0},
             mode_case{{"/I"}, "12\n", "", true, 2},
             mode_case{{"E01/123"}, "", "1996-12-25 12:00:00", true, 0},
             mode_case{{"E02/999"}, "", "", true, 0},
             mode_case{{"02-30-96"}, "", "", true, 2},
             mode_case{{"/SE:A|B"}, "", "", true, 2},
             mode_case{{}, "", "1980-01-01 10:00:00", true, 0},
             mode_case{{}, "", "", false, 1},
             mode_case{{"--print"}, "", "", false, 0},
             mode_case{{"--print", "12-25-1995"}, "", "", false, 0},
             mode_case{{"--date-of", "3280"}, "", "", false, 0},
             mode_case{{"--date-of", "x"}, "", "", false, 2},
             mode_case{{"--bogus"}, "", "", false, 2},
             mode_case{{"--age", "E01/123", "--verbose"}, "", "1996-12-25 12:00:00", false, 0},
             mode_case{{"--age", "E02/999"}, "", "", false, 4},
             mode_case{{"--echoes"}, "", "1996-12-25 12:00:00", false, 0},
             mode_case{{"--echoes", "--stale", "99999"}, "", "", false, 4},
         }) {
        std::vector<std::string> env = {"DAYCOUNT_DRIVE_D=" + drive, "TZ=UTC"};
        if (c.with_gtpath)
            env.push_back("GTPATH=" + scratch);
        // The exit code 99 is none of the statuses expected above, so a memory error shows as a
        // wrong status. Definite and indirect leaks count as errors; blocks still reachable at
        // exit do not.
        run_result r = run_daycount({.args = c.args,
                                     .env = env,
                                     .input = c.input,
                                     .fake_clock = c.clock,
                                     .wrapper = {"valgrind", "-q", "--error-exitcode=99",
                                                 "--leak-check=full",
                                                 "--errors-for-leak-kinds=definite,indirect"}});
        std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << name << "\n" << r.err;
        // The program's own messages may be on standard error too, so it cannot be required to be
        // empty. Reports of the tool start with "==" and the process number, and -q keeps it
        // silent when it has none.
        EXPECT_EQ(r.err.find("=="), std::string::npos) << name << "\n" << r.err;
    }
    remove_tree(scratch);
}

}  // namespace
