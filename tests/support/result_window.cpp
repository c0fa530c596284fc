/*
 * Turns the golden window picture into the rows a screen shows, by walking its UTF-8 bytes and
 * counting cells.
 */
#include "support/result_window.h"

namespace {

// The rows of the window, each after 24 blanks and cut after `width` cells.
std::string placed_rows(int width, bool trimmed, const char* between)
{
    std::string out;
    std::string row(24, ' ');
    int cells = 24;
    auto end_row = [&] {
        // On an all-blank row the search gives npos, and npos + 1 is 0, so the whole row goes.
        if (trimmed)
            row.erase(row.find_last_not_of(' ') + 1);
        out += row;
    };
    for (const char* p = christmas_1995_window; *p;) {
        if (*p == '\n') {
            end_row();
            out += between;
            row.assign(24, ' ');
            cells = 24;
            ++p;
            continue;
        }
        size_t length = 1;
        // Continuation bytes belong to the character before them: '╔' is three bytes but one cell.
        while ((p[length] & 0xC0) == 0x80)
            ++length;
        if (cells < width)
            row.append(p, length);
        ++cells;
        p += length;
    }
    end_row();
    return out;
}

}  // namespace

std::string christmas_1995_rows(int width) { return placed_rows(width, false, "\n"); }

std::string christmas_1995_text_screen() { return "\n\n\n\n" + placed_rows(80, true, "\n") + "\n"; }
