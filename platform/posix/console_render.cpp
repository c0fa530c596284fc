// The renderers' I/O: choosing one, the live screen (the tty renderer's, or
// on /dev/tty while a text or ansi renderer reads keys from the terminal),
// one write per flush, the text and ansi final screens, and what
// undoes the modes.  Every mode turned on is kept in one set before it
// reaches the terminal; the end of the run undoes those still on from here,
// in the fixed order of the modes' table, and the session's signal handlers
// (terminal_session.cpp) write the same undo, prepared after each flush.
#include "platform/posix/console_render.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/console_state.h"
#include "platform/core/render_choice.h"
#include "platform/posix/render_bytes.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/write_all.h"

namespace {

dc_render_mode mode = dc_render_mode::none;
bool active = false;
int out_fd = 1;

// The live screen: drawn on draw_fd, a terminal.
bool live = false;
bool live_tried = false;  // a final-screen renderer looked for /dev/tty once
int draw_fd = -1;
int tty_fd = -1;          // /dev/tty, opened for the live screen of a final-screen renderer
int prompt_fd = -1;       // /dev/tty, opened for the prompts of a run without a screen
bool colour = true;
bool seven_bit = false;
bool clear_pending = false;
bool bell_pending = false;
tty_caps caps;  // the terminal's, read when the live screen starts
tty_view view;
char flush_bytes[tty_flush_capacity + 32];

// The alternate screen: asked for, and shown.  main_view is what the main
// screen showed when the alternate one came up.
bool alternate_wanted = false;
bool alternate_shown = false;
tty_view main_view;

// ---- undo ------------------------------------------------------------------

// Every mode the terminal has been put in since the renderer opened: the
// end of the run undoes those still on, a signal all of them (tty_modes).
unsigned modes_used = 0;

struct byte_writer {
    char* start;
    char* p;
    void put(std::string_view bytes)
    {
        if (!bytes.empty())  // an absent capability's data may be null
            std::memcpy(p, bytes.data(), bytes.size());
        p += bytes.size();
    }
    void number(int n)  // a row, 0 or more
    {
        char digits[12];
        int count = 0;
        do
            digits[count++] = static_cast<char>('0' + n % 10);
        while ((n /= 10) > 0);
        while (count > 0)
            *p++ = digits[--count];
    }
    size_t length() const { return static_cast<size_t>(p - start); }
};

// The modes the terminal is in now.
unsigned modes_on()
{
    return view.modes | (view.attribute != 0x07 ? tty_mode_colours : 0) |
           (alternate_shown ? tty_mode_alternate_screen : 0);
}

// The modes still on at the end of the run, undone.
size_t append_restore(char* out) { return tty_reset_modes(modes_used & modes_on(), out, caps); }

// The modes a flush from the background turned on, undone in the same
// write: a process in the background leaves the terminal's modes as they
// are.
size_t undo_modes_now(char* out)
{
    size_t length = tty_reset_modes(modes_on() & ~tty_mode_alternate_screen, out, caps);
    view.modes &= tty_mode_alternate_screen;
    if (view.attribute_set)
        view.attribute = 0x07;
    return length;
}

// What an ending signal or a stop writes: CAN first, which ends any escape
// sequence that the interrupted write left half sent; ASCII again; every
// mode used, undone (the handler cannot know how far the write got, and
// each undo is harmless twice), but the alternate screen, left only while
// shown; then the cursor to column 1 of the row below the lowest one drawn,
// so that what the shell prints next lands under the windows.
void prepare_signal_restore()
{
    char bytes[128];
    byte_writer w{bytes, bytes};
    w.put("\x18");
    if (seven_bit)
        w.put(caps.line_off);
    w.p += tty_reset_modes(alternate_shown ? modes_used : modes_used & ~tty_mode_alternate_screen, w.p, caps);
    int lowest = alternate_shown ? -1 : tty_lowest_drawn_row(view, colour);
    if (lowest >= 0) {
        int rows = view.rows > 0 ? view.rows : con_screen_height;
        w.put("\x1b[");
        if (lowest < rows) {
            w.number(lowest + 1);
            w.put("H");
        } else {
            w.number(rows);
            w.put("H\n");  // the lowest row is the terminal's last: a new one
        }
    }
    term_set_restore(draw_fd, bytes, w.length());
}

// ---- the live screen ---------------------------------------------------------

// The size of the terminal on fd: false when fd is no terminal or tells none.
bool window_size(int fd, int& rows, int& columns)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

void start_live(int fd)
{
    live = true;
    draw_fd = fd;
    view = tty_view{};
    const char* no_colour = std::getenv("NO_COLOR");
    colour = !(no_colour && *no_colour);
    seven_bit = !tty_locale_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    caps = tty_caps{};
    terminfo_read(std::getenv("TERM"), fd, caps);
    term_session_begin();
}

// Switches between the main and the alternate screen; the bytes go first in
// the flush.
size_t switch_screen(char* out, tty_flush& flush)
{
    size_t length = tty_change_modes(alternate_shown ? tty_mode_alternate_screen : 0,
                                     alternate_wanted ? tty_mode_alternate_screen : 0, out, caps);
    if (alternate_wanted) {
        main_view = view;
        flush.clear = true;  // the alternate screen starts blank
        modes_used |= tty_mode_alternate_screen;
        alternate_shown = true;
    } else {
        // The main screen shows what it showed, the cursor and colours back
        // where they were; the modes are the terminal's, not the screen's.
        tty_view modes = view;
        view = main_view;
        view.modes = modes.modes;
        view.attribute_set = view.attribute_set || modes.attribute_set;
        alternate_shown = false;
    }
    return length;
}

void flush_tty(bool final)
{
    // In the background the run draws as any program's output does (where
    // the terminal stops background writes, the kernel stops it here until
    // fg), but changes no mode for longer than the write.
    bool background = !term_foreground(draw_fd);
    if (term_take_events() != 0) {
        // Resized, or back from a stop: what the terminal shows is unknown,
        // the modes too.  Clear it and draw everything.
        view = tty_view{};
        main_view = tty_view{};
        alternate_shown = false;
        clear_pending = true;
    }
    if (final && tty_fd >= 0 && alternate_shown) {
        // The live screen of a final-screen renderer on /dev/tty's alternate
        // screen: it leaves, and the user's screen comes back as it was.
        write_all(draw_fd, flush_bytes, append_restore(flush_bytes));
        return;
    }
    if (final && tty_fd >= 0) {
        // The same on a terminal without one: the screen was cleared for the
        // live screen, so the rows it drew are erased (in the default colours,
        // which the modes' undo puts back first) and the cursor goes home, where
        // whatever reads standard output shows the final screen alone.
        byte_writer w{flush_bytes, flush_bytes + append_restore(flush_bytes)};
        w.put("\x1b[H\x1b[J");
        write_all(draw_fd, flush_bytes, w.length());
        return;
    }
    tty_flush flush;
    window_size(draw_fd, flush.rows, flush.columns);
    flush.colour = colour;
    flush.bell = bell_pending;
    flush.final = final;
    flush.seven_bit = seven_bit;
    flush.caps = &caps;
    size_t length = 0;
    if (alternate_wanted != alternate_shown && !background)
        length = switch_screen(flush_bytes, flush);
    flush.clear = flush.clear || clear_pending;
    length += tty_render(view, dc_console, flush, flush_bytes + length);
    clear_pending = false;
    bell_pending = false;
    // The undo is in place before the mode reaches the terminal.
    modes_used |= view.modes | (view.attribute_set ? tty_mode_colours : 0);
    prepare_signal_restore();
    if (final)
        length += append_restore(flush_bytes + length);
    else if (background)
        length += undo_modes_now(flush_bytes + length);
    write_all(draw_fd, flush_bytes, length);  // a terminal gone: nothing more to show
}

// TERM=dumb: a terminal that cannot draw.
bool term_dumb()
{
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "dumb";
}

bool final_screen_only() { return mode == dc_render_mode::text || mode == dc_render_mode::ansi; }

// Whether the renderer draws the live screen on /dev/tty from the first key
// wait: a text or ansi renderer does, unless its text was asked for on the
// terminal or TERM is dumb.
bool live_on_tty() { return final_screen_only() && !term_dumb() && !isatty(out_fd); }

}  // namespace

