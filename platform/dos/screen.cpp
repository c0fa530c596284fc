// The renderers on DOS.  The live screen is the PC's own: each flush copies
// the console model, cell by cell as the model holds them (character,
// attribute: the layout of text video memory), to B800:0000 and puts the
// cursor where the model has it (int 10h), so no byte is translated.  The
// text renderer writes the final screen to standard output as CP437 text,
// the ansi renderer as ANSI.SYS reads it.  DOS has no alternate screen: the
// one asked for is the screen as it was, saved when it comes up and put
// back, with the cursor, when it is left or the run ends.
#include "platform/dos/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/console_state.h"
#include "platform/core/render_choice.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"

namespace {

constexpr uint16_t video_segment = 0xB800;
constexpr size_t screen_bytes = sizeof dc_console.screen;
static_assert(screen_bytes == con_screen_width * con_screen_height * 2);

// The cursor's scan lines in mode 3 (int 10h 01h, which a VGA BIOS scales
// to its own cell): a line at the bottom, the whole cell, or none.
constexpr uint16_t cursor_lines_normal = 0x0607;
constexpr uint16_t cursor_lines_block = 0x0007;
constexpr uint16_t cursor_lines_hidden = 0x2000;

dc_render_mode mode = dc_render_mode::none;
bool active = false;
bool live = false;  // drawn in video memory

// The screen from before the alternate one: what video memory and the
// cursor showed, and the model that had been drawn there.
struct saved_screen {
    uint8_t video[screen_bytes];
    dc_cell model[con_screen_height][con_screen_width];
    uint16_t cursor_position, cursor_lines;
};
bool alternate_wanted = false;
bool alternate_up = false;
saved_screen* alternate = nullptr;  // the screen from before, when there was room for it

void set_cursor(uint16_t position, uint16_t lines)
{
    pc_regs r;
    r.ax = 0x0200;
    r.dx = position;
    pc_video(r);
    r = pc_regs{};
    r.ax = 0x0100;
    r.cx = lines;
    pc_video(r);
}

// int 10h 03h: the cursor's row and column (DX) and its lines (CX).
void get_cursor(uint16_t& position, uint16_t& lines)
{
    pc_regs r;
    r.ax = 0x0300;
    pc_video(r);
    position = r.dx;
    lines = r.cx;
}

uint16_t model_cursor_position()
{
    const dc_console_state& c = dc_console;
    int row = c.win_top + c.cur_y - 2;
    int column = c.win_left + c.cur_x - 2;
    return static_cast<uint16_t>(row << 8 | column);
}

uint16_t model_cursor_lines(bool final)
{
    switch (dc_console.shape) {
    case dc_cursor_shape::block: return cursor_lines_block;
    // The end of the run never leaves the cursor hidden.
    case dc_cursor_shape::hidden: return final ? cursor_lines_normal : cursor_lines_hidden;
    default: return cursor_lines_normal;
    }
}

// Keeps what video memory and the cursor show now, and the model drawn
// there; false when there is no room for it.
bool bring_up_alternate()
{
    alternate = static_cast<saved_screen*>(std::malloc(sizeof(saved_screen)));
    if (!alternate)
        return false;
    pc_far_copy_in(alternate->video, video_segment, 0, screen_bytes);
    std::memcpy(alternate->model, dc_console.screen, sizeof alternate->model);
    get_cursor(alternate->cursor_position, alternate->cursor_lines);
    alternate_up = true;
    return true;
}

// Video memory and the cursor as they were before the alternate screen.
// `drawn` becomes the model as it was drawn then, so that a flush draws
// over it only the cells that have changed since.
void put_back_alternate(const dc_cell (*&drawn)[con_screen_width])
{
    alternate_up = false;
    pc_far_copy_out(video_segment, 0, alternate->video, screen_bytes);
    set_cursor(alternate->cursor_position, alternate->cursor_lines);
    drawn = alternate->model;
}

void forget_alternate()
{
    std::free(alternate);
    alternate = nullptr;
}

void draw_cells(const dc_cell (*drawn)[con_screen_width])
{
    if (!drawn) {
        pc_far_copy_out(video_segment, 0, dc_console.screen, screen_bytes);
        return;
    }
    for (int r = 0; r < con_screen_height; ++r)
        for (int c = 0; c < con_screen_width; ++c)
            if (!(dc_console.screen[r][c] == drawn[r][c]))
                pc_far_copy_out(video_segment, static_cast<uint16_t>((r * con_screen_width + c) * 2),
                                &dc_console.screen[r][c], 2);
}

void draw(bool final)
{
    const dc_cell (*drawn)[con_screen_width] = nullptr;  // every cell
    if (alternate_up && (final || !alternate_wanted)) {
        // Left, or the end of the run leaves it: what was there before
        // shows again, the cursor where it was.
        put_back_alternate(drawn);
        if (final) {
            forget_alternate();
            return;
        }
    }
    draw_cells(drawn);
    if (!alternate_up)
        forget_alternate();
    set_cursor(model_cursor_position(), model_cursor_lines(final));
}

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// Where a row's text ends for the final screens: after its last cell that
// is not a blank (the ansi form: nor a blank in colours other than the
// default's).
int text_end(const dc_cell* row, bool colours_count)
{
    int end = con_screen_width;
    while (end > 0 && is_blank(row[end - 1].ch) &&
           (!colours_count || (row[end - 1].attr & 0x7F) == 0x07))
        --end;
    return end;
}

// ANSI.SYS's colour numbers run in the other bit order: PC 1 (blue) is 4.
int ansi_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void put_sgr(int attribute)
{
    if ((attribute & 0x7F) == 0x07 && !(attribute & 0x80)) {
        std::fputs("\x1b[m", stdout);
        return;
    }
    std::printf("\x1b[0%s;%d;%d%sm", attribute & 0x08 ? ";1" : "", 30 + ansi_colour(attribute & 7),
                40 + ansi_colour((attribute >> 4) & 7), attribute & 0x80 ? ";5" : "");
}

// The final screen on standard output: each row up to its text's end, a
// line each, the blank rows after the last one dropped.  0 or the errno
// value of the failed write.
int write_final_screen(bool ansi)
{
    int rows = con_screen_height;
    while (rows > 0 && text_end(dc_console.screen[rows - 1], ansi) == 0)
        --rows;
    for (int r = 0; r < rows; ++r) {
        const dc_cell* row = dc_console.screen[r];
        int end = text_end(row, ansi);
        int attribute = 0x07;
        for (int c = 0; c < end; ++c) {
            if (ansi && row[c].attr != attribute)
                put_sgr(attribute = row[c].attr);
            std::fputc(is_blank(row[c].ch) ? ' ' : row[c].ch, stdout);
        }
        if (ansi && attribute != 0x07)
            std::fputs("\x1b[m", stdout);
        std::fputc('\n', stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return errno ? errno : EIO;
    return 0;
}

bool final_screen_only() { return mode == dc_render_mode::text || mode == dc_render_mode::ansi; }

}  // namespace

dc_render_mode con_choose_renderer()
{
    dc_render_mode asked;
    if (dc_asked_renderer(asked))
        return asked;
    return dos_is_console_output(dos_stdout) ? dc_render_mode::tty : dc_render_mode::text;
}

void con_open(dc_render_mode m) { con_open_on(m, dos_stdout); }

// DOS has one screen, and standard output is the one place for a final
// screen: the descriptor is not needed.
void con_open_on(dc_render_mode m, int)
{
    if (active)
        con_close();
    mode = m;
    active = true;
    live = mode == dc_render_mode::tty;
    alternate_wanted = false;
}

void con_flush()
{
    if (active && live)
        draw(false);
}

int con_close()
{
    if (!active)
        return 0;
    active = false;
    if (live)
        draw(true);
    live = false;
    if (mode == dc_render_mode::text || mode == dc_render_mode::ansi)
        return write_final_screen(mode == dc_render_mode::ansi);
    return 0;
}

void con_screen_cleared() {}

void con_ring_bell()
{
    if (!active || !live)
        return;
    pc_regs r;
    r.ax = 0x0E07;  // the BIOS beeps for a BEL written to the screen
    pc_video(r);
}

bool con_delays_wait() { return active && live; }

bool con_seven_bit() { return false; }

bool con_alternate_screen(bool on)
{
    if (!active || !live)
        return false;
    alternate_wanted = on;
    return !on || alternate_up || bring_up_alternate();
}

bool con_terminal_size(int& rows, int& columns)
{
    if (!active || !live)
        return false;
    rows = con_screen_height;
    columns = con_screen_width;
    return true;
}

bool con_output_terminal_size(int& rows, int& columns)
{
    if (!dos_is_console_output(dos_stdout))
        return false;
    rows = con_screen_height;
    columns = con_screen_width;
    return true;
}

// The PC's screen is the model's size: nothing is ever cut.
bool con_cut_off(int, int, int, int, int&, int&) { return false; }

// Every flush draws every cell.
void con_repaint() {}

bool con_prompts_needed()
{
    if (!dos_is_console_input(dos_stdin) || (active && live))
        return false;
    // Such a renderer draws the live screen at the first key wait, unless
    // its text was asked for on the console.
    return !(active && final_screen_only() && !dos_is_console_output(dos_stdout));
}

void con_prompt(const char* text) { std::fputs(text, stderr); }

char* con_prompt_line(char* buffer, int size)
{
    // 21h 0Ah: a line with DOS's own editing; Ctrl-Z first is the end.
    unsigned char line[2 + 256];
    line[0] = static_cast<unsigned char>(size < 255 ? size : 255);
    line[1] = 0;
    pc_regs r;
    r.ax = 0x0A00;
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line));
    pc_dos(r);
    std::fputs("\n", stderr);
    int count = line[1];
    if (count > 0 && line[2] == 0x1A)
        return nullptr;
    if (count > size - 1)
        count = size - 1;
    std::memcpy(buffer, line + 2, static_cast<size_t>(count));
    buffer[count] = '\0';
    return buffer;
}

void con_keyboard_awaited()
{
    if (!active || live || !final_screen_only() || dos_is_console_output(dos_stdout))
        return;
    // Drawn over the screen as it was, which comes back when the run
    // ends: only the final screen, on standard output, stays.
    live = true;
    alternate_wanted = bring_up_alternate();
    draw(false);
}

void con_interrupted()
{
    if (active && live)
        draw(false);
    int lowest = 0;  // 1-based; 0: nothing drawn
    for (int r = con_screen_height; r >= 1 && lowest == 0; --r)
        for (const dc_cell& cell : dc_console.screen[r - 1])
            if (!is_blank(cell.ch) || (cell.attr & 0x70) != 0) {
                lowest = r;
                break;
            }
    if (lowest == con_screen_height) {
        pc_regs r;
        r.ax = 0x0601;  // the whole screen up one row, a blank one below
        r.bx = 0x0700;
        r.dx = static_cast<uint16_t>((con_screen_height - 1) << 8 | (con_screen_width - 1));
        pc_video(r);
        lowest = con_screen_height - 1;
    }
    set_cursor(static_cast<uint16_t>(lowest << 8), cursor_lines_normal);
}
