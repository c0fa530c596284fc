// The utility's spine in-process: start-up, the dispatch, the netmail day of
// the clock's date, the clock check and the result window.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"
#include "support/app_fixture.h"
#include "support/result_window.h"
#include "support/run_binary.h"
#include "support/screen_text.h"

// renameat on its way to the C library: the file services put a finished
// file in its place with it, so a test can look at the screen just then.
namespace {
// Empty except while a test has set it, and called with the target name before the rename takes
// place. It stays set across tests, so whoever sets it must clear it again.
std::function<void(const char*)> on_rename;
}  // namespace

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to)
{
    // RTLD_NEXT finds the next definition after this one, that of the C library. Calling renameat
    // by name here would enter this function again without end. The pointer is looked up once, at
    // the first call.
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(dlsym(RTLD_NEXT, "renameat"));
    // Calling an empty std::function throws, so renames outside the one test that watches them go
    // straight through.
    if (on_rename)
        on_rename(to);
    return real(from_directory, from, to_directory, to);
}

namespace {

class DayCount : public app_fixture {};

TEST_F(DayCount, ResultWindowFor25December1995)
{
    EXPECT_EQ(run({"12-25-95"}), 0);
    EXPECT_EQ(rows(25, 5, 58, 12), christmas_1995_window);
    // Two hex digits for each cell, background first: 1F is bright white on blue and 1E yellow on
    // blue. The window is 32 cells wide and 7 rows high. Its shadow, 08, lies two columns to the
    // right and one row down, so the top right and bottom left corners keep the plain 07.
    EXPECT_EQ(attrs(25, 5, 58, 12),
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0707\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1E1E1E1E1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1B1B1B1B1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1C1C1C1B1B1B1B1F1F0808\n"
              "07070708080808080808080808080808080808080808080808080808080808080808");
    // Only the window is drawn; the console ends whole with the cursor on row 22.
    EXPECT_EQ(row_text(4), "");
    EXPECT_EQ(row_text(13), "");
    console_info info;
    con_info(info);
    // The coordinates count from 1. A window still set to the box would confine whatever is
    // printed after the run.
    EXPECT_EQ(info.win_left, 1);
    EXPECT_EQ(info.win_top, 1);
    EXPECT_EQ(info.win_right, 80);
    EXPECT_EQ(info.win_bottom, 25);
    EXPECT_EQ(info.cur_x, 1);
    EXPECT_EQ(info.cur_y, 22);
    EXPECT_EQ(dc_console.shape, dc_cursor_shape::normal);
}

// An accepted date shows itself with status 0. A refused one shows the clock's date and day with
// status 2, so the status alone tells a refused argument from one that names today.
struct date_case {
    const char* argument;
    const char* date_line;  // row 7, trimmed
    const char* day_line;   // row 10, trimmed
    int status;
};

// app_fixture already brings in the test base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class DayCountDates : public app_fixture, public ::testing::WithParamInterface<date_case> {};

// Columns 26 to 55 are the inside of the box, without its frame and shadow. A blank row has no
// first character to cut from and gives an empty string.
std::string trimmed_window_row(int row)
{
    std::string text = rows(26, row, 55, row);
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The cases fix how a two-digit year is read: 87 to 99 belong to the 1900s and 00 to 86 to the
// 2000s. So 1-1-87 is day 0, and 12-31-86 is the last day of 2086, day 36524, at the far end of a
// span of 36525 days.
TEST_P(DayCountDates, ShowsTheDateAndItsDay)
{
    const date_case& c = GetParam();
    EXPECT_EQ(run({c.argument}), c.status);
    EXPECT_EQ(trimmed_window_row(7), c.date_line);
    EXPECT_EQ(trimmed_window_row(10), c.day_line);
}

// The clock stands on Wednesday 25 December 1996, day 3646.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DayCountDates,
    ::testing::Values(date_case{"12-25-95", "Monday  12-25-1995", "3280", 0},
                      date_case{"1-5-00", "Wednesday   1-05-2000", "4752", 0},
                      // Exactly four year digits are the year itself.
                      date_case{"12-25-1995", "Monday  12-25-1995", "3280", 0},
                      date_case{"12-25-2019x", "Wednesday  12-25-2019", "12046", 0},
                      date_case{"1-1-1980", "Tuesday   1-01-1980", "-2557", 0},
                      date_case{"12-31-2099", "Thursday  12-31-2099", "41272", 0},
                      date_case{"12-31-1979", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"1-1-2100", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"12-25-0095", "Wednesday  12-25-1996", "3646", 2},
                      // Year digits that run on past two without being four.
                      date_case{"12-25-199", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"12-25-19955", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"12-25-+199", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"1-1-87", "Thursday   1-01-1987", "0", 0},
                      date_case{"12-31-86", "Tuesday  12-31-2086", "36524", 0},
                      date_case{"1-5-97", "Sunday   1-05-1997", "3657", 0},
                      date_case{"02-29-96", "Thursday   2-29-1996", "3346", 0},
                      date_case{"02-30-96", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"02-29-97", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"13-01-96", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"12-25", "Wednesday  12-25-1996", "3646", 2},
                      // YYYY-MM-DD is for the options for scripts only.
                      date_case{"1995-12-25", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"E", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"E12", "Wednesday  12-25-1996", "3646", 2},
                      date_case{"/?x", "Wednesday  12-25-1996", "3646", 2}));

TEST_F(DayCount, NoArgumentShowsTodayFromTheClock)
{
    struct clock_case {
        int year, month, day;
        const char* day_line;
    };
    for (clock_case c : {clock_case{1987, 1, 1, "0"}, clock_case{1996, 12, 25, "3646"},
                         clock_case{1986, 12, 31, "-1"}, clock_case{1980, 1, 2, "-2556"},
                         clock_case{2099, 12, 31, "41272"}}) {
        // Each clock starts from a fresh fixture. The framework also calls SetUp before the body
        // and TearDown after it, so both must bear being called again within one test.
        SetUp();
        set_clock(c.year, c.month, c.day);
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(trimmed_window_row(10), c.day_line) << c.year << "-" << c.month << "-" << c.day;
        TearDown();
    }
}

// Every date the argument can name, checked against a calendar walked one
// day at a time from Thursday 1 January 1987.
TEST_F(DayCount, EveryTwoDigitYearDateGivesItsWeekdayAndDay)
{
    static const char* names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Index 4 is Thursday in the table above, the weekday of day 0.
    int day_number = 0, weekday = 4;
    // These hundred years are the ones two digits can name, from 87 for 1987 to 86 for 2086.
    for (int year = 1987; year <= 2086; ++year) {
        bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        for (int month = 1; month <= 12; ++month) {
            // The comparison adds 1 for February of a leap year and 0 otherwise. 2000 is a leap
            // year by the rule of 400.
            int length = lengths[month - 1] + (month == 2 && leap);
            // The day number and weekday advance with each day and are not reset by the outer
            // loops, so they run on across the ends of months and years.
            for (int day = 1; day <= length; ++day, ++day_number, weekday = (weekday + 1) % 7) {
                // Only the console and the day record are reset between runs. The clock needs no
                // change, as each run is given its date.
                console_reset();
                day_state_reset();
                char argument[32], date_line[48], day_line[16];
                // The remainder makes 2000 into "00". On the screen the month is padded with a
                // space and not with a zero, hence the different format below.
                std::snprintf(argument, sizeof argument, "%02d-%02d-%02d", month, day, year % 100);
                std::snprintf(date_line, sizeof date_line, "%s  %2d-%02d-%d", names[weekday],
                              month, day, year);
                std::snprintf(day_line, sizeof day_line, "%d", day_number);
                // ASSERT ends the test at the first wrong date; otherwise one slip in the calendar
                // could print thousands of failures.
                ASSERT_EQ(run({argument}), 0) << argument;
                ASSERT_EQ(trimmed_window_row(7), date_line) << argument;
                ASSERT_EQ(trimmed_window_row(10), day_line) << argument;
            }
        }
    }
}

// The run is given a date in 1995, and afterwards the date service must again give the clock's day
// in 1996. A date left behind would count as today for the next run in the same process.
TEST_F(DayCount, DateIsPutBackAtExit)
{
    EXPECT_EQ(run({"12-25-95"}), 0);
    sys_date date;
    sys_get_date(date);
    EXPECT_EQ(date.year, 1996);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 25);
}

