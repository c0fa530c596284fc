// The day-count utility's one global record (day_state.cpp).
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
    bool out_of_memory;  // something the run needed could not be had (reported)
};

extern day_state the_day;
