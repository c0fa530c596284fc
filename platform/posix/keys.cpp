// The default key reader: standard input byte by byte through the key
// decoder, the terminal in its input mode from the first key wait on, the
// wait cut short by a resize or a return to the foreground.
#include "platform/posix/keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/console_render.h"
#include "platform/posix/terminal_session.h"

namespace {

constexpr int escape_pause_ms = 50;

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
    int fd = term_open_tty(O_RDONLY);
    if (fd < 0)
        return false;
    input.fd = fd;
    return true;
}