TEST_F(DayCount, ClockOnFirstOfJanuary1980IsRefused)
{
    // The first and the last minute of the day: the date alone decides, whatever the time.
    for (int minutes : {0, 23 * 60 + 59}) {
        SetUp();
        set_clock(1980, 1, 1, minutes / 60, minutes % 60);
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(rows(25, 5, 58, 12), clock_warning_window);
        // The screen array counts from 0 while rows and row_text count from 1, so this is row 7,
        // column 31. The cell checked next is the top left corner of the box at row 5, column 25.
        EXPECT_EQ(dc_console.screen[6][30].attr, 0x4E);
        EXPECT_EQ(dc_console.screen[4][24].attr, 0x4F);
        // The order matters: each tone sounds through the delay after it, and without the final
        // off the second one would go on.
        std::vector<dc_speaker_event> tones = {{dc_speaker_event::tone, 150},
                                            {dc_speaker_event::delay, 150},
                                            {dc_speaker_event::tone, 300},
                                            {dc_speaker_event::delay, 150},
                                            {dc_speaker_event::off, 0}};
        EXPECT_EQ(std::vector<dc_speaker_event>(dc_console.speaker.begin(), dc_console.speaker.end()),
                  tones);
        EXPECT_EQ(dc_console.speaker.size(), tones.size());
        console_info info;
        con_info(info);
        // The warning leaves the cursor near the bottom right corner, unlike the result window,
        // which leaves it at column 1 of row 22.
        EXPECT_EQ(info.cur_x, 79);
        EXPECT_EQ(info.cur_y, 24);
        EXPECT_EQ(dc_console.shape, dc_cursor_shape::normal);
        TearDown();
    }
}

