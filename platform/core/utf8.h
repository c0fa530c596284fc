// The one UTF-8 decoder: what a text's next character is, or that its
// bytes are broken.
#pragma once

#include <cstddef>
#include <cstdint>

// One character decoded from the start of a UTF-8 text: its code point, or
// -1 for a broken sequence, and the bytes it takes.  A broken sequence is
// its longest valid beginning (at least one byte), as Unicode advises for
// replacing it; overlong forms, surrogates and code points past U+10FFFF
// are broken.  Never reads past a terminator.
struct utf8_char {
    int32_t code;
    size_t length;
};

inline constexpr utf8_char decode_utf8(const char* text)
{
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    size_t follow = 0;
    int32_t code = 0;
    // The range of the second byte; the later ones are 0x80-0xBF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong form
        if (lead == 0xED)
            high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // no overlong form
        if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return {-1, 1};
    }
    for (size_t i = 1; i <= follow; ++i) {
        if (byte(i) < low || byte(i) > high)
            return {-1, i};
        code = code << 6 | (byte(i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {code, follow + 1};
}
