// The key decoder: a state machine over the bytes of a key stream (a
// terminal's, or any input read as keys), giving PC keys.
#include "platform/core/key_decoder.h"

namespace {

enum state_t : uint8_t { ground, after_cr, after_escape, csi, csi_linux, ss3 };

constexpr int enter = 13;
constexpr int backspace = 8;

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

// A byte outside any sequence, from whatever state the decoder is in: it
// starts again from the ground state (an LF right after a CR is part of
// that CR's Enter).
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
