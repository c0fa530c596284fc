// The day-count utility's one global record (day_state.cpp), and the
// constants of its day count.
#pragma once

#include <cstdint>

#include <daycount/platform/system.h>

struct day_state {
    int32_t netmail_day;
    sys_date new_date;
    sys_date saved_date;
    local_time* local_now;
    char* host_dir;  // GTPATH, upper case, ending in a backslash
    char* host_dir_as_written;  // the same in GTPATH's own case (in host_dir's
                                // block): the file lookups go by it
    bool date_refused;  // the date service refused a given or typed date
};

extern day_state the_day;

inline constexpr int64_t days_1970_to_1987 = 6209;  // day 0 is 1 January 1987

inline constexpr const char* weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
