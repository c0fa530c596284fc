// The direct screen writers: a line of colour-coded or plain text at an
// absolute screen position, and a line centred in the console window.
#include <cstring>

#include <daycount/platform/system.h>

#include "winkit/text_rules.h"

namespace {

// One line onto one screen row, through a copy of the row segment it can
// reach: one rectangle read and one write, whatever the text.
void write_screen_line(int col, int row, int bg, int fg, const char* text, text_kind kind)
{
    console_info info;
    con_info(info);
    const int sw = info.screen_width, sh = info.screen_height;
    if (row > sh)
        return;
    if (row < 1)
        row = 1;
    const long long reach = col + static_cast<long long>(std::strlen(text)) + 1;
    const int end = reach < sw ? static_cast<int>(reach) : sw;
    // Characters that fall left of the screen's first column are dropped.
    const int first = col < 1 ? 1 : col;
    if (end < first)
        return;

    const int count = end - first + 1;
    auto* segment = static_cast<dc_cell*>(mem_alloc(static_cast<uint16_t>(count * sizeof(dc_cell))));
    if (!segment)
        return;
    con_read_rect(first, row, end, row, segment);
    text_walker walk(text, kind, fg);
    uint8_t ch;
    for (int x = col; x <= end && walk.next(ch); ++x) {
        if (x < first)
            continue;
        dc_cell& c = segment[x - first];
        c = dc_cell{ch, apply_colours(c.attr, bg, walk.fg)};
    }
    con_write_rect(first, row, end, row, segment);
    mem_free(segment);
}

using allocator = void* (*)(size_t size);

void* near_copy_block(size_t size)
{
    return size <= UINT16_MAX ? mem_alloc(static_cast<uint16_t>(size)) : nullptr;
}

void* far_copy_block(size_t size)
{
    return size <= UINT32_MAX ? mem_alloc_far(static_cast<uint32_t>(size)) : nullptr;
}

void write_copy(const char* copy) { con_puts(copy); }
void write_copy_formatted(const char* copy) { con_printf("%s", copy); }

// The centred line: the cursor's row (the row below for a text that begins
// with a line feed) is cleared and the text written from the column that
// centres it in the console window.
void centre_line(const char* text, allocator obtain, void (*write)(const char*))
{
    console_info info;
    con_info(info);
    const int w = info.win_right - info.win_left + 1;
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(obtain(size));
    if (!copy)
        return;
    std::memcpy(copy, text, size);

    const int target_row = copy[0] == '\n' ? info.cur_y + 1 : info.cur_y;
    // The first byte is never counted; a backspace is.
    int n = 0;
    if (copy[0] != '\0') {
        for (char* p = copy + 1; *p; ++p) {
            if (*p == '\n' || *p == '\r' || *p == '\a')
                continue;
            if (++n == w) {
                *p = '\0';
                break;
            }
        }
    }

    con_goto(1, target_row);
    con_clear_eol();
    con_goto((info.win_right - info.win_left) / 2 - n / 2 + 1, info.cur_y);
    write(copy);
    mem_free(copy);
}

}  // namespace

void scr_puts(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text)
{
    write_screen_line(col, row, bg, fg, text, text_kind::coded);
}

void scr_puts_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text)
{
    write_screen_line(col, row, bg, fg, text, text_kind::plain);
}

void scr_printf(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format, ...)
{
    format_buffer buffer;
    va_list args;
    va_start(args, format);
    format_text(buffer, format, args);
    va_end(args);
    write_screen_line(col, row, bg, fg, buffer, text_kind::coded);
}

void scr_printf_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format, ...)
{
    format_buffer buffer;
    va_list args;
    va_start(args, format);
    format_text(buffer, format, args);
    va_end(args);
    write_screen_line(col, row, bg, fg, buffer, text_kind::plain);
}

void scr_center(const char* text) { centre_line(text, near_copy_block, write_copy); }

void scr_center_far(const char* text) { centre_line(text, far_copy_block, write_copy_formatted); }
