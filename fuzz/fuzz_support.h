// What the fuzz targets share: invariant checks that abort with a message
// (libFuzzer then saves the input), the screen as a value to compare, and
// scratch directories that live as long as the fuzzing process.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <daycount/platform/console.h>

#include "platform/core/console_state.h"

[[noreturn]] void fuzz_fail(const char* file, int line, const char* condition,
                            const std::string& detail);

// Aborts, naming the broken invariant, unless condition holds; detail is
// only evaluated then.
#define FUZZ_CHECK(condition, detail) \
    ((condition) ? void() : fuzz_fail(__FILE__, __LINE__, #condition, (detail)))

struct screen_copy {
    dc_cell cells[con_screen_height][con_screen_width];
};
inline screen_copy copy_screen()
{
    screen_copy copy;
    std::memcpy(copy.cells, dc_console.screen, sizeof copy.cells);
    return copy;
}
// The cells that differ between two screens, as "(column,row)" for messages.
std::string describe_changes(const screen_copy& before, const screen_copy& after);

// Fills the screen with a pattern in which neighbouring cells differ, so that
// any write shows up as a change.
void fill_screen_pattern(uint8_t seed);

// A directory of this process, made on first use and removed at exit: under
// DAYCOUNT_FUZZ_SCRATCH when set, else /dev/shm (no disk syncs), else /tmp.
// Its name holds only lower-case letters, digits and '-', so that it is
// found again when a path naming it is upper-cased.
const std::string& fuzz_scratch_root(const char* target);

// The working directory for one input, and back to the one the fuzzer
// started in (its corpus and artifact paths may be relative to it); a
// broken invariant goes back before aborting.
void enter_directory(const std::string& path);
void leave_directory();

void make_directory(const std::string& path);
void write_small_file(const std::string& path, const std::string& bytes);
std::string read_small_file(const std::string& path);
// Every entry below root as "relative/path" (directories with a trailing
// '/'), sorted.
std::vector<std::string> list_tree(const std::string& root);

// The drive map the path layer and the echo search see: DAYCOUNT_DRIVE_C,
// _D and _E point at directories under root with \MAILIN\ directories and
// files of mixed case; every other DAYCOUNT_DRIVE_ variable is removed.
struct drive_map {
    std::string c, d, e;  // the drives' directories, symbolic links resolved
};
drive_map make_drive_map(const std::string& root);

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t civil_days(int64_t year, int64_t month, int64_t day);
int days_in_month(int year, int month);
