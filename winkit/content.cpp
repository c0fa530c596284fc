// Operations on a window's contents: new colours, a blanked line, a filled or
// cleared interior, a corner character and a scroll.  Each changes the image
// and, when the window is shown, brings the change onto the screen.
#include "winkit/window_geometry.h"

namespace {

// The body's last column and row (the shadow margin excluded).
struct body_edges {
    int last_column, last_row;
};

body_edges body_of(const text_window& win)
{
    // A shadow takes two columns on the right and one row at the bottom: with right 40 and bottom
    // 12 the body ends at column 38, row 11.
    return win.shadow ? body_edges{win.right - 2, win.bottom - 1}
                      : body_edges{win.right, win.bottom};
}

// Callers pass absolute rows; only the row is made relative to the window here, the column goes to
// image_cell unchanged.
dc_cell* at(const text_window& win, int x, int y) { return image_cell(win, x, y - win.top); }

// Calls visit for every cell of the rectangle of absolute columns and rows.
template <typename Visit>
void each_cell(const text_window& win, int left, int top, int right, int bottom, Visit visit)
{
    // Runs row by row from the top, an order win_scroll_up's callers of at() can build on. A
    // rectangle with right < left or bottom < top visits nothing, so a window too small for an
    // interior needs no check.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            visit(*at(win, x, y), x, y);
}

// The interior, or the whole body for a window without a frame.
template <typename Visit>
void each_inner_cell(const text_window& win, Visit visit)
{
    body_edges b = body_of(win);
    int inset = win.frame == -1 ? 0 : 1;
    each_cell(win, win.left + inset, win.top + inset, b.last_column - inset, b.last_row - inset,
              visit);
}

}  // namespace

// The outermost body cells take both colours, whether or not the window has a frame; cells inside
// keep their own foreground. With background 1 and foreground 15 the edge becomes 0x1F, while an
// inner 0x07 becomes 0x17.
void win_recolor(text_window& win, int16_t background, int16_t foreground)
{
    if (!win.image)
        return;
    body_edges b = body_of(win);
    const uint8_t border = static_cast<uint8_t>((background & 7) * 16 + foreground);
    const int back = (background & 7) * 16;
    each_cell(win, win.left, win.top, b.last_column, b.last_row, [&](dc_cell& c, int x, int y) {
        bool on_border = x == win.left || x == b.last_column || y == win.top || y == b.last_row;
        c.attr = on_border ? border : static_cast<uint8_t>((c.attr & 0x0F) + back);
    });
    win_show_if_shown(win);
}

void win_clear_line(text_window& win, int16_t line, int16_t background)
{
    if (!win.image || line < 0)
        return;
    body_edges b = body_of(win);
    if ((b.last_row - 1) - win.top < line)
        return;
    const int y = win.top + line;
    const uint8_t attr = static_cast<uint8_t>((background & 7) * 16);
    each_cell(win, win.left + 1, y, b.last_column - 1, y,
              [&](dc_cell& c, int, int) { c = dc_cell{' ', attr}; });
    if (win.shown)
        con_write_rect(win.left + 1, y, win.right - 1, y, at(win, win.left + 1, y));
}

void win_fill(text_window& win, int16_t colour, int16_t character)
{
    if (!win.image)
        return;
    each_inner_cell(win, [&](dc_cell& c, int, int) {
        c.ch = static_cast<uint8_t>(character);
        // -1 keeps the cell's colours. Otherwise the background half stays: 0x1F with colour 4
        // gives 0x14. The sum is unmasked, so colour must be 0 to 15 to leave the background
        // alone.
        if (colour != -1)
            c.attr = static_cast<uint8_t>((c.attr & 0xF0) + colour);
    });
    win_show_if_shown(win);
}

void win_clear(text_window& win)
{
    if (!win.image)
        return;
    // Attributes stay, so the interior keeps its colours.
    each_inner_cell(win, [](dc_cell& c, int, int) { c.ch = ' '; });
    win_show_if_shown(win);
}

void win_put_corner(text_window& win, int16_t corner, int16_t character)
{
    if (!win.image)
        return;
    body_edges b = body_of(win);
    const bool right = corner == win_corner_top_right || corner == win_corner_bottom_right;
    const bool bottom = corner == win_corner_bottom_left || corner == win_corner_bottom_right;
    int x = right ? b.last_column : win.left;
    int y = bottom ? b.last_row : win.top;
    // Must precede the write: an unknown corner has already been given coordinates above.
    if (corner < win_corner_top_left || corner > win_corner_bottom_right)
        return;
    at(win, x, y)->ch = static_cast<uint8_t>(character);
    win_show_if_shown(win);
}

void win_scroll_up(text_window& win, int16_t direction)
{
    if (!win.image)
        return;
    body_edges b = body_of(win);
    const int first = win.top + 1, last = b.last_row - 1;
    const int left = win.left + 1, right = b.last_column - 1;
    if (direction == win_scroll_upward && last >= first && right >= left) {
        // Top to bottom, so each row is read before it is overwritten. With a single inner row
        // nothing is copied and that row is only blanked.
        for (int y = first; y < last; ++y)
            each_cell(win, left, y, right, y, [&](dc_cell& c, int x, int) { c = *at(win, x, y + 1); });
        each_cell(win, left, last, right, last, [](dc_cell& c, int, int) { c.ch = ' '; });
    }
    if (win.shown)
        con_write_rect(win.left, win.top, win.right, win.bottom, win.image);
}
