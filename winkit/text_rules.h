// The rules every line writer shares: which bytes are skipped, the colour
// codes, how a colour pair with -1 ("keep") sets an attribute, and how the
// placement argument puts a line into a window.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "winkit/window_geometry.h"

// How a writer reads its text.
enum class text_kind : uint8_t {
    coded,   // "//" and a code letter switch the foreground
    plain,   // every byte but the skipped ones is a character
    shaded,  // plain, and byte 255 is a yellow light-shade marker cell
};

// Line feed, carriage return, bell and backspace take no cell.
inline bool skipped_byte(uint8_t b) { return b == 10 || b == 13 || b == 7 || b == 8; }

// The foreground of a colour-code letter, or -1 when it is none.
inline int code_colour(uint8_t letter)
{
    switch (letter) {
    case 'k': return 0;
    case 'b': return 1;
    case 'g': return 2;
    case 'c': return 3;
    case 'r': return 4;
    case 'm': return 5;
    case 'n': return 6;
    case 'w': return 7;
    case 'K': return 8;
    case 'B': return 9;
    case 'G': return 10;
    case 'C': return 11;
    case 'R': return 12;
    case 'M': return 13;
    case 'Y': return 14;
    case 'W': return 15;
    default: return -1;
    }
}

// A cell's new attribute from its old one and a colour pair, -1 keeping
// that half.  Only the low three bits of a background count.
inline uint8_t apply_colours(uint8_t old, int bg, int fg)
{
    const int back = bg == -1 ? (old & 0xF0) : (bg & 7) * 16;
    const int fore = fg == -1 ? (old & 0x0F) : fg;
    return static_cast<uint8_t>(back + fore);
}

// Walks a text cell by cell: each call gives the next byte that takes a
// cell, with the foreground in force for it, or false at the end.
struct text_walker {
    const uint8_t* p;
    text_kind kind;
    int fg;

    text_walker(const char* text, text_kind k, int start_fg)
        : p(reinterpret_cast<const uint8_t*>(text)), kind(k), fg(start_fg)
    {
    }

    bool next(uint8_t& ch)
    {
        for (; *p; ++p) {
            if (skipped_byte(*p))
                continue;
            if (kind == text_kind::coded && p[0] == '/' && p[1] == '/' && code_colour(p[2]) >= 0) {
                fg = code_colour(p[2]);
                p += 2;
                continue;
            }
            ch = *p++;
            return true;
        }
        return false;
    }
};

// The number of cells a text takes.
inline int visible_length(const char* text, text_kind kind)
{
    text_walker walk(text, kind, 0);
    uint8_t ch;
    int n = 0;
    while (walk.next(ch))
        ++n;
    return n;
}

// Where a line starts in a window and how many characters it may place.
struct line_place {
    bool write;     // false: nothing is written and nothing copied
    int start;      // S: the screen column of the first character
    int allowance;  // A: the most characters placed
};

inline int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Only a centred or right-aligned text is measured.
inline line_place place_line(const text_window& win, const window_geometry& g, int col,
                             const char* text, text_kind kind)
{
    if (col == place_left_fill || col == place_left)
        return {true, g.first_column, g.width};
    if (col == place_centre) {
        int o = floor_half(g.width - 1) - floor_half(visible_length(text, kind) - 1);
        o = o < 0 ? 0 : o;
        return {true, g.first_column + o, g.width - o};
    }
    if (col == place_right) {
        const int length = visible_length(text, kind);
        int o = g.width - length < 0 ? 0 : g.width - length;
        return {true, g.first_column + o, g.width - o};
    }
    if (col >= win.right)
        return {false, 0, 0};
    if (col == 0)
        return {true, win.left, g.width};
    if (col > 0)
        return {true, g.first_column + col, g.width - col};
    return {true, g.first_column, g.width};
}

// The formatted writers' buffer: 99 characters and the terminator.  A longer
// text is cut at 99 characters; a format that fails gives an empty text.
using format_buffer = char[100];

__attribute__((format(printf, 2, 0))) inline void format_text(format_buffer& buffer,
                                                              const char* format, va_list args)
{
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0)
        buffer[0] = '\0';
}
