// The options for scripts, run through the real binary: --print [DATE] and
// --date-of DAY print one line, need no GTPATH and draw no screen; their
// numbers are the windows' own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

// The netmail day the result window shows (the row below "Netmail Day"),
// or "" when there is none.
std::string window_day(const std::string& screen)
{
    // The title is located first because other numbers on the screen must not be taken for the
    // day. The row starts after the next line break.
    size_t title = screen.find("Netmail Day");
    if (title == std::string::npos)
        return "";
    size_t row = screen.find('\n', title) + 1;
    size_t end = screen.find('\n', row);
    std::string line = screen.substr(row, end - row);
    // The search for the start accepts a minus sign, the search for the end only digits, so a row
    // holding " -2556 " gives "-2556" without the padding or border around it.
    size_t first = line.find_first_of("-0123456789");
    size_t last = line.find_last_of("0123456789");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// Tests compare `out` as a whole with the expected line, so a screen drawn by mistake fails them.
run_result print_run(std::vector<std::string> args, std::vector<std::string> env = {},
                     std::string clock = "")
{
    // ansi prints the final screen of any run that reached the start-up;
    // GTPATH is not in the environment.
    env.push_back("DAYCOUNT_CONSOLE=ansi");
    return run_daycount({.args = std::move(args), .env = std::move(env), .fake_clock = std::move(clock)});
}

// Unlike print_run this sets GTPATH, so the run goes on to draw its windows; window_day then reads
// the number from `out`.
run_result window_run(std::vector<std::string> args, std::vector<std::string> env, std::string clock)
{
    env.push_back("GTPATH=/tmp");
    return run_daycount({.args = std::move(args), .env = std::move(env), .fake_clock = std::move(clock)});
}

// Both runs get the same zone and clock, and the day must follow the local date. In PST8PDT one
// second past 23:59:59 turns 3646 into 3647; in JST-9 half past midnight on the 25th is already
// 3646, though it is still the 24th in UTC. Dates before 1987 give negative days.
TEST(PrintDay, TodayIsTheWindowsDayInEveryZoneNearMidnight)
{
    struct clock_case {
        const char* tz;
        const char* clock;
        const char* day;
    };
    for (clock_case c : {clock_case{"UTC", "1996-12-25 12:00:00", "3646"},
                         clock_case{"PST8PDT", "1996-12-25 23:59:59", "3646"},
                         clock_case{"PST8PDT", "1996-12-26 00:00:00", "3647"},
                         clock_case{"JST-9", "1996-12-25 00:30:00", "3646"},
                         clock_case{"Europe/Berlin", "1996-07-03 23:59:00", "3471"},
                         clock_case{"UTC", "1986-12-31 12:00:00", "-1"},
                         clock_case{"UTC", "1980-01-02 00:00:00", "-2556"},
                         clock_case{"UTC", "2040-03-01 08:00:00", "19418"}}) {
        std::vector<std::string> env = {std::string("TZ=") + c.tz};
        run_result print = print_run({"--print"}, env, c.clock);
        run_result window = window_run({}, env, c.clock);
        EXPECT_EQ(print.status, 0) << c.tz << " " << c.clock << "\n" << print.err;
        EXPECT_EQ(print.out, std::string(c.day) + "\n") << c.tz << " " << c.clock;
        EXPECT_EQ(print.err, "");
        EXPECT_EQ(window_day(window.out), c.day) << c.tz << " " << c.clock << "\n" << window.out;
    }
}

TEST(PrintDay, AGivenDateIsTheWindowsDay)
{
    struct date_case {
        const char* date;
        const char* day;
    };
    // Two-digit years 87 to 99 belong to the 1900s and 00 to 86 to the 2000s: 1-1-87 is day 0, but
    // 12-31-86 is 31 December 2086, day 36524. With four digits, 12-31-1986 is day -1.
    for (date_case c : {date_case{"12-25-95", "3280"}, date_case{"12-25-1995", "3280"},
                        date_case{"--print=12-25-1995", "3280"}, date_case{"1-1-87", "0"},
                        date_case{"12-31-1986", "-1"}, date_case{"12-31-86", "36524"},
                        date_case{"1-5-00", "4752"}, date_case{"02-29-2000", "4807"},
                        date_case{"01-02-1980", "-2556"}, date_case{"01-01-1980", "-2557"},
                        date_case{"12-31-2099", "41272"}}) {
        std::string date = c.date;
        std::vector<std::string> args = {"--print", date};
        // In the joined form option and date are one argument. Dropping the 8 characters of
        // "--print=" leaves the bare date, which is how the window run below takes it.
        if (date.rfind("--print=", 0) == 0) {
            args = {date};
            date = date.substr(8);
        }
        run_result print = print_run(args, {"TZ=UTC"}, "1996-12-25 12:00:00");
        EXPECT_EQ(print.status, 0) << c.date << "\n" << print.err;
        EXPECT_EQ(print.out, std::string(c.day) + "\n") << c.date;
        EXPECT_EQ(print.err, "") << c.date;
        run_result window = window_run({date}, {"TZ=UTC"}, "1996-12-25 12:00:00");
        EXPECT_EQ(window.status, 0) << date;
        EXPECT_EQ(window_day(window.out), c.day) << date << "\n" << window.out;
    }
}

TEST(PrintDay, AnIsoDateIsTheDayOfThatDate)
{
    struct date_case {
        const char* date;
        const char* day;
    };
    // The numbers are the ones expected for the same dates written month first, so both spellings
    // must lead to the same day.
    for (date_case c : {date_case{"1995-12-25", "3280"}, date_case{"1987-01-01", "0"},
                        date_case{"1980-01-01", "-2557"}, date_case{"2000-02-29", "4807"},
                        date_case{"2099-12-31", "41272"}}) {
        run_result r = print_run({"--print", c.date}, {"TZ=UTC"}, "1996-12-25 12:00:00");
        EXPECT_EQ(r.status, 0) << c.date << "\n" << r.err;
        EXPECT_EQ(r.out, std::string(c.day) + "\n") << c.date;
        EXPECT_EQ(r.err, "") << c.date;
    }
}

// One message for each way a date is refused: text that is no date, a date
// outside the years the clock takes, a well-formed date that does not exist.
TEST(PrintDay, ARefusedDateIsAMessageAndStatusTwo)
{
    // Ends the message for text that has none of the accepted forms; the other two kinds of
    // refusal name their own reason.
    const std::string not_a_date = " (expected MM-DD-YY, MM-DD-YYYY or YYYY-MM-DD)";
    struct refusal {
        const char* date;
        std::string message;
    };
    // The cases also fix the order of the checks: form, then year, then whether the day exists. So
    // 2100-02-30 is out of range rather than no such day, and 12-25-199 fails on its form before
    // its year matters. "-V" after --print is taken as the date, not as an option. The text is
    // repeated in shell quoting, which makes a control character such as the tab visible.
    for (const refusal& c : {
             refusal{"12/25/95", "'12/25/95'" + not_a_date},
             refusal{"12-25", "'12-25'" + not_a_date},
             refusal{"12-25-199", "'12-25-199'" + not_a_date},
             refusal{"12-25-19955", "'12-25-19955'" + not_a_date},
             refusal{"-V", "'-V'" + not_a_date},
             refusal{"a\tb", "'a'$'\\t''b'" + not_a_date},  // the tab quoted as $'\t'
             // YYYY-MM-DD has exactly four, two and two digits, and no more.
             refusal{"1995-1-5", "'1995-1-5'" + not_a_date},
             refusal{"1995-12-25x", "'1995-12-25x'" + not_a_date},
             refusal{"1995-12-25 Monday", "'1995-12-25 Monday'" + not_a_date},
             refusal{"+995-12-25", "'+995-12-25'" + not_a_date},
             refusal{"1-1-2100", "'1-1-2100': out of range (1980-2099)"},
             refusal{"12-31-1979", "'12-31-1979': out of range (1980-2099)"},
             refusal{"2100-01-01", "'2100-01-01': out of range (1980-2099)"},
             refusal{"1979-12-31", "'1979-12-31': out of range (1980-2099)"},
             refusal{"0000-01-01", "'0000-01-01': out of range (1980-2099)"},
             refusal{"02-30-96", "'02-30-96': no such day"},
             refusal{"02-29-1997", "'02-29-1997': no such day"},
             refusal{"13-01-96", "'13-01-96': no such day"},
             refusal{"95-12-25", "'95-12-25': no such day"},  // month 95: no YY-MM-DD
             refusal{"00-10-96", "'00-10-96': no such day"},
             refusal{"1996-02-30", "'1996-02-30': no such day"},
             refusal{"2100-02-30", "'2100-02-30': out of range (1980-2099)"},
             refusal{"1996-13-01", "'1996-13-01': no such day"},
             refusal{"1996-04-31", "'1996-04-31': no such day"},
             refusal{"1996-01-00", "'1996-01-00': no such day"},
         }) {
        // A valid clock is set, so a run that fell back to today's date would print a number and
        // fail the checks below.
        run_result r = print_run({"--print", c.date}, {"TZ=UTC"}, "1996-12-25 12:00:00");
        EXPECT_EQ(r.status, 2) << c.date;
        EXPECT_EQ(r.out, "") << c.date;
        EXPECT_EQ(r.err, "daycount: invalid date " + c.message + "\n");
    }
}

TEST(PrintDay, AClockOnFirstOfJanuary1980PrintsNoDay)
{
    // The first and the last hour of the day are both refused, so the time of day does not matter.
    // The status is 1, not the 2 of a refused date, because nothing is wrong with the arguments.
    // The date itself is valid when given: 01-01-1980 is day -2557.
    for (const char* clock : {"1980-01-01 00:00:00", "1980-01-01 23:59:00"}) {
        run_result r = print_run({"--print"}, {"TZ=UTC"}, clock);
        EXPECT_EQ(r.status, 1) << clock;
        EXPECT_EQ(r.out, "") << clock;
        EXPECT_EQ(r.err,
                  "daycount: the clock stands on 1 January 1980, so it was never set: set the "
                  "date and time\n")
            << clock;
    }
    // A date given does not read the clock's date.
    run_result given = print_run({"--print", "12-25-95"}, {"TZ=UTC"}, "1980-01-01 10:00:00");
    EXPECT_EQ(given.status, 0);
    EXPECT_EQ(given.out, "3280\n");
}

TEST(DateOf, PrintsTheDateAndWeekdayOfADay)
{
    struct day_case {
        const char* day;
        const char* date;
    };
    // A leading plus sign and leading zeros are accepted, so "007" is day 7, 8 January 1987. The
    // lowest and highest days are the first and last dates the program takes, 1 January 1980 and
    // 31 December 2099.
    for (day_case c : {day_case{"0", "1987-01-01 Thursday"}, day_case{"3280", "1995-12-25 Monday"},
                       day_case{"3646", "1996-12-25 Wednesday"}, day_case{"-1", "1986-12-31 Wednesday"},
                       day_case{"-2556", "1980-01-02 Wednesday"},
                       day_case{"-2557", "1980-01-01 Tuesday"},
                       day_case{"41272", "2099-12-31 Thursday"}, day_case{"+4807", "2000-02-29 Tuesday"},
                       day_case{"007", "1987-01-08 Thursday"}}) {
        // Both spellings must agree. In the separate one a negative day such as "-1" has to be
        // read as the option's value, not as another option.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--date-of", c.day},
              std::vector<std::string>{std::string("--date-of=") + c.day}}) {
            run_result r = print_run(args);
            EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
            EXPECT_EQ(r.out, std::string(c.date) + "\n") << args[0];
            EXPECT_EQ(r.err, "") << args[0];
        }
    }
}

