// How a window's record divides into body, interior and shadow margin, and
// where a screen cell lies in its image.  Shared by every window operation.
#pragma once

#include <daycount/winkit/text_window.h>

struct window_geometry {
    int first_column;  // F: first interior column
    int last_column;   // E: last interior column
    int width;         // W: interior width
    int last_row;      // R: row number of the bottom frame row
    int stride;        // cells per image row
};

inline window_geometry geometry_of(const text_window& win)
{
    window_geometry g;
    g.first_column = win.left + 1;
    g.last_column = win.shadow ? win.right - 3 : win.right - 1;
    g.width = g.last_column - g.first_column + 1;
    g.last_row = win.shadow ? win.bottom - 1 - win.top : win.bottom - win.top;
    g.stride = win.right - win.left + 1;
    return g;
}

// The image cell of screen column x on window row n (0 = top frame row).
inline dc_cell* image_cell(const text_window& win, int x, int n)
{
    return win.image + n * (win.right - win.left + 1) + (x - win.left);
}

// Puts the whole image on the screen again when the window is shown.
inline void win_show_if_shown(text_window& win)
{
    if (win.shown)
        win_show(win);
}
