// The frame characters of windows and boxes (code page 437), by style:
// single lines, double lines, any other style blanks.
#pragma once

#include <cstdint>

#include <daycount/winkit/text_window.h>

// The full block the shadows are drawn with.
inline constexpr uint8_t full_block = 219;

struct frame_set {
    uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

inline const frame_set& frame_for(int style)
{
    static constexpr frame_set single_frame{218, 196, 191, 179, 192, 217};
    static constexpr frame_set double_frame{201, 205, 187, 186, 200, 188};
    static constexpr frame_set blank_frame{32, 32, 32, 32, 32, 32};
    static_assert(win_frame_single == scr_box_single && win_frame_double == scr_box_double);
    return style == win_frame_single ? single_frame : style == win_frame_double ? double_frame : blank_frame;
}
