// Golden-screen helpers: the console model's cells as text and attributes,
// so a test reads like the picture it checks.
#pragma once

#include <string>

#include <daycount/platform/console.h>

// Rows top..bottom, columns left..right (1-based, inclusive) as UTF-8 text of
// CP437, one line per row joined by '\n' (no trailing newline).
std::string rows(int left, int top, int right, int bottom);
// The same rectangle's attributes, two hex digits per cell, one line per row.
std::string attrs(int left, int top, int right, int bottom);
// One row's text, trailing blanks dropped.
std::string row_text(int row);
// The whole screen as text, trailing blanks and trailing blank rows dropped.
std::string screen_text();
// The whole screen's text, a blank line, then its attributes: what a test
// compares when nothing anywhere may change.
std::string picture();

// Every cell the same.
void fill_screen(uint8_t ch, uint8_t attr);
// Every cell its own character (from `first` on) and attribute, so a kept
// cell shows where it came from.
void paint_screen(char first = 'a');
// One row of '#' in 0x07, as if something had been drawn over it.
void scribble_row(int y);
