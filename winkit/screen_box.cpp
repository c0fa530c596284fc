// The screen box and the screen snapshot: a framed, shadowed box drawn
// straight onto the console and left as the console window, and one saved
// copy of the whole screen.
#include "winkit/screen_box.h"

#include <cstring>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "winkit/frames.h"

dc_cell* dc_snapshot_cells = nullptr;

namespace {


bool on_screen(int left, int top, int right, int bottom, const console_info& info)
{
    return left >= 1 && top >= 1 && left <= right && top <= bottom && right <= info.screen_width &&
           bottom <= info.screen_height;
}

char* repeat(char* out, uint8_t ch, int count)
{
    for (int i = 0; i < count; ++i)
        *out++ = static_cast<char>(ch);
    return out;
}

// The whole box as one text of w x h cells, rows joined by LF CR: the
// largest text scr_box writes, so its buffer serves the shadow runs too.
uint32_t box_text_size(int w, int h) { return static_cast<uint32_t>(h * (w + 2) + 1); }

void compose_box(char* out, int w, int h, const frame_set& f)
{
    for (int r = 1; r <= h; ++r) {
        const bool first = r == 1, last = r == h && h >= 2;
        const uint8_t left = first ? f.top_left : last ? f.bottom_left : f.vertical;
        const uint8_t middle = first || last ? f.horizontal : ' ';
        const uint8_t right = first ? f.top_right : last ? f.bottom_right : f.vertical;
        out = repeat(out, left, 1);
        out = repeat(out, middle, w - 2);
        if (w >= 2)
            out = repeat(out, right, 1);
        if (r < h) {
            *out++ = '\n';
            *out++ = '\r';
        }
    }
    *out = '\0';
}

// Full blocks in the shadow colour on the box's background, written with
// the wrap step at 0 so that no run leaves its row.
void draw_shadow(char* run, int left, int top, int right, int bottom, int colour)
{
    con_set_fg(colour);

    const int p = (bottom - top) / 5;
    const int s = p == 0 ? top + 1 : top + p;
    con_window(right + 1, s, right + 2, bottom + 1);
    for (int y = s; y <= bottom; ++y)
        con_puts("\xDB\xDB\r\n");

    const int d = right - left;
    const int q = d == 0 ? 0 : (3 * d - 1) / 20;
    const int x = q < 2 ? left + 2 : left + q;
    con_window(x, bottom + 1, right + 2, bottom + 2);
    *repeat(run, full_block, right + 2 - x + 1) = '\0';
    con_puts(run);
}

}  // namespace

int16_t scr_box(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t background,
                int16_t foreground, int16_t style, int16_t shadow_colour)
{
    con_window(left, top, right, bottom);
    con_set_bg(background);
    con_set_fg(foreground);
    con_goto(1, 1);
    console_info info;
    con_info(info);
    const int w = info.win_right - info.win_left + 1;
    const int h = info.win_bottom - info.win_top + 1;

    char* text = static_cast<char*>(mem_alloc_far(box_text_size(w, h)));
    if (!text) {
        con_printf("Error Mallocing\n");
        sys_exit(1);
    }
    compose_box(text, w, h, frame_for(style));
    con_wrap_step = 0;
    con_puts(text);

    // A box the console refused was drawn in the window in force; it gets no
    // shadow, and neither does a box whose shadow would leave the screen
    // (its writes would land inside the box).
    const bool placed = on_screen(left, top, right, bottom, info);
    if (shadow_colour != scr_box_no_shadow && placed && right + 2 <= info.screen_width &&
        bottom + 2 <= info.screen_height)
        draw_shadow(text, left, top, right, bottom, shadow_colour);
    con_wrap_step = 1;

    if (!placed)
        con_goto(1, 1);
    else if (style == scr_box_blank_whole || right - left < 2 || bottom - top < 2)
        con_window(left, top, right, bottom);  // also a box with no inside
    else
        con_window(left + 1, top + 1, right - 1, bottom - 1);
    con_set_fg(foreground);
    mem_free(text);
    return 0;
}

dc_cell* scr_snapshot(int16_t operation)
{
    console_info info;
    con_info(info);
    const int w = info.screen_width, h = info.screen_height;
    if (operation == scr_snapshot_save) {
        mem_free(dc_snapshot_cells);
        dc_snapshot_cells = static_cast<dc_cell*>(
            mem_alloc_far(static_cast<uint32_t>((w + 1) * (h + 1)) * sizeof(dc_cell)));
        if (dc_snapshot_cells)
            con_read_rect(1, 1, w, h, dc_snapshot_cells);
    } else if (operation == scr_snapshot_restore && dc_snapshot_cells) {
        con_write_rect(1, 1, w, h, dc_snapshot_cells);
        mem_free(dc_snapshot_cells);
        dc_snapshot_cells = nullptr;
    }
    return dc_snapshot_cells;
}
