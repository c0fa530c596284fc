// Window placement: a window keeps its size and picture and goes to a new
// place on the screen, with or without putting back what it covered.
#include <daycount/winkit/text_window.h>

namespace {

// Whether the window's whole rectangle, shadow margin included, fits on the
// screen with its top-left cell at (new_left, new_top).
bool fits_at(const text_window& win, int new_left, int new_top)
{
    console_info info;
    con_info(info);
    const int new_right = win.right + (new_left - win.left);
    const int new_bottom = win.bottom + (new_top - win.top);
    return new_left >= 1 && new_top >= 1 && new_right <= info.screen_width &&
           new_bottom <= info.screen_height;
}

void place_at(text_window& win, int new_left, int new_top)
{
    win.right = static_cast<int16_t>(win.right + (new_left - win.left));
    win.bottom = static_cast<int16_t>(win.bottom + (new_top - win.top));
    win.left = static_cast<int16_t>(new_left);
    win.top = static_cast<int16_t>(new_top);
}

}  // namespace

int16_t win_move(text_window& win, int16_t new_left, int16_t new_top)
{
    if (!win.image || !fits_at(win, new_left, new_top))
        return 1;
    win_hide(win);
    place_at(win, new_left, new_top);
    win_show(win);
    return 0;
}

int16_t win_relocate(text_window& win, int16_t new_left, int16_t new_top)
{
    if (!win.image || !fits_at(win, new_left, new_top))
        return 1;
    place_at(win, new_left, new_top);
    // A shown window is only repainted: the old place keeps its picture and
    // under keeps the cells saved there.
    win_show(win);
    return 0;
}
