// The netmail day's rules.
#include "app/netmail_day.h"

#include <cstdio>

int32_t netmail_day_of(const local_time& t)
{
    // The fields count years from 1900 and months from 0, hence the additions; 1 January 1987
    // gives 6209 - 6209 = 0.
    return static_cast<int32_t>(dc_days_from_civil(t.year + 1900, t.month + 1, t.day) - days_1970_to_1987);
}

int32_t netmail_first_day()
{
    return static_cast<int32_t>(dc_days_from_civil(dc_first_year, 1, 1) - days_1970_to_1987);
}

int32_t netmail_last_day()
{
    return static_cast<int32_t>(dc_days_from_civil(dc_last_year, 12, 31) - days_1970_to_1987);
}

void netmail_date_text(int32_t day, char (&out)[netmail_date_size])
{
    int year = 0, month = 0, month_day = 0;
    // The int64_t constant widens the sum, so no int32_t day overflows it.
    dc_civil_from_days(day + days_1970_to_1987, year, month, month_day);
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, month_day);
}

const char* netmail_weekday(int32_t day) { return weekday_names[dc_weekday(day + days_1970_to_1987)]; }

int32_t netmail_day_of_four_digits(int32_t digits, int32_t today)
{
    constexpr int32_t days_in_four_digits = 10000;
    // Digits up to 9999 never exceed today here, so the remainder is not negative and the result
    // not after today: today 14603, digits 4600 leave 10003 % 10000 = 3, giving 14600.
    return today >= days_in_four_digits ? today - (today - digits) % days_in_four_digits : digits;
}
