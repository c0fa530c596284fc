// Keys from a byte stream: a pure decoder (Enter, Backspace, escape
// sequences as extended keys) that every back end reading keys as bytes
// (a terminal, a redirected standard input) goes through.
#pragma once

#include <cstdint>

#include <daycount/platform/console.h>

// No key decoded yet.
inline constexpr int key_none = -2;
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
