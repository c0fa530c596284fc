// The netmail day's rules, in one place: days counted from 1 January 1987,
// the day of a local date, the days of the dates the clock takes, a day's
// date as YYYY-MM-DD and its weekday, and the day that four digits of a
// control file's name stand for.
#pragma once

#include <cstddef>
#include <cstdint>

#include <daycount/platform/system.h>

inline constexpr int64_t days_1970_to_1987 = 6209;  // day 0 is 1 January 1987

inline constexpr const char* weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// The netmail day of a local date.
int32_t netmail_day_of(const local_time& t);

// The netmail days of the first and the last date the clock takes.
int32_t netmail_first_day();
int32_t netmail_last_day();

// "YYYY-MM-DD" of a netmail day.
inline constexpr size_t netmail_date_size = 40;
void netmail_date_text(int32_t day, char (&out)[netmail_date_size]);
// The weekday's name of a netmail day.
const char* netmail_weekday(int32_t day);

// The netmail day that four digits of an 8.3 name (0-9999) stand for on
// netmail day `today`.  They end at day 9999 (18 May 2014); so from day
// 10000 on they are the latest day not after today that ends in them (on
// day 14603, 4600 is day 14600, 9999 day 9999 and 3600 day 13600), and no
// file reads as made after today.  Before day 10000 they are the day.
int32_t netmail_day_of_four_digits(int32_t digits, int32_t today);
