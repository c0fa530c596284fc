// The console's operations on its model (console_state.h): the screen
// cells, the console window, the cursor, the current attribute, the wrap
// step and the speaker record.  What is drawn and heard is the back end's
// (backend.h), reached at the flush points.
#include <daycount/platform/console.h>

#include <cstdarg>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/console_state.h"
#include "platform/core/format.h"

namespace {

// Keeps a text screen in memory and feeds it from strings, one byte at a time through put_byte,
// which writes cells, moves the cursor and scrolls. Those steps change only dc_console;
// con_get_key calls con_flush before it takes a key. Cursor positions count from 1 inside the
// window, while window edges and the rectangle calls count from 1 on the whole screen. Speaker
// calls are recorded and also passed straight to the back end. A key source, when set, takes the
// place of the back end's keys.
dc_key_source current_key_source = nullptr;
void* current_key_context = nullptr;

int window_width() { return dc_console.win_right - dc_console.win_left + 1; }
int window_height() { return dc_console.win_bottom - dc_console.win_top + 1; }

// Both the window edge and the position count from 1, hence the 2: with win_left 11, x = 1 is
// column index 10. Nothing is checked here, so callers must keep x and y inside the window.
dc_cell& cell_at(int x, int y)  // window-relative
{
    return dc_console.screen[dc_console.win_top + y - 2][dc_console.win_left + x - 2];
}

void blank_cells(dc_cell* first, int count)
{
    for (int i = 0; i < count; ++i)
        first[i] = dc_cell{' ', dc_console.attribute};
}

// The window's contents move up one row; a blank row enters at the bottom.
void scroll_window()
{
    dc_console_state& c = dc_console;
    int width = window_width();
    // Since rows count from 1, screen[row] is the row below screen[row - 1]. Going from the top
    // down copies each row before it is overwritten. A window one row high skips the loop and is
    // just blanked.
    for (int row = c.win_top; row < c.win_bottom; ++row)
        std::memmove(&c.screen[row - 1][c.win_left - 1], &c.screen[row][c.win_left - 1],
                     sizeof(dc_cell) * width);
    blank_cells(&c.screen[c.win_bottom - 1][c.win_left - 1], width);
}

// The column stays as it is, so a new line at the left edge needs a CR as well. On the bottom row
// the cursor stays and the text moves instead.
void line_feed()
{
    if (dc_console.cur_y < window_height())
        ++dc_console.cur_y;
    else
        scroll_window();
}

void put_byte(uint8_t byte)
{
    dc_console_state& c = dc_console;
    switch (byte) {
    case 7:
        dc_console.speaker.push_back({dc_speaker_event::bell, 0});
        backend_bell();
        return;
    case 8:
        // Only moves the cursor, and never past column 1; the cell keeps its character.
        if (c.cur_x > 1)
            --c.cur_x;
        return;
    case 10:
        line_feed();
        return;
    case 13:
        c.cur_x = 1;
        return;
    default:
        break;
    }
    cell_at(c.cur_x, c.cur_y) = dc_cell{byte, c.attribute};
    if (c.cur_x < window_width()) {
        ++c.cur_x;
        return;
    }
    // The wrap comes as soon as the last column is filled, not with the next character. With a
    // wrap step of 1, a byte in the window's bottom right cell therefore scrolls it at once.
    c.cur_x = 1;
    for (int i = 0; i < con_wrap_step; ++i)
        line_feed();
}

bool rect_on_screen(int left, int top, int right, int bottom)
{
    return left >= 1 && top >= 1 && right <= con_screen_width && bottom <= con_screen_height &&
           left <= right && top <= bottom;
}

}  // namespace

void con_window(int left, int top, int right, int bottom)
{
    if (!rect_on_screen(left, top, right, bottom))
        return;
    dc_console.win_left = static_cast<uint8_t>(left);
    dc_console.win_top = static_cast<uint8_t>(top);
    dc_console.win_right = static_cast<uint8_t>(right);
    dc_console.win_bottom = static_cast<uint8_t>(bottom);
    // The cursor is relative to the window, so its old position could lie outside a smaller new
    // one.
    dc_console.cur_x = 1;
    dc_console.cur_y = 1;
}

void con_goto(int x, int y)
{
    if (x < 1 || y < 1 || x > window_width() || y > window_height())
        return;
    dc_console.cur_x = static_cast<uint8_t>(x);
    dc_console.cur_y = static_cast<uint8_t>(y);
}

void con_clear()
{
    for (int y = 1; y <= window_height(); ++y)
        blank_cells(&cell_at(1, y), window_width());
    dc_console.cur_x = 1;
    dc_console.cur_y = 1;
    if (window_width() == con_screen_width && window_height() == con_screen_height)
        con_screen_cleared();
}

void con_clear_eol()
{
    // The cursor's own cell is included: at column 78 of 80, three cells are blanked. The cursor
    // does not move.
    blank_cells(&cell_at(dc_console.cur_x, dc_console.cur_y),
                window_width() - dc_console.cur_x + 1);
}

