// The renderers' I/O: choosing one, the tty flushes (one write each), the
// text and ansi final screens, and restoring the terminal.  Every mode turned
// on pushes its undo; the end of the run and the SIGINT/SIGTERM/SIGHUP
// handlers undo them from here, in reverse order, with the input mode last.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console_render.h"
#include "platform/render_bytes.h"
#include "platform/terminal_modes.h"
#include "platform/test_hooks.h"

namespace {

dc_render_mode mode = dc_render_mode::none;
bool active = false;
int out_fd = 1;
bool colour = true;
bool clear_pending = false;
bool bell_pending = false;
tty_view view;
char flush_bytes[tty_flush_capacity];
// The alternate screen: asked for by one mode only (con_use_alternate_screen),
// entered with the next flush, left at the end of the run.
bool alternate_wanted = false;
bool alternate_on = false;

// ---- undo ------------------------------------------------------------------

enum undo : uint8_t { undo_attribute, undo_wrap, undo_cursor, undo_shape, undo_alternate, undo_kinds };
constexpr const char* undo_bytes[undo_kinds] = {"\x1b[m", "\x1b[?7h", "\x1b[?25h", "\x1b[0 q", "\x1b[?1049l"};
undo undo_stack[undo_kinds];
int undo_count = 0;

// What a signal handler writes: CAN first, which ends any escape sequence
// that the interrupted write left half sent.  Two buffers, so the handler
// always reads a complete one while the other is rebuilt.
constexpr size_t signal_restore_size = 48;
char signal_restore[2][signal_restore_size];
volatile sig_atomic_t signal_restore_length[2];
volatile sig_atomic_t signal_restore_current = 0;
volatile sig_atomic_t signal_fd = 1;

termios saved_termios;
volatile sig_atomic_t raw_fd = -1;  // the fd in raw mode, or -1

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int caught_count = sizeof caught / sizeof caught[0];
struct sigaction previous_action[caught_count];
bool caught_installed[caught_count];
bool handlers_installed = false;

size_t append_undo(char* out, size_t at, undo kind)
{
    size_t length = std::strlen(undo_bytes[kind]);
    std::memcpy(out + at, undo_bytes[kind], length);
    return at + length;
}

void push_undo(undo kind)
{
    for (int i = 0; i < undo_count; ++i)
        if (undo_stack[i] == kind)
            return;
    undo_stack[undo_count++] = kind;
    int next = 1 - signal_restore_current;
    char* out = signal_restore[next];
    size_t length = 0;
    out[length++] = '\x18';
    for (int i = undo_count; i-- > 0;)
        length = append_undo(out, length, undo_stack[i]);
    signal_restore_length[next] = static_cast<sig_atomic_t>(length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    signal_restore_current = next;
}

void forget_undo()
{
    undo_count = 0;
    signal_restore_length[0] = 0;
    signal_restore_length[1] = 0;
}

// The modes still on at the end of the run, undone last pushed first.
size_t append_restore(char* out)
{
    size_t length = 0;
    for (int i = undo_count; i-- > 0;) {
        undo kind = undo_stack[i];
        bool on = (kind == undo_attribute && view.attribute != 0x07) ||
                  (kind == undo_wrap && view.wrap_off) ||
                  (kind == undo_cursor && view.cursor_hidden) ||
                  (kind == undo_shape && view.block) || (kind == undo_alternate && alternate_on);
        if (on)
            length = append_undo(out, length, kind);
    }
    return length;
}

void write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd wait{fd, POLLOUT, 0};
            poll(&wait, 1, -1);
        } else {
            return;  // the terminal is gone: nothing more to show
        }
    }
}

// ---- signals ---------------------------------------------------------------