dc_render_mode con_choose_renderer()
{
    dc_render_mode asked;
    if (dc_asked_renderer(asked))
        return asked;
    if (isatty(1) && !term_dumb())
        return dc_render_mode::tty;
    return dc_render_mode::text;
}

void con_open(dc_render_mode m) { con_open_on(m, 1); }

namespace {

// A program that returns from main without the run's end (sys_exit,
// sys_end_run) still gets the final flush, the terminal restored and the
// final screen: an open console closes itself as the process exits.  (A
// destructor of the library's, run by exit after the atexit routines, in
// place of an atexit of con_open's own: it costs a run no symbol to bind.)
__attribute__((destructor)) void close_at_exit() { con_close(); }

}  // namespace

void con_open_on(dc_render_mode m, int fd)
{
    if (active)
        con_close();
    mode = m;
    out_fd = fd;
    active = true;
    live = false;
    live_tried = false;
    bell_pending = false;
    modes_used = 0;
    alternate_wanted = false;
    alternate_shown = false;
    if (mode == dc_render_mode::tty)
        start_live(fd);
}

void con_flush()
{
    if (active && live)
        flush_tty(false);
}

int con_close()
{
    if (!active) {
        term_session_end();  // keys were read without a renderer
        return 0;
    }
    active = false;
    if (live)
        flush_tty(true);
    // The input mode last, then no handler is left: a closed pipe met by the
    // final screen below ends the run by SIGPIPE, as the convention is.
    term_session_end();
    live = false;
    for (int* fd : {&tty_fd, &prompt_fd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    int error = 0;
    if (mode == dc_render_mode::text) {
        std::string_view bytes = render_text(dc_console);
        error = write_all(out_fd, bytes.data(), bytes.size());
    } else if (mode == dc_render_mode::ansi) {
        std::string_view bytes = render_ansi(dc_console);
        error = write_all(out_fd, bytes.data(), bytes.size());
    }
    modes_used = 0;
    clear_pending = false;
    return error;
}

void con_screen_cleared() { clear_pending = true; }

void con_ring_bell()
{
    if (active && live) {
        bell_pending = true;
        con_sound_made();
    }
}

bool con_delays_wait() { return active && live; }

bool con_seven_bit() { return active && live && seven_bit; }

bool con_alternate_screen(bool on)
{
    bool available = active && live && tty_has_mode(caps, tty_mode_alternate_screen);
    alternate_wanted = on && available;
    return available;
}

bool con_terminal_size(int& rows, int& columns) { return active && live && window_size(draw_fd, rows, columns); }

void con_sound_made()
{
    if (!active || !live)
        return;
    // The keys are typed where standard input reads them, else on the
    // terminal drawn on.  From the background the modes are not ours.
    int keyboard = isatty(0) ? 0 : draw_fd;
    int eof_byte;
    if (term_foreground(keyboard))
        term_input_begin(keyboard, eof_byte);
}

void con_keyboard_awaited()
{
    if (!active || live || live_tried || !final_screen_only())
        return;
    live_tried = true;
    if (!live_on_tty())
        return;
    // Above the standard descriptors, so that the final screen meets a
    // closed one as the user left it.
    int fd = term_open_tty(O_RDWR);
    if (fd < 0)
        return;  // no controlling terminal: the keys come, the screen does not
    tty_fd = fd;
    start_live(fd);
    // Drawn on the alternate screen where there is one, so that the user's
    // screen comes back when the run ends and only the final screen, on
    // standard output, stays; elsewhere the live screen is erased at the end.
    alternate_wanted = tty_has_mode(caps, tty_mode_alternate_screen);
    clear_pending = true;  // what the terminal shows is not ours
    flush_tty(false);
}

bool con_output_terminal_size(int& rows, int& columns) { return window_size(1, rows, columns); }

bool con_cut_off(int left, int top, int right, int bottom, int& rows, int& columns)
{
    if (!active || !live || mode != dc_render_mode::tty || left > right || top > bottom ||
        !window_size(draw_fd, rows, columns))
        return false;
    return bottom > rows || right > columns;
}

void con_repaint()
{
    if (active && live)
        clear_pending = true;
}

bool con_prompts_needed()
{
    if (!isatty(0) || (active && live))
        return false;
    return !(active && live_on_tty());
}

void con_prompt(const char* text)
{
    if (prompt_fd < 0)
        prompt_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    write_all(prompt_fd >= 0 ? prompt_fd : 2, text, std::strlen(text));
}

char* con_prompt_line(char* buffer, int size)
{
    int count = 0;
    bool any = false;
    for (;;) {
        char byte;
        ssize_t n = read(0, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        if (byte == '\n')
            break;
        if (count < size - 1)
            buffer[count++] = byte;
    }
    buffer[count] = '\0';
    return any ? buffer : nullptr;
}
