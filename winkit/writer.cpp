// The window line writers: colour-coded, plain and shaded text placed on a
// row of a window's image, and copied to the screen when the window is shown.
#include <cstdarg>

#include "winkit/text_rules.h"

namespace {

// Five entry points end in one routine, which changes the window's image first and touches the
// screen only if the window is shown. Text written to a hidden window therefore appears at the
// next win_show. The printf forms expand their arguments into a local buffer, then follow the same
// path as the puts forms. The text kind decides how negative rows and character 255 are treated.
constexpr uint8_t shade_character = 176;
constexpr uint8_t shade_attribute = 14;

// One line into a window, as every window writer does it.
void write_window_line(text_window& win, int col, int row, int bg, int fg, const char* text,
                       text_kind kind)
{
    if (!win.image)
        return;
    const window_geometry g = geometry_of(win);
    // Plain and shaded text clamps a negative row to 0, the top frame row; coded text is dropped
    // by the next test.
    if (kind != text_kind::coded && row < 0)
        row = 0;
    // The shadow margin is out of reach: with top 5 and a stored bottom of 16 including shadow,
    // last_row is 10, the bottom frame row.
    if (row < 0 || row > g.last_row)
        return;
    const line_place place = place_line(win, g, col, text, kind);
    if (!place.write)
        return;

    text_walker walk(text, kind, fg);
    int x = place.start;
    uint8_t ch;
    // The allowance is tested first, so no further character is taken from the walker once the
    // space is used up.
    while (x < place.start + place.allowance && walk.next(ch)) {
        dc_cell& c = *image_cell(win, x++, row);
        // In shaded text, character 255 becomes a fixed cell that ignores bg and fg.
        if (kind == text_kind::shaded && ch == 255)
            c = dc_cell{shade_character, shade_attribute};
        else
            c = dc_cell{ch, apply_colours(c.attr, bg, walk.fg)};
    }
    // x carries on from where the text stopped, so the blanks run to the last interior column in
    // the walker's final foreground.
    if (col == place_left_fill) {
        for (; x <= g.last_column; ++x) {
            dc_cell& c = *image_cell(win, x, row);
            c = dc_cell{' ', apply_colours(c.attr, bg, walk.fg)};
        }
    }
    // The copy covers the row, not just the text; column 0 widens it to include the left frame
    // cell.
    if (win.shown) {
        const int from = col == 0 ? win.left : g.first_column;
        con_write_rect(from, win.top + row, win.right - 1, win.top + row,
                       image_cell(win, from, row));
    }
}

}  // namespace

void win_puts(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
              const char* text)
{
    write_window_line(win, col, row, bg, fg, text, text_kind::coded);
}

void win_printf(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                const char* format, ...)
{
    // Formatting comes before the walk, so colour codes arriving through arguments act like those
    // in the format.
    format_buffer buffer;
    va_list args;
    va_start(args, format);
    format_text(buffer, format, args);
    va_end(args);
    write_window_line(win, col, row, bg, fg, buffer, text_kind::coded);
}

void win_puts_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                    const char* text)
{
    write_window_line(win, col, row, bg, fg, text, text_kind::plain);
}

void win_printf_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                      const char* format, ...)
{
    format_buffer buffer;
    va_list args;
    va_start(args, format);
    format_text(buffer, format, args);
    va_end(args);
    write_window_line(win, col, row, bg, fg, buffer, text_kind::plain);
}

void win_puts_shaded(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                     const char* text)
{
    write_window_line(win, col, row, bg, fg, text, text_kind::shaded);
}