void con_set_fg(int c)
{
    // Keeps the background (bits 4 to 6) and takes bit 7 from c along with the low four: 0x17 with
    // c = 0x8E becomes 0x9E, and a later c = 14 clears bit 7 again.
    dc_console.attribute = static_cast<uint8_t>((dc_console.attribute & 0x70) | (c & 0x8F));
}

void con_set_bg(int c)
{
    // Only the low three bits of c count, so 9 gives the same background as 1; bit 7 stays as
    // con_set_fg left it.
    dc_console.attribute =
        static_cast<uint8_t>((dc_console.attribute & 0x8F) | ((c * 16) & 0x70));
}

void con_puts(const char* text)
{
    for (const char* p = text; *p; ++p)
        put_byte(static_cast<uint8_t>(*p));
}

void con_printf(const char* format, ...)
{
    dc_formatted text;
    va_list args;
    va_start(args, format);
    int length = dc_vformat(text, format, args);
    va_end(args);
    if (length >= 0)
        con_puts(text.text);
    dc_format_release(text);
}

// The cells are packed row by row, so the caller's array must hold width times height of them. A
// rectangle not wholly on the screen copies nothing and returns 0.
int con_read_rect(int left, int top, int right, int bottom, dc_cell* cells)
{
    if (!rect_on_screen(left, top, right, bottom))
        return 0;
    int width = right - left + 1;
    for (int row = top; row <= bottom; ++row, cells += width)
        std::memcpy(cells, &dc_console.screen[row - 1][left - 1], sizeof(dc_cell) * width);
    return 1;
}

// Works on the screen whatever the window is, and neither moves the cursor nor wraps or scrolls.
int con_write_rect(int left, int top, int right, int bottom, const dc_cell* cells)
{
    if (!rect_on_screen(left, top, right, bottom))
        return 0;
    int width = right - left + 1;
    for (int row = top; row <= bottom; ++row, cells += width)
        std::memcpy(&dc_console.screen[row - 1][left - 1], cells, sizeof(dc_cell) * width);
    return 1;
}

void con_info(console_info& info)
{
    const dc_console_state& c = dc_console;
    info.win_left = c.win_left;
    info.win_top = c.win_top;
    info.win_right = c.win_right;
    info.win_bottom = c.win_bottom;
    info.attribute = c.attribute;
    info.normal_attribute = c.normal_attribute;
    info.mode = 3;  // 80 x 25 colour text
    info.screen_height = con_screen_height;
    info.screen_width = con_screen_width;
    info.cur_x = c.cur_x;
    info.cur_y = c.cur_y;
}

void con_cursor(int shape)
{
    if (shape >= 0 && shape <= 2)
        dc_console.shape = static_cast<dc_cursor_shape>(shape);
}

void con_set_key_source(dc_key_source source, void* context)
{
    current_key_source = source;
    current_key_context = context;
}

int con_get_key()
{
    if (!current_key_source)
        backend_await_key();
    con_flush();
    if (!current_key_source)
        return backend_read_key();
    int key = current_key_source(current_key_context);
    if (key == dc_key_resize)
        con_flush();  // the screen again, in the terminal's new size
    return key;
}

char* con_read_line(char* buffer)
{
    // The first byte is the limit, terminator included: 5 allows four characters, and the buffer
    // then needs 7 bytes. The count goes into buffer[1] and the text starts at buffer[2].
    int limit = static_cast<uint8_t>(buffer[0]);
    int count = 0;
    char* text = buffer + 2;
    for (;;) {
        int key = con_get_key();
        // The text is left unterminated and buffer[1] unset, so the caller must not use the buffer
        // after nullptr.
        if (key == dc_key_end_of_input)
            return nullptr;
        if (key == '\r' || key == '\n') {
            buffer[1] = static_cast<char>(count);
            text[count] = '\0';
            return text;
        }
        if (key == '\b' || key == 0x7F || key == dc_key_left) {
            if (count > 0) {
                --count;
                con_puts("\b \b");
            }
            continue;
        }
        // Extended keys are ignored, and so is NUL, which cannot be stored.
        if (key >= dc_key_extended || key <= 0 || count >= limit - 1)
            continue;
        char echo[2] = {static_cast<char>(key), '\0'};
        text[count++] = echo[0];
        con_puts(echo);
    }
}

void spk_tone(int hertz)
{
    // A tone this low is neither recorded nor sounded, and one already sounding is not stopped.
    if (hertz <= 18)
        return;
    dc_console.speaker.push_back({dc_speaker_event::tone, hertz});
    backend_tone(hertz);
}

void spk_delay(int milliseconds)
{
    dc_console.speaker.push_back({dc_speaker_event::delay, milliseconds});
    // A zero or negative delay is still recorded but does not reach the back end.
    if (milliseconds > 0)
        backend_delay(milliseconds);
}

void spk_off()
{
    dc_console.speaker.push_back({dc_speaker_event::off, 0});
    backend_tone_off();
}
