/*
 * Reads rectangles of the console model's cells as text or hex attributes, and fills the cells
 * with known patterns. The readers build on rows, which turns each CP437 byte into UTF-8;
 * positions count from 1, the screen array from 0.
 */
#include "support/screen_text.h"

#include <cstdio>

#include "platform/core/console_state.h"
#include "platform/core/cp437.h"

std::string rows(int left, int top, int right, int bottom)
{
    std::string out;
    for (int r = top; r <= bottom; ++r) {
        if (r > top)
            out += '\n';
        for (int c = left; c <= right; ++c)
            out += cp437_utf8[dc_console.screen[r - 1][c - 1].ch];
    }
    return out;
}

std::string attrs(int left, int top, int right, int bottom)
{
    std::string out;
    // Two digits and the closing zero.
    char hex[3];
    for (int r = top; r <= bottom; ++r) {
        if (r > top)
            out += '\n';
        for (int c = left; c <= right; ++c) {
            std::snprintf(hex, sizeof hex, "%02X", dc_console.screen[r - 1][c - 1].attr);
            out += hex;
        }
    }
    return out;
}

std::string row_text(int row)
{
    std::string line = rows(1, row, con_screen_width, row);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string screen_text()
{
    std::string out;
    // Blank rows wait here until a later row has text: "a", blank, "c" gives "a\n\nc\n", while
    // blanks at the bottom are never added.
    std::string pending;
    for (int r = 1; r <= con_screen_height; ++r) {
        std::string line = row_text(r);
        if (line.empty()) {
            pending += '\n';
            continue;
        }
        out += pending;
        pending.clear();
        out += line;
        out += '\n';
    }
    return out;
}

std::string picture() { return rows(1, 1, 80, 25) + "\n" + attrs(1, 1, 80, 25); }

void fill_screen(uint8_t ch, uint8_t attr)
{
    for (auto& row : dc_console.screen)
        for (auto& each : row)
            each = dc_cell{ch, attr};
}

void paint_screen(char first)
{
    // Each row starts three letters further on: from 'a', the cell at x 2, y 1 gets 'f' and
    // attribute 0x43. Letters repeat every 26 columns, attributes every 16.
    for (int y = 0; y < con_screen_height; ++y)
        for (int x = 0; x < con_screen_width; ++x)
            dc_console.screen[y][x] = dc_cell{static_cast<uint8_t>(first + (x + 3 * y) % 26),
                                            static_cast<uint8_t>(0x40 + (x + y) % 16)};
}

void scribble_row(int y)
{
    // Here y counts from 1, unlike in paint_screen.
    for (auto& each : dc_console.screen[y - 1])
        each = dc_cell{'#', 0x07};
}
