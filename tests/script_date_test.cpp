// The dates of the options for scripts in-process: what --date-of writes,
// --print reads back as the same day, for every day the clock takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/netmail_day.h"
#include "app/print_day.h"
#include "platform/core/process.h"
#include "support/app_fixture.h"

namespace {

class ScriptDate : public app_fixture {};

// Day 0 of this count is 1987-01-01: the first day tried, -2557, lies seven years before it, two
// of them leap years. The date goes out as text, through the argument parser onto the clock, and
// back to a day number. ASSERT ends the loop at the first bad day.
TEST_F(ScriptDate, PrintReadsBackWhatDateOfWritesForEveryDay)
{
    const int32_t first = -2557, last = 41272;  // 1980-01-01, 2099-12-31
    for (int32_t day = first; day <= last; ++day) {
        char date[netmail_date_size];
        netmail_date_text(day, date);
        ASSERT_TRUE(put_date_argument_on_clock(date, date_forms::script)) << day << " " << date;
        const local_time& now = sys_local_time(sys_time());
        ASSERT_EQ(netmail_day_of(now), day) << date;
        ASSERT_STREQ(netmail_weekday(day), weekday_names[now.weekday]) << date;
    }
    EXPECT_STREQ(sys_reported(), "");
}

TEST_F(ScriptDate, TheWindowsArgumentTakesNoIsoDate)
{
    EXPECT_FALSE(put_date_argument_on_clock("1995-12-25", date_forms::window));
    EXPECT_STREQ(sys_reported(),
                 "daycount: invalid date '1995-12-25' (expected MM-DD-YY or MM-DD-YYYY; YYYY-MM-DD is for "
                 "--print)\n");
    // The refused date shares month and day with the fixture's clock, so only the year 1996 shows
    // that the clock stayed untouched.
    sys_date today{};
    sys_get_date(today);
    EXPECT_EQ(today.year, 1996);
    EXPECT_EQ(today.month, 12);
    EXPECT_EQ(today.day, 25);
}

}  // namespace
