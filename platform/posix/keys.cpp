// The key decoder (a state machine over bytes) and the default key reader:
// standard input byte by byte, the terminal in its input mode from the first
// key wait on, the wait cut short by a resize or a return to the foreground.
#include "platform/posix/keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/console_render.h"
#include "platform/posix/terminal_session.h"

namespace {

enum state_t : uint8_t { ground, after_cr, after_escape, csi, csi_linux, ss3 };

constexpr int enter = 13;
constexpr int backspace = 8;
constexpr int escape_pause_ms = 50;

void emit(key_decoder& d, int key)
{
    if (d.count < sizeof d.keys / sizeof d.keys[0])
        d.keys[d.count++] = key;
}

// A final letter with no parameters: the cursor keys and, after ESC O,
// F1-F4.
int letter_key(uint8_t final, bool after_o)
{
    switch (final) {
    case 'A': return dc_key_up;
    case 'B': return dc_key_down;
    case 'C': return dc_key_right;
    case 'D': return dc_key_left;
    case 'H': return dc_key_home;
    case 'F': return dc_key_end;
    default: break;
    }
    if (after_o && final >= 'P' && final <= 'S')
        return key_f1 + (final - 'P');
    return key_unknown;
}

// ESC [ n ~ as the VT220 numbers its editing and function keys.
int tilde_key(int n)
{
    switch (n) {
    case 1: case 7: return dc_key_home;
    case 2: return key_insert;
    case 3: return key_delete;
    case 4: case 8: return dc_key_end;
    case 5: return dc_key_page_up;
    case 6: return dc_key_page_down;
    case 11: case 12: case 13: case 14: case 15: return key_f1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return key_f1 + 5 + (n - 17);
    case 23: return key_f11;
    case 24: return key_f12;
    default: return key_unknown;
    }
}

int final_key(const key_decoder& d, uint8_t final)
{
    if (!d.plain)
        return key_unknown;
    if (final == '~')
        return d.has_number ? tilde_key(d.number) : key_unknown;
    if (d.has_number)
        return key_unknown;
    return letter_key(final, d.state == ss3);
}

void start_sequence(key_decoder& d, state_t state)
{
    d.state = state;
    d.plain = true;
    d.number = 0;
    d.has_number = false;
}

void push_ground(key_decoder& d, uint8_t byte)
{
    bool was_cr = d.state == after_cr;
    d.state = ground;
    switch (byte) {
    case 0x1B: d.state = after_escape; return;
    case '\r':
        emit(d, enter);
        d.state = after_cr;
        return;
    case '\n':
        if (!was_cr)
            emit(d, enter);
        return;
    case 0x7F:
    case 0x08: emit(d, backspace); return;
    default: emit(d, byte); return;
    }
}

}  // namespace

void key_decoder_push(key_decoder& d, uint8_t byte)
{
    switch (d.state) {
    case ground:
    case after_cr: push_ground(d, byte); return;
    case after_escape:
        if (byte == '[') {
            start_sequence(d, csi);
        } else if (byte == 'O') {
            start_sequence(d, ss3);
        } else {
            emit(d, key_escape);
            d.state = ground;
            push_ground(d, byte);
        }
        return;
    case csi:
        // ESC [ [ letter: the Linux console's F1-F5.
        if (byte == '[' && d.plain && !d.has_number) {
            d.state = csi_linux;
            return;
        }
        [[fallthrough]];
    case ss3:
        if (byte >= '0' && byte <= '9') {
            if (d.number < 1000)
                d.number = static_cast<uint16_t>(d.number * 10 + (byte - '0'));
            d.has_number = true;
        } else if (byte >= 0x20 && byte <= 0x3F) {
            d.plain = false;  // ';', private markers, intermediates
        } else if (byte >= 0x40 && byte <= 0x7E) {
            emit(d, final_key(d, byte));
            d.state = ground;
        } else {
            // Not part of any sequence: what came so far was one, broken
            // off, and the byte counts on its own (an Enter stays an Enter).
            emit(d, key_unknown);
            d.state = ground;
            push_ground(d, byte);
        }
        return;
    case csi_linux:
        d.state = ground;
        if (byte >= 'A' && byte <= 'E') {
            emit(d, key_f1 + (byte - 'A'));
        } else if (byte >= 0x40 && byte <= 0x7E) {
            emit(d, key_unknown);
        } else {
            emit(d, key_unknown);
            push_ground(d, byte);
        }
        return;
    default: return;
    }
}

