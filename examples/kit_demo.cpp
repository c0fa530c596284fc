// A walk through the text-window kit: every operation in turn on the
// terminal, with a pause after each step (or a key press with --keys).  The
// bottom row says what the step did.  The last steps show the terminal
// session: code page 437 as the locale lets the terminal show it (UTF-8, or
// the VT100 line-drawing set and ASCII look-alikes under LC_ALL=C), and
// Ctrl-Z, fg and a resize, which redraw the screen from the console model.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <daycount/platform/console_render.h>
#include <daycount/platform/cp437_text.h>
#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

namespace {

bool wait_for_keys = false;
constexpr int pause_ms = 1500;

void step(const char* caption)
{
    scr_printf_plain(1, 25, 0, 15, "%-80.80s", caption);
    if (!wait_for_keys) {
        spk_delay(pause_ms);
        return;
    }
    // Input that ends (or a script feeding no keys) turns the pauses back on.
    // A resize is no key: the screen has been drawn again, and the wait goes on.
    int key;
    while ((key = con_get_key()) == dc_key_resize) {
    }
    if (key == dc_key_end_of_input)
        wait_for_keys = false;
}

void window_steps()
{
    text_window win{};
    if (win_create(win, 25, 5, 56, 11, 1, 15, win_frame_double, win_shadow_grey) != 0) {
        step("win_create failed: no memory");
        return;
    }
    win_puts(win, place_centre, 1, 1, 15, "Calender Date");
    win_puts(win, place_centre, 2, 1, 14, "//WColour //Ycodes //Cswitch //Rcolours");
    win_printf(win, place_centre, 4, 1, 15, "%s", "Netmail Day");
    win_printf(win, place_centre, 5, 1, 14, "%ld", 3280L);
    win_puts(win, 1, 6, 1, 11, "V2.0");
    win_show(win);
    step("win_create, win_puts and win_printf compose off screen; win_show puts it up");

    char line[64];
    cp437_from_utf8(line, sizeof line, "UTF-8: caf\u00e9 \u00bd\u00b0 \u2665\u2666\u2663\u2660");
    win_puts(win, place_centre, 3, 1, 10, line);
    step("cp437_from_utf8: a program's UTF-8 text as the writers' CP437");

    win_puts_plain(win, place_left_fill, 3, 1, 10, "plain: //W shows its slashes");
    step("win_puts_plain: slashes are ordinary characters");
    win_puts_shaded(win, place_right, 3, win_keep_colour, win_keep_colour, "\xff\xff\xff\xff\xff");
    step("win_puts_shaded: byte 255 becomes a yellow light-shade cell");

    win_recolor(win, 3, 14);
    step("win_recolor: new border colour, interior foregrounds kept");
    win_clear_line(win, 3, 3);
    step("win_clear_line: one interior row blanked");
    win_fill(win, 14, 176);
    step("win_fill: the interior filled with a character");
    win_clear(win);
    step("win_clear: the interior blanked, colours kept");
    for (int16_t corner : {win_corner_top_left, win_corner_top_right, win_corner_bottom_left,
                           win_corner_bottom_right})
        win_put_corner(win, corner, '*');
    step("win_put_corner: a character in each body corner");

    for (int16_t row = 1; row <= 5; ++row)
        win_printf(win, place_left, row, 3, 15, "line %d", row);
    step("five lines written");
    win_scroll_up(win, win_scroll_upward);
    step("win_scroll_up: the interior moved up one row");

    win_move(win, 44, 14);
    step("win_move: shown at a new place, the old place put back");
    win_relocate(win, 5, 3);
    step("win_relocate: shown at a new place, the old picture left behind");
    win_hide(win);
    step("win_hide: what lay under the window put back");
    win_free(win);
}

void screen_steps()
{
    scr_snapshot(scr_snapshot_save);
    step("scr_snapshot(scr_snapshot_save): the whole screen saved");

    scr_puts(3, 2, win_keep_colour, 14, "scr_puts: //Wwhite, //Rred, //Ggreen, ///Wone slash");
    scr_puts_plain(3, 3, 1, 15, "scr_puts_plain: //W as typed");
    scr_printf(3, 4, 0, 11, "scr_printf: %d %s", 42, "//Ycoloured value");
    scr_printf_plain(3, 5, 0, 11, "scr_printf_plain: %s", "//Y stays");
    step("the direct screen writers");

    scr_box(10, 12, 49, 20, 4, 15, scr_box_single, 8);
    step("scr_box: a framed box with a shadow, left as the console window");
    con_goto(1, 2);
    scr_center("scr_center: centred in the box");
    scr_center_far("\nscr_center_far: and on the next row");
    step("the centred lines");

    con_window(1, 1, 80, 25);
    scr_snapshot(scr_snapshot_restore);
    step("scr_snapshot(scr_snapshot_restore): the saved screen put back");
}

// Every glyph of code page 437, sixteen to a row, in a box.
void session_steps()
{
    scr_snapshot(1);
    scr_box(22, 3, 57, 22, 1, 15, scr_box_double, 8);
    dc_cell row[32];
    for (int high = 0; high < 16; ++high) {
        for (int low = 0; low < 16; ++low) {
            row[2 * low] = dc_cell{static_cast<uint8_t>(high * 16 + low), 0x1F};
            row[2 * low + 1] = dc_cell{' ', 0x1F};
        }
        con_write_rect(24, 5 + high, 55, 5 + high, row);
    }
    con_window(1, 1, 80, 25);
    step(con_seven_bit()
             ? "Code page 437 in 7-bit: VT100 line drawing, reverse video, ASCII look-alikes"
             : "Code page 437 in UTF-8; under LC_ALL=C: VT100 line drawing and ASCII look-alikes");
    step("Ctrl-Z: the terminal is the shell's again; fg, or a resize, draws it all anew");
    scr_snapshot(2);
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--keys") == 0)
            wait_for_keys = true;

    con_open(con_choose_renderer());
    con_cursor(con_cursor_hidden);
    con_set_bg(0);
    con_set_fg(7);
    con_clear();
    step("The text-window kit, step by step");
    window_steps();
    screen_steps();
    session_steps();

    con_cursor(con_cursor_normal);
    con_goto(1, 24);
    sys_exit(0);
}
