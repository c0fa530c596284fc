// The clock: the back end's local wall clock, moved by the process's date
// offset, converted to and from seconds since 1970 with the zone rules of TZ
// (three letters, signed hours west, optional summer name; default EST5EDT).
#include "platform/core/clock.h"

#include <daycount/platform/system.h>

#include "platform/core/letter_case.h"

dc_wall_clock_source dc_clock_source = nullptr;
int64_t dc_date_offset_days = 0;

namespace {

dc_wall_clock read_wall_clock() { return dc_clock_source ? dc_clock_source() : backend_wall_clock(); }

struct zone_rules {
    int64_t west_seconds;
    bool summer;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// TZ read by its prefix; anything that does not parse gives EST5EDT.
zone_rules read_zone()
{
    const zone_rules fallback{5 * 3600, true};
    const char* tz = sys_getenv("TZ");
    if (!tz || !dc_is_letter(tz[0]) || !dc_is_letter(tz[1]) || !dc_is_letter(tz[2]))
        return fallback;
    const char* p = tz + 3;
    int sign = 1;
    if (*p == '+' || *p == '-')
        sign = (*p++ == '-') ? -1 : 1;
    if (!is_digit(*p))
        return fallback;
    int hours = 0;
    while (is_digit(*p) && hours < 100)
        hours = hours * 10 + (*p++ - '0');
    if (is_digit(*p))
        return fallback;
    bool summer = dc_is_letter(p[0]) && dc_is_letter(p[1]) && dc_is_letter(p[2]);
    return {int64_t{sign} * hours * 3600, summer};
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Day number (days since 1970) of the last Sunday on or before the given day.
int64_t sunday_on_or_before(int64_t day) { return day - dc_weekday(day); }

// Whether local standard time, given as seconds since 1970 counted as if it
// were UTC, lies in daylight saving: from 02:00 standard time on the first
// Sunday in April (before 1987 the last) to 02:00 daylight time, that is
// 01:00 standard time, on the last Sunday in October.
bool in_summer(int64_t standard_seconds, int year)
{
    int64_t start_day = year < 1987 ? sunday_on_or_before(dc_days_from_civil(year, 4, 30))
                                    : sunday_on_or_before(dc_days_from_civil(year, 4, 7));
    int64_t end_day = sunday_on_or_before(dc_days_from_civil(year, 10, 31));
    int64_t start = start_day * 86400 + 2 * 3600;
    int64_t end = end_day * 86400 + 1 * 3600;
    return standard_seconds >= start && standard_seconds < end;
}

struct civil {
    int year, month, day;
};

civil civil_from_days(int64_t z)
{
    z += 719468;
    int64_t era = floor_div(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2)), m, d};
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : lengths[month - 1];
}

local_time the_local_time;

}  // namespace

bool dc_date_exists(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// 1 January 1970 was a Thursday.
int dc_weekday(int64_t days) { return static_cast<int>((days % 7 + 7 + 4) % 7); }

int64_t dc_days_from_civil(int year, int month, int day)
{
    int64_t y = year - (month <= 2);
    int64_t era = floor_div(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void dc_civil_from_days(int64_t days, int& year, int& month, int& day)
{
    civil date = civil_from_days(days);
    year = date.year;
    month = date.month;
    day = date.day;
}

int64_t sys_time()
{
    dc_wall_clock w = read_wall_clock();
    int64_t local = (dc_days_from_civil(w.year, w.month, w.day) + dc_date_offset_days) * 86400 +
                    w.hours * 3600 + w.minutes * 60 + w.seconds;
    zone_rules zone = read_zone();
    int64_t t = local + zone.west_seconds;
    // The wall time is daylight time when, read back an hour earlier as
    // standard time, it lies in the summer period.
    if (zone.summer) {
        civil date = civil_from_days(floor_div(local, 86400));
        if (in_summer(local - 3600, date.year))
            t -= 3600;
    }
    return t;
}

local_time& sys_local_time(int64_t t)
{
    zone_rules zone = read_zone();
    int64_t standard = t - zone.west_seconds;
    bool summer = false;
    if (zone.summer)
        summer = in_summer(standard, civil_from_days(floor_div(standard, 86400)).year);
    int64_t local = standard + (summer ? 3600 : 0);
    int64_t days = floor_div(local, 86400);
    int64_t second_of_day = local - days * 86400;
    civil date = civil_from_days(days);

    local_time& lt = the_local_time;
    lt.seconds = static_cast<int16_t>(second_of_day % 60);
    lt.minutes = static_cast<int16_t>(second_of_day / 60 % 60);
    lt.hours = static_cast<int16_t>(second_of_day / 3600);
    lt.day = static_cast<int16_t>(date.day);
    lt.month = static_cast<int16_t>(date.month - 1);
    lt.year = static_cast<int16_t>(date.year - 1900);
    lt.weekday = static_cast<int16_t>(dc_weekday(days));
    lt.year_day = static_cast<int16_t>(days - dc_days_from_civil(date.year, 1, 1));
    lt.dst = summer ? 1 : 0;
    return lt;
}

void sys_get_date(sys_date& date)
{
    dc_wall_clock w = read_wall_clock();
    civil today = civil_from_days(dc_days_from_civil(w.year, w.month, w.day) + dc_date_offset_days);
    date.year = static_cast<int16_t>(today.year);
    date.month = static_cast<uint8_t>(today.month);
    date.day = static_cast<uint8_t>(today.day);
}

void sys_set_date(const sys_date& date)
{
    if (date.year < dc_first_year || date.year > dc_last_year ||
        !dc_date_exists(date.year, date.month, date.day))
        return;
    dc_wall_clock w = read_wall_clock();
    dc_date_offset_days =
        dc_days_from_civil(date.year, date.month, date.day) - dc_days_from_civil(w.year, w.month, w.day);
}
