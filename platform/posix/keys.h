// Keys from a byte stream: a pure decoder (Enter, Backspace, escape
// sequences as extended keys) and the reader around it that the console's
// con_get_key uses by default, on the terminal or on any standard input.
#pragma once

#include <cstdint>

#include <daycount/platform/console.h>

// No key decoded yet.
inline constexpr int key_none = -2;
// No key: the process came back to the foreground while a key was awaited;
// con_get_key redraws the screen and gives dc_key_resize.
inline constexpr int key_redraw = dc_key_resize + 1;
// Extended keys by their PC scan codes, as dc_key_extended + code, besides
// those of console.h.
inline constexpr int key_escape = dc_key_escape;  // a lone Esc: ignored like any extended key
inline constexpr int key_unknown = dc_key_extended + 0;  // a sequence without a PC key
inline constexpr int key_f1 = dc_key_extended + 59;
inline constexpr int key_insert = dc_key_extended + 82;
inline constexpr int key_delete = dc_key_extended + 83;
inline constexpr int key_f11 = dc_key_extended + 133;
inline constexpr int key_f12 = dc_key_extended + 134;

// Bytes in, keys out.  CR and LF are Enter (13), and CR LF is one Enter;
// 0x7F and 0x08 are Backspace (8); ESC [ ... and ESC O ... are consumed whole
// as one extended key (ESC [ D and ESC O D are key_left); an Esc followed by
// anything else is key_escape, and the byte after it counts on its own.
struct key_decoder {
    uint8_t state = 0;
    bool plain = true;  // the sequence's parameters are at most one number
    uint16_t number = 0;
    bool has_number = false;
    uint8_t count = 0;
    int keys[4] = {};
};

// One byte; take the keys it completed before the next push.
void key_decoder_push(key_decoder& decoder, uint8_t byte);
// No byte follows now (end of input, or a pause after a lone Esc): a
// sequence begun becomes the key it stands for.
void key_decoder_finish(key_decoder& decoder);
// The next decoded key, or key_none.
int key_decoder_take(key_decoder& decoder);
// Whether the bytes so far are an Esc that may yet begin a sequence.
bool key_decoder_after_escape(const key_decoder& decoder);

// The next key from fd, read byte by byte.  On a terminal the input is
// non-canonical and unechoed from the first call to the end of the run
// (platform/posix/terminal_session.h), a lone Esc is one not followed
// within 50 ms, and the terminal's end-of-file character (Ctrl-D) ends the
// input.
// dc_key_end_of_input at the end of input, and from then on.  While the
// terminal session runs, the wait also ends for a resize (dc_key_resize)
// or a return to the foreground (key_redraw); the key being decoded waits.
int key_read(int fd);
// Forgets the reader's pending bytes and end of input (backend_forget_keys).
void key_input_reset();
// Where con_get_key reads keys: standard input (0), or /dev/tty after
// con_keys_from_terminal found standard input no terminal.
int key_input_fd();
// A key is about to be awaited on fd: on a terminal its input mode is taken
// first (started in the background, the process stops here until fg), so
// that a run which reads keys draws only in the foreground.
void key_wait_begins(int fd);
