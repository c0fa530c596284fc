// The text-window kit: framed, shadowed pop-up windows composed off screen in
// cell buffers, the writers that put text into them, operations on their
// contents and place, and writers, a box and a snapshot that work on the
// screen itself.  The kit reaches the screen only through the console's
// rectangle copies, con_info and its cursor writes.
#pragma once

#include <cstdint>

#include "platform/console.h"

struct text_window {
    int16_t left, top;      // 1-based screen column and row
    int16_t right, bottom;  // shadow margin included
    dc_cell* image;            // the composed window, every cell of the rectangle
    dc_cell* under;            // the screen beneath, as last saved
    int16_t shadow;         // 0 none, 1, 2 or 3
    int16_t frame;          // 1 single, 2 double, -1 none
    int16_t shown;
};

// Placement arguments of the window writers.
inline constexpr int16_t place_left_fill = 200;
inline constexpr int16_t place_left = 201;
inline constexpr int16_t place_centre = 202;
inline constexpr int16_t place_right = 203;

// Window record and lifecycle.
int16_t win_create(text_window& win, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   int16_t background, int16_t foreground, int16_t frame_style,
                   int16_t shadow_style);
void win_show(text_window& win);
void win_hide(text_window& win);
void win_free(text_window& win);

// Colour-coded writers.
void win_puts(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
              const char* text);
void win_printf(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                const char* format, ...) __attribute__((format(printf, 6, 7)));

// Plain writers.
void win_puts_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                    const char* text);
void win_printf_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                      const char* format, ...) __attribute__((format(printf, 6, 7)));
void win_puts_shaded(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                     const char* text);

// Content operations.
void win_recolor(text_window& win, int16_t background, int16_t foreground);
void win_clear_line(text_window& win, int16_t line, int16_t background);
void win_fill(text_window& win, int16_t colour, int16_t character);
void win_clear(text_window& win);
void win_put_corner(text_window& win, int16_t corner, int16_t character);
void win_scroll_up(text_window& win, int16_t direction);

// Placement.
int16_t win_move(text_window& win, int16_t new_left, int16_t new_top);
int16_t win_relocate(text_window& win, int16_t new_left, int16_t new_top);

// Screen box and snapshot.
int16_t scr_box(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t background,
                int16_t foreground, int16_t style, int16_t shadow_colour);
dc_cell* scr_snapshot(int16_t operation);

// Direct screen writers and the centred line.
void scr_puts(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text);
void scr_puts_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text);
void scr_printf(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void scr_printf_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format,
                      ...) __attribute__((format(printf, 5, 6)));
void scr_center(const char* text);
void scr_center_far(const char* text);

