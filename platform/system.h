// System services: clock and zone, the process's date, DOS paths and file
// search over the host's files, environment, text files, heap and exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- clock ----------------------------------------------------------------

struct local_time {
    int16_t seconds, minutes, hours;
    int16_t day;      // 1-31
    int16_t month;    // 0-11
    int16_t year;     // since 1900
    int16_t weekday;  // 0 = Sunday
    int16_t year_day; // 0-365
    int16_t dst;
};

struct sys_date {
    int16_t year;  // full year
    uint8_t day;   // 1-31
    uint8_t month; // 1-12
};

// Seconds since 1 January 1970 00:00 UTC: the local wall time plus the zone
// offset, less 3600 under daylight saving.
int64_t sys_time();
// The reverse of sys_time; every call refills the same record.
local_time& sys_local_time(int64_t t);

void sys_get_date(sys_date& date);
// Refuses (silently) a year outside 1980-2099 or an impossible day or month.
void sys_set_date(const sys_date& date);

// The host's local wall clock, as the clock services read it.
struct wall_clock {
    int year, month, day;  // full year, 1-12, 1-31
    int hours, minutes, seconds;
};
using wall_clock_source = wall_clock (*)();
// Tests replace the host clock; nullptr puts the host clock back.  Either
// way the process's date offset is cleared.
void sys_set_wall_clock(wall_clock_source source);

// Days from 1 January 1970 to the given date of the proleptic Gregorian
// calendar (negative before it).
int64_t days_from_civil(int year, int month, int day);

// ---- paths and files ------------------------------------------------------

struct path_parts {
    std::string drive;      // "C:" or empty
    std::string directory;  // keeps its separators
    std::string name;
    std::string extension;  // with its dot
};
void sys_split_path(const char* path, path_parts& parts);

struct find_result {
    char name[13];
    // search state for sys_find_next
    std::string host_directory;
    std::string pattern;
    std::string last;
    int attributes;
};
// 0 and the first match, or -1 when nothing matches (a missing drive or
// directory included).
int sys_find_first(const char* pattern, find_result& result, int attributes);
int sys_find_next(find_result& result);

struct text_file;
// Creates or empties a text file; nullptr when it cannot.
text_file* file_create(const char* name);
int file_printf(text_file* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// 0 when everything written reached the file, else -1 with errno set.
int file_close(text_file* file);

// ---- environment, heap, exit ---------------------------------------------

const char* sys_getenv(const char* name);

void* mem_alloc(uint16_t size);
void* mem_alloc_far(uint32_t size);
void mem_free(void* block);
// Tests: the most bytes the heap may hand out at once (SIZE_MAX: no limit).
void mem_set_limit(size_t bytes);
size_t mem_in_use();

using exit_routine = void (*)();
void sys_at_exit(exit_routine routine);
// Runs the exit routines (last registered first), closes open files, makes
// the console's final flush and ends the process with status.
[[noreturn]] void sys_exit(int status);
// A line for standard error, printed after the console's final flush so that
// it lands below the finished screen.
void sys_report(const char* line);
// Tests: the lines reported and not yet printed.
const char* sys_reported();
// Tests: called with the status in place of ending the process; it must not
// return (it throws).  nullptr restores the real end.  Also forgets every
// registered exit routine.
using exit_hook = void (*)(int status);
void sys_set_exit_hook(exit_hook hook);