TEST(DateOf, RefusesOutsideTheDateRangeAndWhatIsNoNumber)
{
    struct refusal {
        const char* day;
        const char* message;
    };
    // The first two cases lie one day beyond each end of the range. The twenty nines do not fit in
    // 64 bits and must still be reported as out of range, not as something that is no number. A
    // leading blank or trailing characters make the whole text invalid, with no partial reading.
    // The escape character appears as $'\033', so the message cannot send a control sequence to
    // the terminal.
    for (refusal c : {refusal{"-2558", "netmail day '-2558' is out of range (-2557 to 41272)"},
                      refusal{"41273", "netmail day '41273' is out of range (-2557 to 41272)"},
                      refusal{"99999999999999999999",
                              "netmail day '99999999999999999999' is out of range (-2557 to 41272)"},
                      refusal{"x", "invalid netmail day 'x' (expected a whole number)"},
                      refusal{"", "invalid netmail day '' (expected a whole number)"},
                      refusal{"3.5", "invalid netmail day '3.5' (expected a whole number)"},
                      refusal{"5x", "invalid netmail day '5x' (expected a whole number)"},
                      refusal{" 5", "invalid netmail day ' 5' (expected a whole number)"},
                      refusal{"-", "invalid netmail day '-' (expected a whole number)"},
                      refusal{"\x1b[2J", "invalid netmail day ''$'\\033''[2J' (expected a whole number)"}}) {
        run_result r = print_run({"--date-of", c.day});
        EXPECT_EQ(r.status, 2) << c.day;
        EXPECT_EQ(r.out, "") << c.day;
        EXPECT_EQ(r.err, std::string("daycount: ") + c.message + "\n") << c.day;
    }
}

