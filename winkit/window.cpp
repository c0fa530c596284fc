// The window record's lifecycle: composing a framed, shadowed window off
// screen, showing it, hiding it and releasing its buffers.
#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "winkit/frames.h"
#include "winkit/window_geometry.h"

namespace {

void fill_row(dc_cell* first, uint8_t left, uint8_t middle, uint8_t right, int width, uint8_t attr)
{
    first[0] = dc_cell{left, attr};
    for (int i = 1; i < width - 1; ++i)
        first[i] = dc_cell{middle, attr};
    first[width - 1] = dc_cell{right, attr};
}

// Shades `count` cells, `step` cells apart, in the given style: the
// character dimmed or covered by a block; styles without shadow cells keep
// them.
void shade(dc_cell* first, int count, int step, int16_t style)
{
    switch (style) {
    case win_shadow_dim:
        for (int i = 0; i < count; ++i)
            first[i * step].attr = 7;
        break;
    case win_shadow_black:
    case win_shadow_grey: {
        const dc_cell block{full_block, static_cast<uint8_t>(style == win_shadow_black ? 0 : 8)};
        for (int i = 0; i < count; ++i)
            first[i * step] = block;
        break;
    }
    default:
        break;
    }
}

// Where the shadow starts: the first shaded row of the right-hand part and
// the first shaded column of the bottom margin, 1-based in the body, from
// the body's height less one (d) and width less one (e).
struct shadow_start {
    int row, column;
};
shadow_start shadow_start_of(int d, int e)
{
    return {d / 5 > 2 ? d / 5 : 2, e >= 1 && (3 * e - 1) / 20 > 2 ? (3 * e - 1) / 20 : 2};
}

// The body's frame and inside, in the window's colours, on an image of
// `width` cells a row.
void draw_body(dc_cell* image, int width, int body_width, int body_height, int16_t frame_style, uint8_t attr)
{
    const frame_set& f = frame_for(frame_style);
    fill_row(image, f.top_left, f.horizontal, f.top_right, body_width, attr);
    for (int r = 2; r < body_height; ++r)
        fill_row(image + (r - 1) * width, f.vertical, ' ', f.vertical, body_width, attr);
    if (body_height >= 2)
        fill_row(image + (body_height - 1) * width, f.bottom_left, f.horizontal, f.bottom_right, body_width,
                 attr);
}

// The shadow's two columns right of the body and its margin row below.
void draw_shadow(dc_cell* image, int width, int height, int body_height, shadow_start start, int16_t style)
{
    const int rows = body_height - start.row + 1;
    dc_cell* shaded_row = image + (start.row - 1) * width;
    shade(shaded_row + width - 2, rows, width, style);
    shade(shaded_row + width - 1, rows, width, style);
    dc_cell* margin = image + (height - 1) * width;
    shade(margin + start.column - 1, width - start.column + 1, 1, style);
}

}  // namespace

int16_t win_create(text_window& win, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   int16_t background, int16_t foreground, int16_t frame_style,
                   int16_t shadow_style)
{
    console_info info;
    con_info(info);
    const int sw = info.screen_width, sh = info.screen_height;
    if (left < 1 || top < 1 || right > sw || bottom > sh)
        return 1;
    const int body_width = right - left + 1, body_height = bottom - top + 1;
    if (body_width < 2 || body_height < 1)
        return 1;

    win.left = left;
    win.top = top;
    win.right = right;
    win.bottom = bottom;
    win.shown = 0;
    // A shadow that would leave the screen is dropped.
    if (shadow_style != win_shadow_none && (right > sw - 3 || bottom > sh - 2))
        shadow_style = win_shadow_none;
    if (shadow_style != win_shadow_none) {
        win.right = static_cast<int16_t>(right + 2);
        win.bottom = static_cast<int16_t>(bottom + 1);
    }
    win.frame = frame_style == win_frame_single || frame_style == win_frame_double ? frame_style : win_frame_none;
    win.shadow = shadow_style;

    const int width = win.right - win.left + 1, height = win.bottom - win.top + 1;
    const uint32_t bytes = static_cast<uint32_t>(width * height) * sizeof(dc_cell);
    win.image = nullptr;
    win.under = nullptr;
    auto* image = static_cast<dc_cell*>(mem_alloc_far(bytes));
    if (!image)
        return 1;
    auto* under = static_cast<dc_cell*>(mem_alloc_far(bytes));
    if (!under) {
        mem_free(image);
        return 1;
    }
    win.image = image;
    con_read_rect(win.left, win.top, win.right, win.bottom, image);

    draw_body(image, width, body_width, body_height, frame_style,
              static_cast<uint8_t>((background & 7) * 16 + foreground));
    if (shadow_style != win_shadow_none && body_height >= 2)
        draw_shadow(image, width, height, body_height, shadow_start_of(bottom - top, right - left), shadow_style);

    win.under = under;
    con_read_rect(win.left, win.top, win.right, win.bottom, under);
    return 0;
}

void win_show(text_window& win)
{
    if (!win.image)
        return;
    if (win.shown != 1)
        con_read_rect(win.left, win.top, win.right, win.bottom, win.under);
    con_write_rect(win.left, win.top, win.right, win.bottom, win.image);
    win.shown = 1;
}

void win_hide(text_window& win)
{
    if (!win.image || !win.under)
        return;
    con_write_rect(win.left, win.top, win.right, win.bottom, win.under);
    win.shown = 0;
}

void win_free(text_window& win)
{
    if (win.shown == 1) {
        win.shown = 0;
        win_hide(win);
    }
    mem_free(win.image);
    mem_free(win.under);
    win.image = nullptr;
    win.under = nullptr;
}
