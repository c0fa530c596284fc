// UTF-8 to code page 437: the reverse of the display table in cp437.h,
// built from that table when the program is compiled, so the two can never
// disagree.
#include <daycount/platform/cp437_text.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/core/cp437.h"
#include "platform/core/utf8.h"

namespace {

// Bytes whose glyph never reaches the screen through a writer: the writers
// skip 7, 8, 10 and 13, and 0 ends the text.
constexpr bool skipped_byte(int byte)
{
    return byte == 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13;
}

struct glyph {
    int32_t code;
    unsigned char byte;
};

// The bytes whose glyph is not ASCII (ASCII maps to itself) and that a
// writer shows.
constexpr bool reversed(int byte)
{
    return !skipped_byte(byte) && static_cast<unsigned char>(cp437_utf8[byte][0]) >= 0x80;
}

constexpr size_t reversed_count()
{
    size_t count = 0;
    for (int byte = 0; byte < 256; ++byte)
        count += reversed(byte);
    return count;
}

// Glyph to byte, sorted by code point.
constexpr auto glyphs = [] {
    std::array<glyph, reversed_count()> table{};
    size_t n = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (!reversed(byte))
            continue;
        table[n++] = {decode_utf8(cp437_utf8[byte]).code, static_cast<unsigned char>(byte)};
    }
    std::sort(table.begin(), table.end(),
              [](const glyph& a, const glyph& b) { return a.code < b.code; });
    return table;
}();

// Each reversed entry is one whole, valid character, and no two bytes share
// a glyph.
constexpr bool one_byte_per_glyph()
{
    for (int byte = 0; byte < 256; ++byte) {
        if (!reversed(byte))
            continue;
        const utf8_char entry = decode_utf8(cp437_utf8[byte]);
        if (entry.code < 0x80 || cp437_utf8[byte][entry.length] != '\0')
            return false;
    }
    for (size_t i = 1; i < glyphs.size(); ++i) {
        if (glyphs[i - 1].code == glyphs[i].code)
            return false;
    }
    return true;
}
static_assert(one_byte_per_glyph());

char to_cp437(int32_t code)
{
    if (code >= 0 && code < 0x80)
        return static_cast<char>(code);
    const auto* found = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                         [](const glyph& g, int32_t c) { return g.code < c; });
    if (found == glyphs.end() || found->code != code)
        return '?';
    return static_cast<char>(found->byte);
}

}  // namespace

size_t cp437_from_utf8(char* out, size_t size, const char* utf8)
{
    if (size == 0)
        return 0;
    size_t length = 0;
    while (*utf8 != '\0' && length + 1 < size) {
        const utf8_char next = decode_utf8(utf8);
        utf8 += next.length;
        out[length++] = to_cp437(next.code);
    }
    out[length] = '\0';
    return length;
}
