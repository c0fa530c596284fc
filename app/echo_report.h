// The echo ages for scripts and at a glance: `--age Exx/nnn [--verbose]`
// prints one echo's age, `--echoes [--stale DAYS] [--no-header]` every
// echo's, as a table or, on a terminal, in a scrolling window.  Both run
// before the start-up: no GTPATH, and a screen only for the --echoes window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/echo_search.h"

// The options' work, once the command line is read (app/usage.cpp): each
// returns the exit status.
struct dc_command_options;
int daycount_age(const dc_command_options& options);    // --age [--verbose]
int daycount_echoes(const dc_command_options& options); // --echoes [--stale] [--no-header]

// One row of the overview, as the table and the window show it.
struct echo_row {
    const echo_file* file;
    int32_t age;
};

// A row's text: ECHO DRIVE DAY DATE AGE, at widths that never change (DAY
// 5 and AGE 6, right-aligned, hold every day and age there can be), so that
// a script may cut columns.  Into out (at least 64 bytes); returns out.
const char* echo_row_text(const echo_row& row, char* out, size_t size);
const char* echo_header_text(char* out, size_t size);

