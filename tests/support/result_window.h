// The result window of 25 December 1995 (netmail day 3280), the golden
// picture of the utility's suites: in-process, through the text screen and
// in a terminal; and the clock warning's window.
#pragma once

#include <string>

// Columns 25-58 of screen rows 5-12, one line per row.
inline constexpr const char christmas_1995_window[] =
    "╔══════════════════════════════╗  \n"
    "║        Calender Date         ║██\n"
    "║      Monday  12-25-1995      ║██\n"
    "║                              ║██\n"
    "║         Netmail Day          ║██\n"
    "║             3280             ║██\n"
    "╚═V2.0═════════════════ZURzedi═╝██\n"
    "   ███████████████████████████████";

// The window's rows where the screen has them, from column 1: each after
// the 24 columns left of the window and cut after column `width` (UTF-8
// characters counted as one cell each), one line per row.
std::string christmas_1995_rows(int width);

// The whole text screen of a run that shows only the window: the four rows
// above it empty, its rows in place, trailing blanks dropped, each row
// ending in a newline.
std::string christmas_1995_text_screen();

// The clock warning's window (a clock on 1 January 1980), at the same place.
inline constexpr const char clock_warning_window[] =
    "╔══════════════════════════════╗  \n"
    "║                              ║██\n"
    "║   Your Computer's Date Is    ║██\n"
    "║    Invalid.  Please Reset    ║██\n"
    "║  The Computer Date and Time  ║██\n"
    "║                              ║██\n"
    "╚══════════════════════════════╝██\n"
    "   ███████████████████████████████";