// --date-of reads back what --print gives, over the whole range.
TEST(DateOf, RoundTripOfPrint)
{
    // Indexed from Sunday = 0, so day 0, a Thursday, is index 4.
    static const char* names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
    struct ymd {
        int year, month, day;
    };
    // Dates where a calculation is likely to break: the ends of the range, leap days, the days
    // around day 0, the turn of the century, the limit of a signed 32-bit time in January 2038,
    // and the end of the two-digit years in 2086.
    std::vector<ymd> sample = {{1980, 1, 1}, {1980, 2, 29}, {1986, 12, 31}, {1987, 1, 1},
                               {1999, 12, 31}, {2000, 1, 1}, {2000, 2, 29}, {2038, 1, 19},
                               {2038, 1, 20}, {2086, 12, 31}, {2087, 1, 1}, {2099, 12, 31}};
    // Spreads further dates over the range. Months run from 1 to 12 and days stop at 28, so each
    // one exists in any year; 1981 gives 22 February.
    for (int year = 1981; year <= 2098; year += 9)
        sample.push_back({year, 1 + year % 12, 1 + year % 28});
    for (ymd d : sample) {
        char date[16], iso[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", d.month, d.day, d.year);
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", d.year, d.month, d.day);
        // The year is passed with four digits, since two could not tell 1986 from 2086.
        run_result print = print_run({"--print", date});
        ASSERT_EQ(print.status, 0) << date << "\n" << print.err;
        // Removes the line break that ends the output. The ASSERT above stops the test first if
        // the run failed, when there may be no line to cut.
        std::string day = print.out.substr(0, print.out.size() - 1);
        run_result back = print_run({"--date-of", day});
        ASSERT_EQ(back.status, 0) << date << " day " << day << "\n" << back.err;
        // The weekday too: 1 January 1987, day 0, was a Thursday.
        int weekday = ((std::stoi(day) + 4) % 7 + 7) % 7;
        // In C++ the remainder of a negative number is negative or zero, hence the added 7 in the
        // index: day -2557 gives -2553 % 7 = -5, then 2, a Tuesday.
        EXPECT_EQ(back.out, std::string(iso) + " " + names[weekday] + "\n") << date << " day " << day;
    }
}

// As a script writes it: --print reads the date --date-of wrote.
TEST(DateOf, PrintReadsBackItsDateInAPipe)
{
    // Includes both ends of the range and negative days, which have to pass through the shell as
    // plain arguments.
    const std::string days = "-2557 -1 0 3280 3600 4807 14603 18644 41272";
    // In the script "$0" is the program itself. `cut` keeps the date and drops the weekday, and
    // the command substitution removes the line break, so --print gets just YYYY-MM-DD. `|| exit`
    // ends the loop with the status of the --print that failed; otherwise a later success would
    // hide it.
    run_result r = run_daycount(
        {.wrapper = {"sh", "-c",
                     "for day in " + days +
                         "; do \"$0\" --print \"$(\"$0\" --date-of $day | cut -d' ' -f1)\" || exit; done"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-2557\n-1\n0\n3280\n3600\n4807\n14603\n18644\n41272\n");
    EXPECT_EQ(r.err, "");
}

TEST(PrintDay, AFailedWriteIsAMessageAndStatusOne)
{
    // /dev/full can be opened, but each write to it fails for lack of space. Where the device does
    // not exist the test is skipped.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--print"}, std::vector<std::string>{"--date-of", "3280"}}) {
        // `exec` replaces the shell with the program, so the status is the program's own. It is 1
        // here, while a run that loses its screen text ends with 3. No clock is set, as the day
        // that --print would write does not matter.
        run_result r = run_daycount(
            {.args = args, .wrapper = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"}});
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "daycount: write error: No space left on device\n") << args[0];
    }
}

}  // namespace