extern "C" void restore_and_die(int signal_number)
{
    int current = signal_restore_current;
    const char* bytes = signal_restore[current];
    ssize_t left = signal_restore_length[current];
    while (left > 0) {
        ssize_t n = write(signal_fd, bytes, static_cast<size_t>(left));
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0) {
            bytes += n;
            left -= n;
        }
    }
    if (raw_fd >= 0)
        tcsetattr(raw_fd, TCSANOW, &saved_termios);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void install_handlers()
{
    if (handlers_installed)
        return;
    handlers_installed = true;
    struct sigaction action {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (int each : caught)
        sigaddset(&action.sa_mask, each);
    for (int i = 0; i < caught_count; ++i) {
        struct sigaction old {};
        sigaction(caught[i], nullptr, &old);
        // A signal ignored by whoever started us (nohup, a background job)
        // stays ignored.
        caught_installed[i] = old.sa_handler != SIG_IGN;
        if (caught_installed[i])
            sigaction(caught[i], &action, &previous_action[i]);
    }
}

void remove_handlers()
{
    if (!handlers_installed)
        return;
    for (int i = 0; i < caught_count; ++i)
        if (caught_installed[i])
            sigaction(caught[i], &previous_action[i], nullptr);
    handlers_installed = false;
}

// ---- tty flushes -----------------------------------------------------------

void flush_tty(bool final)
{
    tty_flush flush;
    winsize size{};
    if (ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        flush.rows = size.ws_row;
        flush.columns = size.ws_col;
    }
    flush.colour = colour;
    flush.clear = clear_pending;
    flush.bell = bell_pending;
    flush.final = final;
    size_t length = 0;
    if (alternate_wanted && !alternate_on) {
        // Its undo first, so that it is undone last; the terminal's main
        // screen and cursor come back with it.  The new screen shows none of
        // what the view knows.
        push_undo(undo_alternate);
        constexpr std::string_view enter = "\x1b[?1049h";
        std::memcpy(flush_bytes, enter.data(), enter.size());
        length = enter.size();
        alternate_on = true;
        view.known_rows = 0;
        view.known_columns = 0;
    }
    length += tty_render(view, dc_console, flush, flush_bytes + length);
    clear_pending = false;
    bell_pending = false;
    // The undo is in place before the mode reaches the terminal.
    if (view.wrap_off)
        push_undo(undo_wrap);
    if (view.attribute_set)
        push_undo(undo_attribute);
    if (view.cursor_hidden)
        push_undo(undo_cursor);
    if (view.block)
        push_undo(undo_shape);
    if (final)
        length += append_restore(flush_bytes + length);
    write_all(out_fd, flush_bytes, length);
}

void print_final(std::string_view bytes) { write_all(out_fd, bytes.data(), bytes.size()); }

bool named(const char* value, std::string_view name) { return value == name; }

}  // namespace

dc_render_mode con_choose_renderer()
{
    if (const char* asked = std::getenv("DAYCOUNT_CONSOLE")) {
        if (named(asked, "tty"))
            return dc_render_mode::tty;
        if (named(asked, "text"))
            return dc_render_mode::text;
        if (named(asked, "ansi"))
            return dc_render_mode::ansi;
        if (named(asked, "none"))
            return dc_render_mode::none;
    }
    const char* term = std::getenv("TERM");
    if (isatty(1) && !(term && named(term, "dumb")))
        return dc_render_mode::tty;
    return dc_render_mode::text;
}

void con_open(dc_render_mode m) { con_open_on(m, 1); }

void con_open_on(dc_render_mode m, int fd)
{
    if (active)
        con_close();
    mode = m;
    out_fd = fd;
    signal_fd = fd;
    active = true;
    if (mode == dc_render_mode::tty)
        view = tty_view{};  // only the tty renderer keeps a view of the terminal
    bell_pending = false;
    forget_undo();
    const char* no_colour = std::getenv("NO_COLOR");
    colour = !(no_colour && *no_colour);
    if (mode == dc_render_mode::tty)
        install_handlers();
}

void con_flush()
{
    if (active && mode == dc_render_mode::tty)
        flush_tty(false);
}

void con_close()
{
    if (!active)
        return;
    active = false;
    switch (mode) {
    case dc_render_mode::tty: flush_tty(true); break;
    case dc_render_mode::text: print_final(render_text(dc_console)); break;
    case dc_render_mode::ansi: print_final(render_ansi(dc_console)); break;
    case dc_render_mode::none: break;
    }
    term_raw_end();
    remove_handlers();
    forget_undo();
    clear_pending = false;
    alternate_wanted = false;
    alternate_on = false;
}

void con_use_alternate_screen()
{
    if (active && mode == dc_render_mode::tty)
        alternate_wanted = true;
}

bool con_terminal_size(int& rows, int& columns)
{
    winsize size{};
    if (!active || mode != dc_render_mode::tty || ioctl(out_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
        size.ws_col == 0)
        return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

void con_screen_cleared() { clear_pending = true; }

void con_ring_bell()
{
    if (active && mode == dc_render_mode::tty)
        bell_pending = true;
}

bool con_delays_wait() { return active && mode == dc_render_mode::tty; }

bool term_raw_begin(int fd, int& eof_byte)
{
    termios found;
    if (tcgetattr(fd, &found) != 0)
        return false;
    install_handlers();
    saved_termios = found;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    raw_fd = fd;
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    eof_byte = found.c_cc[VEOF] == _POSIX_VDISABLE ? -1 : found.c_cc[VEOF];
    return true;
}

void term_raw_end()
{
    if (raw_fd < 0)
        return;
    tcsetattr(raw_fd, TCSANOW, &saved_termios);
    raw_fd = -1;
    // The handlers stay only while the tty renderer has modes to undo.
    if (!(active && mode == dc_render_mode::tty))
        remove_handlers();
}
