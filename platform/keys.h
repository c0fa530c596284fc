// Keys from a byte stream: a pure decoder (Enter, Backspace, escape
// sequences as extended keys) and the reader around it that the console's
// con_get_key uses by default, on the terminal or on any standard input.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/test_hooks.h"

// No key decoded yet.
inline constexpr int key_none = -2;
// Extended keys by their PC scan codes, as key_extended + code.
inline constexpr int key_escape = dc_key_extended + 1;  // a lone Esc: ignored like any extended key
inline constexpr int key_unknown = dc_key_extended + 0;  // a sequence without a PC key
inline constexpr int key_f1 = dc_key_extended + 59;
inline constexpr int key_home = dc_key_extended + 71;
inline constexpr int key_up = dc_key_extended + 72;
inline constexpr int key_page_up = dc_key_extended + 73;
inline constexpr int key_right = dc_key_extended + 77;
inline constexpr int key_end = dc_key_extended + 79;
inline constexpr int key_down = dc_key_extended + 80;
inline constexpr int key_page_down = dc_key_extended + 81;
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
// non-canonical and unechoed only while this waits, a lone Esc is one not
// followed within 50 ms, and the terminal's end-of-file character (Ctrl-D)
// ends the input.  key_end_of_input at the end of input, and from then on.
int key_read(int fd);
// Forgets the reader's pending bytes and end of input (console_reset).
void key_input_reset();