void key_decoder_finish(key_decoder& d)
{
    if (d.state == after_escape)
        emit(d, key_escape);
    else if (d.state == csi || d.state == csi_linux || d.state == ss3)
        emit(d, key_unknown);
    if (d.state != after_cr)
        d.state = ground;
}

int key_decoder_take(key_decoder& d)
{
    if (d.count == 0)
        return key_none;
    int key = d.keys[0];
    for (int i = 1; i < d.count; ++i)
        d.keys[i - 1] = d.keys[i];
    --d.count;
    return key;
}

bool key_decoder_after_escape(const key_decoder& d) { return d.state == after_escape; }

namespace {

struct key_input {
    key_decoder decoder;
    bool ended = false;
    int fd = 0;  // standard input, or /dev/tty (con_keys_from_terminal)
};
constinit key_input input{};

enum class waited : uint8_t { readable, timed_out, event };

// Waits for a byte on fd, at most timeout_ms (-1: no limit), and for the
// session's wake-up, which a resize or a return to the foreground sends.
waited wait_readable(int fd, int timeout_ms)
{
    int wake = term_wake_fd();
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (term_pending_events() != 0)
            return waited::event;
        int n = poll(waits, wake >= 0 ? 2 : 1, timeout_ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return waited::readable;  // let the read report what is wrong
        if (n == 0)
            return waited::timed_out;
        if (wake >= 0 && waits[1].revents != 0) {
            term_drain_wake();
            if (waits[0].revents == 0)
                continue;
        }
        return waited::readable;
    }
}

int event_key()
{
    return (term_pending_events() & term_event_resized) ? dc_key_resize : key_redraw;
}

int end_of_input(key_decoder& decoder)
{
    key_decoder_finish(decoder);
    input.ended = true;
    int key = key_decoder_take(decoder);
    return key == key_none ? dc_key_end_of_input : key;
}

int read_key(int fd, bool terminal, int eof_byte)
{
    key_decoder& decoder = input.decoder;
    for (;;) {
        bool pause = terminal && key_decoder_after_escape(decoder);
        if (pause || term_wake_fd() >= 0) {
            waited result = wait_readable(fd, pause ? escape_pause_ms : -1);
            if (result == waited::event)
                return event_key();
            if (result == waited::timed_out) {
                key_decoder_finish(decoder);
                return key_decoder_take(decoder);
            }
        }
        unsigned char byte;
        ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (wait_readable(fd, -1) == waited::event)
                return event_key();
            continue;
        }
        if (n <= 0 || (terminal && byte == eof_byte))
            return end_of_input(decoder);
        key_decoder_push(decoder, byte);
        int key = key_decoder_take(decoder);
        if (key != key_none)
            return key;
    }
}

}  // namespace

int key_read(int fd)
{
    int key = key_decoder_take(input.decoder);
    if (key != key_none)
        return key;
    if (input.ended)
        return dc_key_end_of_input;
    int eof_byte = -1;
    bool terminal = term_input_begin(fd, eof_byte);
    if (terminal)
        con_keyboard_awaited();
    return read_key(fd, terminal, eof_byte);
}

void key_input_reset()
{
    if (input.fd > 2)
        close(input.fd);
    input = key_input{};
}

int key_input_fd() { return input.fd; }

void key_wait_begins(int fd)
{
    int eof_byte = -1;
    if (!input.ended && term_input_begin(fd, eof_byte))
        con_keyboard_awaited();
}

bool con_keys_from_terminal()
{
    if (isatty(input.fd))
        return true;
    int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (fd <= 2) {
        // A closed standard descriptor took it: keep that one closed.
        int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        if (high < 0)
            return false;
        fd = high;
    }
    input.fd = fd;
    return true;
}