TEST_F(DayCount, ClockWarningComesBeforeTheBatchFile)
{
    set_clock(1980, 1, 1, 23, 59);
    EXPECT_EQ(run({"/SE"}), 0);
    EXPECT_NE(row_text(7).find("Your Computer's Date Is"), std::string::npos);
    // /SE alone asks for a batch file, but the warning ends the run first. An empty directory also
    // shows that no temporary file was begun.
    EXPECT_FALSE(std::filesystem::exists(scratch + "/SETQUORB.BAT"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

// The batch file is written once the result window is on the screen: with a
// pipe as SETQUORB.BAT, the run waits in its open until the reader comes,
// and the reader then finds the window already there.
TEST_F(DayCount, BatchFileIsWrittenAfterTheResultWindowIsShown)
{
    std::string window_when_written;
    // The hook refers to a local variable, so it must be cleared before the test ends. It records
    // the screen at the moment the finished file is about to take its final name.
    on_rename = [&](const char* name) {
        // The target arrives as a bare name because the directory is passed as a descriptor;
        // renames to other names are ignored.
        if (std::string(name) == "SETQUORB.BAT")
            window_when_written = rows(34, 6, 46, 6) + "|" + rows(35, 9, 45, 9);
    };
    int status = run({"/SE"});
    on_rename = nullptr;
    EXPECT_EQ(status, 0);
    // The spelling is that of the screen. If no rename to this name happened, the string would
    // still be empty and the comparison would fail.
    EXPECT_EQ(window_when_written, "Calender Date|Netmail Day");
    // /SE without a name uses NMAIL$ as the variable.
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
}

TEST_F(DayCount, MissingGtpathEndsWithStatusOne)
{
    unsetenv("GTPATH");
    EXPECT_EQ(run({"12-25-95"}), 1);
    EXPECT_EQ(screen_text(), "\nGTPATH Environment Variable Not Set\n");
    EXPECT_EQ(dc_console.shape, dc_cursor_shape::normal);
    EXPECT_STREQ(sys_reported(),
                 "daycount: GTPATH is not set or is empty: it must name the host directory\n");
}

TEST_F(DayCount, EmptyGtpathCountsAsUnset)
{
    setenv("GTPATH", "", 1);
    EXPECT_EQ(run({"12-25-95"}), 1);
    EXPECT_EQ(screen_text(), "\nGTPATH Environment Variable Not Set\n");
    // No directory is recorded for an empty value, just as when the variable is unset.
    EXPECT_EQ(the_day.host_dir, nullptr);
    EXPECT_STREQ(sys_reported(),
                 "daycount: GTPATH is not set or is empty: it must name the host directory\n");
}

TEST_F(DayCount, HostDirectoryIsUpperCaseWithABackslash)
{
    struct host_case {
        const char* value;
        const char* host_dir;
    };
    // Only a closing backslash counts as already there: "c:\gt\" stays as it is but for its case,
    // while "/srv/bbs/" gets a backslash after its slash.
    for (host_case c : {host_case{"/srv/bbs", "/SRV/BBS\\"}, host_case{"c:\\gt\\", "C:\\GT\\"},
                        host_case{"/srv/bbs/", "/SRV/BBS/\\"}}) {
        // Drops the directory recorded for the value before, so that each one is resolved afresh.
        day_state_reset();
        setenv("GTPATH", c.value, 1);
        resolve_host_dir();
        EXPECT_STREQ(the_day.host_dir, c.host_dir);
    }
}

TEST_F(DayCount, NoMemoryForTheHostDirectoryEndsWithStatusOne)
{
    // With a limit of 0 the request for the host directory's block fails. The run must then end
    // with one line and status 1 and not go on with a null directory.
    mem_set_limit(0);
    EXPECT_EQ(run({}), 1);
    EXPECT_STREQ(sys_reported(), "daycount: memory exhausted\n");
}

TEST_F(DayCount, AcceptedDateAndNameSayNothing)
{
    for (const char* arg : {"12-25-95", "12-25-1995", "/SE:today", "/I"}) {
        // TearDown comes first because the framework has already called SetUp. The last round thus
        // leaves the fixture set up for the framework's own TearDown.
        TearDown();
        SetUp();
        // For /I this types month 1, day 5 and a bare Enter for the year, which must be accepted
        // as well. The other arguments ask for no date.
        script_keys({'1', '\r', '5', '\r', '\r'});
        EXPECT_EQ(run({arg}), 0) << arg;
        EXPECT_STREQ(sys_reported(), "") << arg;
    }
}

// The clock warning is for a clock that was never set: a refused date on
// such a clock still warns; 1 January 1980 given as a date does not.
TEST_F(DayCount, ClockWarningOnlyForTheClocksOwnDate)
{
    set_clock(1980, 1, 1);
    // The status is 0 although the date is refused: on such a clock the warning decides the
    // outcome, where a clock that is set would give 2.
    EXPECT_EQ(run({"02-30-96"}), 0);
    EXPECT_NE(row_text(7).find("Your Computer's Date Is"), std::string::npos);
    // The new fixture puts the clock back to 1996, so in the second half only the argument names 1
    // January 1980.
    TearDown();
    SetUp();
    EXPECT_EQ(run({"01-01-1980"}), 0);
    EXPECT_EQ(trimmed_window_row(7), "Tuesday   1-01-1980");
    EXPECT_EQ(trimmed_window_row(10), "-2557");
}

// The local date decides the day in every zone, also near midnight.
TEST_F(DayCount, LocalDateDecidesTheDayInEveryZone)
{
    for (const char* tz : {"PST8PDT", "CET-1CEST", "JST-9", "Europe/Berlin", "GMT0BST", ""}) {
        // The first and last second of the day; 86399 splits below into 23:59:59.
        for (int seconds : {0, 86399}) {
            SetUp();
            // The empty entry leaves TZ as SetUp left it.
            if (*tz)
                setenv("TZ", tz, 1);
            set_clock(1996, 7, 4, seconds / 3600, seconds / 60 % 60, seconds % 60);
            EXPECT_EQ(run({}), 0);
            EXPECT_EQ(trimmed_window_row(7), "Thursday   7-04-1996") << tz << " " << seconds;
            EXPECT_EQ(trimmed_window_row(10), "3472") << tz << " " << seconds;
            TearDown();
        }
    }
}

TEST_F(DayCount, ClockSecondsFollowTheZoneRules)
{
    struct zone_case {
        const char* tz;
        int month;
        int64_t expected;  // sys_time at 12:00 local on the 15th of the month, 1996
    };
    // Both are counted from 1970, so a case adds noon and then the hours its zone lies west of
    // UTC. For CET-1CEST in July, two hours east with summer time, that is 12 - 2 = 10.
    const int64_t jan15 = 821664000, jul15 = 837388800;  // 00:00 UTC
    for (zone_case c : {zone_case{"", 1, jan15 + 12 * 3600 + 5 * 3600},
                        zone_case{"", 7, jul15 + 12 * 3600 + 4 * 3600},
                        zone_case{"PST8", 7, jul15 + 20 * 3600},
                        zone_case{"CET-1CEST", 7, jul15 + 10 * 3600},
                        zone_case{"JST-9", 1, jan15 + 3 * 3600},
                        zone_case{"UTC", 1, jan15 + 17 * 3600}}) {
        // An empty tz means no TZ at all, which counts as five hours west in January and four in
        // July. The case with "UTC", a name without an offset, expects the same 17:00 in January
        // as no TZ.
        if (*c.tz)
            setenv("TZ", c.tz, 1);
        else
            unsetenv("TZ");
        set_clock(1996, c.month, 15, 12, 0, 0);
        int64_t t = sys_time();
        EXPECT_EQ(t, c.expected) << c.tz << " month " << c.month;
        // Turning the seconds back must give the hour and day that were set, so both directions
        // have to apply the same offset.
        local_time& lt = sys_local_time(t);
        EXPECT_EQ(lt.hours, 12) << c.tz;
        EXPECT_EQ(lt.day, 15) << c.tz;
    }
}

TEST_F(DayCount, DaylightSavingStartsInAprilAndEndsInOctober)
{
    // Without TZ the built-in zone applies, which has daylight saving.
    unsetenv("TZ");
    struct dst_case {
        int year, month, day, hours;
        int dst;
    };
    // 1996: first Sunday in April is the 7th, last Sunday in October the 27th.
    // 1986: the last Sunday in April, the 27th.
    for (dst_case c : {dst_case{1996, 4, 7, 1, 0}, dst_case{1996, 4, 7, 3, 1},
                       dst_case{1996, 4, 6, 12, 0}, dst_case{1996, 10, 27, 0, 1},
                       dst_case{1996, 10, 27, 2, 0}, dst_case{1986, 4, 20, 12, 0},
                       dst_case{1986, 4, 27, 12, 1}, dst_case{2050, 7, 1, 12, 1}}) {
        // The hours lie on either side of each change: on 7 April 1996 one o'clock is still
        // standard time and three is not. 20 April 1986 would be summer time by the rule of 1996,
        // so it shows that the older rule is kept for older years.
        set_clock(c.year, c.month, c.day, c.hours);
        local_time& lt = sys_local_time(sys_time());
        EXPECT_EQ(lt.dst, c.dst) << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
        EXPECT_EQ(lt.day, c.day);
        // A wrong choice of summer time in one direction only would shift this hour by one.
        EXPECT_EQ(lt.hours, c.hours);
    }
}

TEST_F(DayCount, DateServiceRefusesImpossibleDates)
{
    struct set_case {
        int year, month, day;
        bool accepted;
    };
    for (set_case c : {set_case{1980, 1, 1, true}, set_case{2099, 12, 31, true},
                       set_case{1979, 12, 31, false}, set_case{2100, 1, 1, false},
                       set_case{2000, 2, 29, true}, set_case{1900 + 200, 2, 29, false},
                       set_case{1996, 2, 29, true}, set_case{1997, 2, 29, false},
                       set_case{1996, 4, 31, false}, set_case{1996, 0, 1, false},
                       set_case{1996, 13, 1, false}, set_case{1996, 1, 0, false}}) {
        // Set anew for each case, so a date accepted earlier cannot pass for the result of this
        // one. None of the cases is this date itself.
        set_clock(1996, 12, 25);
        // The members must be named in the order they are declared, day before month. The casts
        // are needed because braces do not allow an int to be narrowed silently.
        sys_set_date({.year = static_cast<int16_t>(c.year),
                      .day = static_cast<uint8_t>(c.day),
                      .month = static_cast<uint8_t>(c.month)});
        sys_date now;
        sys_get_date(now);
        // Whether a date was taken is judged by reading it back, not by anything the call returns.
        bool moved = now.year == c.year && now.month == c.month && now.day == c.day;
        EXPECT_EQ(moved, c.accepted) << c.year << "-" << c.month << "-" << c.day;
        if (!c.accepted) {
            EXPECT_EQ(now.year, 1996);
        }
    }
}

TEST_F(DayCount, DatesAfter2038ComputeRight)
{
    set_clock(2038, 1, 19, 12);
    // The date is moved 51 years past the clock, across the end of signed 32-bit seconds on 19
    // January 2038.
    sys_set_date({.year = 2089, .day = 1, .month = 6});
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(trimmed_window_row(7), "Wednesday   6-01-2089");
    // The 102 years before 2089 have 37256 days, and the five months before June add 151. The sum,
    // 37407, is more than a signed 16-bit number holds.
    EXPECT_EQ(trimmed_window_row(10), "37407");
}

TEST_F(DayCount, SeArgumentsSetTheVariableName)
{
    // The batch file's content is checked with the batch file; here only that
    // each form reaches it and a refused name stops before any window.
    EXPECT_EQ(run({"/SE:A&DEL"}), exit_bad_command_line);
    // Row 5 is the top row of the result window; blank, it shows that the window was not drawn.
    // The message stands higher up, on row 2.
    EXPECT_EQ(row_text(5), "");
    EXPECT_NE(row_text(2).find("/SE:"), std::string::npos);
}

}  // namespace
