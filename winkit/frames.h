// The frame characters of windows and boxes (code page 437), by style:
// 1 single lines, 2 double lines, any other style blanks.
#pragma once

#include <cstdint>

struct frame_set {
    uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

inline const frame_set& frame_for(int style)
{
    static constexpr frame_set single_frame{218, 196, 191, 179, 192, 217};
    static constexpr frame_set double_frame{201, 205, 187, 186, 200, 188};
    static constexpr frame_set blank_frame{32, 32, 32, 32, 32, 32};
    return style == 1 ? single_frame : style == 2 ? double_frame : blank_frame;
}
