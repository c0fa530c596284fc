// The console's text output under a fuzzed console window, wrap step and
// cursor.  Checked after every operation: the cursor lies inside the console
// window; no cell outside the console window changes; a refused con_window or
// con_goto changes nothing.  Written one byte at a time, each byte does what
// the console's writing rules say: a character lands at the cursor in the
// current attribute, 8 and 13 move the cursor, 10 and a wrap move it down or
// scroll the window, 7 rings the bell.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/core/console_state.h"

namespace {

// A rectangle in screen coordinates, counted from 1 with both edges inside it, so left 10 and
// right 20 make a width of 11. The holds test takes screen coordinates too, while the console's
// cursor is counted from the window's top left corner.
struct window_now {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Returns a copy, so a window read before an operation still describes the old rectangle after
// con_window has changed the live one.
window_now current_window()
{
    const dc_console_state& c = dc_console;
    return {c.win_left, c.win_top, c.win_right, c.win_bottom};
}

// Reads the live console, so a failed check reports the state the operation left, not the one it
// started from.
std::string cursor_text()
{
    return "cursor (" + std::to_string(dc_console.cur_x) + "," +
           std::to_string(dc_console.cur_y) + ") window " +
           std::to_string(dc_console.win_left) + "," + std::to_string(dc_console.win_top) +
           "-" + std::to_string(dc_console.win_right) + "," +
           std::to_string(dc_console.win_bottom) + " wrap " + std::to_string(con_wrap_step);
}

// The rules that hold after any operation. The caller passes the window the operation ran in, or
// the new one after con_window, and a screen copied before the operation.
void check_common(const window_now& w, const screen_copy& before, const std::string& what)
{
    const dc_console_state& c = dc_console;
    FUZZ_CHECK(c.win_left >= 1 && c.win_left <= c.win_right && c.win_right <= con_screen_width &&
                   c.win_top >= 1 && c.win_top <= c.win_bottom &&
                   c.win_bottom <= con_screen_height,
               what + ": console window off the screen, " + cursor_text());
    FUZZ_CHECK(c.cur_x >= 1 && c.cur_x <= w.width() && c.cur_y >= 1 && c.cur_y <= w.height(),
               what + ": cursor outside the console window, " + cursor_text());
    // Whole rows are compared first, and only a row that differs is searched cell by cell. Changes
    // inside the window are allowed here.
    for (int y = 1; y <= con_screen_height; ++y) {
        const dc_cell* was = before.cells[y - 1];
        const dc_cell* now = dc_console.screen[y - 1];
        if (std::memcmp(was, now, sizeof before.cells[0]) == 0)
            continue;
        for (int x = 1; x <= con_screen_width; ++x)
            if (!w.holds(x, y))
                FUZZ_CHECK(was[x - 1] == now[x - 1],
                           what + ": cell (" + std::to_string(x) + "," + std::to_string(y) +
                               ") outside the console window changed, " + cursor_text());
    }
}

// The window's cells move up `rows` rows in copy, blank rows in attr
// entering below.
void scroll(screen_copy& copy, const window_now& w, int rows, uint8_t attr)
{
    // Going from the top down, each source row lies below its target and is read before it is
    // overwritten. With rows 5 to 8 and a scroll of 2, row 5 takes row 7, row 6 takes row 8, and
    // rows 7 and 8 become blank. A scroll of the window's height or more blanks it all.
    for (int row = w.top; row <= w.bottom; ++row)
        for (int col = w.left; col <= w.right; ++col)
            copy.cells[row - 1][col - 1] =
                row + rows <= w.bottom ? copy.cells[row + rows - 1][col - 1] : dc_cell{' ', attr};
}

// One byte through con_puts, checked against the writing rules: the screen
// and the cursor it must leave are worked out first.
void put_one(uint8_t byte)
{
    // Everything the expectation rests on is read before con_puts runs, since the call changes the
    // same global console.
    const window_now w = current_window();
    const int x = dc_console.cur_x, y = dc_console.cur_y;
    const uint8_t attr = dc_console.attribute;
    const size_t speaker_before = dc_console.speaker.size();
    screen_copy want = copy_screen();
    const char text[2] = {static_cast<char>(byte), '\0'};
    con_puts(text);

    int want_x = x, want_y = y;
    switch (byte) {
    case 7: break;
    case 8: want_x = x > 1 ? x - 1 : 1; break;
    case 13: want_x = 1; break;
    // A line feed keeps the column. On the bottom row the cursor stays where it is and the window
    // scrolls by one row instead.
    case 10:
        if (y < w.height())
            want_y = y + 1;
        else
            scroll(want, w, 1, attr);
        break;
    default:
        // Window and cursor both count from 1 and the array from 0, hence the 2: with top 5, left
        // 10 and the cursor at (1,1), the cell is cells[4][9]. It is set before a wrap scrolls, so
        // the new character moves up with its row.
        want.cells[w.top + y - 2][w.left + x - 2] = dc_cell{byte, attr};
        if (x < w.width()) {
            want_x = x + 1;
        } else {
            // Past the right edge: to the left column, con_wrap_step rows
            // down, scrolling what goes below the bottom row.
            const int overflow = y + con_wrap_step > w.height() ? y + con_wrap_step - w.height() : 0;
            want_x = 1;
            // In a window 10 rows high, a wrap from row 9 with a step of 3 overflows by 2, so the
            // window scrolls two rows and the cursor ends on row 10. A step of 0 returns to column
            // 1 of the same row.
            want_y = y + con_wrap_step - overflow;
            if (overflow > 0)
                scroll(want, w, overflow, attr);
        }
        break;
    }
    auto what = [&] {
        return "byte " + std::to_string(byte) + " at (" + std::to_string(x) + "," +
               std::to_string(y) + "): ";
    };
    FUZZ_CHECK(dc_console.cur_x == want_x && dc_console.cur_y == want_y,
               what() + "cursor should be (" + std::to_string(want_x) + "," +
                   std::to_string(want_y) + "), " + cursor_text());
    // The whole screen is compared, so a stray change outside the window fails here as well.
    FUZZ_CHECK(std::memcmp(&want, dc_console.screen, sizeof want) == 0,
               what() + "the screen is not as written: " + describe_changes(want, copy_screen()));
    const bool bell = byte == 7;
    FUZZ_CHECK(dc_console.speaker.size() == speaker_before + (bell ? 1 : 0) &&
                   (!bell || dc_console.speaker.back().kind == dc_speaker_event::bell),
               what() + "the speaker record is wrong");
}

}  // namespace

// Console state is global and outlives a call, so each input starts with a reset and its own wrap
// step. Up to 64 operations follow, fewer if the input runs out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    console_reset();
    fill_screen_pattern(in.ConsumeIntegral<uint8_t>());
    con_wrap_step = static_cast<int16_t>(in.ConsumeIntegralInRange(0, 3));

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const window_now w = current_window();
        const screen_copy before = copy_screen();
        const int x = dc_console.cur_x, y = dc_console.cur_y;
        // Values 8 and 9 fall to the default case, so byte-by-byte writing and whole-string
        // con_puts each get two of the ten choices.
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            // The ranges begin below 1 and the corners are drawn independently, so reversed and
            // off-screen rectangles occur beside valid ones.
            const int l = in.ConsumeIntegralInRange(-2, 82), t = in.ConsumeIntegralInRange(-2, 27);
            const int r = in.ConsumeIntegralInRange(-2, 82), b = in.ConsumeIntegralInRange(-2, 27);
            con_window(l, t, r, b);
            const bool fits = l >= 1 && t >= 1 && l <= r && t <= b && r <= con_screen_width &&
                              b <= con_screen_height;
            const window_now now = current_window();
            if (fits) {
                FUZZ_CHECK(now.left == l && now.top == t && now.right == r && now.bottom == b &&
                               dc_console.cur_x == 1 && dc_console.cur_y == 1,
                           "con_window did not take a rectangle on the screen, " + cursor_text());
            } else {
                FUZZ_CHECK(now.left == w.left && now.top == w.top && now.right == w.right &&
                               now.bottom == w.bottom && dc_console.cur_x == x &&
                               dc_console.cur_y == y,
                           "con_window took a rectangle off the screen, " + cursor_text());
            }
            FUZZ_CHECK(std::memcmp(&before, dc_console.screen, sizeof before) == 0,
                       "con_window drew");
            // The cursor must fit the new window, so this case checks against it and then skips
            // the shared check below, which uses the old one.
            check_common(now, before, "con_window");
            continue;
        }
        case 1: {
            const int gx = in.ConsumeIntegralInRange(-2, 82), gy = in.ConsumeIntegralInRange(-2, 27);
            con_goto(gx, gy);
            // Positions are relative to the window: in one 11 columns wide, column 11 is taken and
            // column 12 refused, wherever the window stands.
            const bool inside = gx >= 1 && gy >= 1 && gx <= w.width() && gy <= w.height();
            FUZZ_CHECK(dc_console.cur_x == (inside ? gx : x) &&
                           dc_console.cur_y == (inside ? gy : y),
                       "con_goto " + std::to_string(gx) + "," + std::to_string(gy) + ": " +
                           cursor_text());
            break;
        }
        case 2: con_wrap_step = static_cast<int16_t>(in.ConsumeIntegralInRange(0, 3)); break;
        case 3:
            if (in.ConsumeBool())
                con_set_fg(in.ConsumeIntegral<int16_t>());
            else
                con_set_bg(in.ConsumeIntegral<int16_t>());
            break;
        case 4: {
            con_clear_eol();
            const int ay = w.top + y - 1;
            // The parentheses around the dc_cell value keep its comma from splitting the macro's
            // arguments.
            for (int col = w.left + x - 1; col <= w.right; ++col)
                FUZZ_CHECK(dc_console.screen[ay - 1][col - 1] == (dc_cell{' ', dc_console.attribute}),
                           "con_clear_eol left a cell, " + cursor_text());
            break;
        }
        case 5: {
            const std::string text = in.ConsumeRandomLengthString(300);
            // The fuzzed text is passed as an argument, so a percent sign in it is plain text and
            // not a conversion.
            con_printf("%s", text.c_str());
            break;
        }
        case 6:
        case 7: {
            const std::string text = in.ConsumeRandomLengthString(300);
            con_puts(text.c_str());
            break;
        }
        default: {
            const std::string text = in.ConsumeRandomLengthString(200);
            // NUL is skipped because con_puts would get an empty string, while put_one would
            // expect a cell to be written.
            for (char each : text)
                if (each != '\0')
                    put_one(static_cast<uint8_t>(each));
            break;
        }
        }
        // The cases that reach this point leave the window alone, so the one read before the
        // operation still applies.
        check_common(w, before, "operation");
    }
    return 0;
}
