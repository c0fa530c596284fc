// Quoting outside text for messages (quote.h).
#include "platform/core/quote.h"

#include <cstring>

#include "platform/core/utf8.h"

namespace {

// Appends to a fixed buffer, remembering whether anything was cut.
struct quote_output {
    char* out;
    size_t size;
    size_t length = 0;
    bool cut = false;

    void put(const char* bytes, size_t n)
    {
        if (cut || n > size - 1 - length) {
            cut = true;
            return;
        }
        std::memcpy(out + length, bytes, n);
        length += n;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
};

// The length of the valid, printable UTF-8 character at p (1 for a
// printable ASCII byte), or 0 when p starts a byte that must be escaped:
// a control character (C0, DEL, C1) or a broken sequence.
size_t printable_length(const unsigned char* p)
{
    const utf8_char c = decode_utf8(reinterpret_cast<const char*>(p));
    const bool control = c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0);
    return control ? 0 : c.length;
}

// The escape of one byte inside $'...'.
void put_escape(quote_output& to, unsigned char b)
{
    static constexpr char named[] = "abtnvfr";  // bytes 7-13
    char escape[5] = {'\\', 0, 0, 0, 0};
    if (b >= 7 && b <= 13) {
        escape[1] = named[b - 7];
    } else {
        escape[1] = static_cast<char>('0' + (b >> 6));
        escape[2] = static_cast<char>('0' + ((b >> 3) & 7));
        escape[3] = static_cast<char>('0' + (b & 7));
    }
    to.put(escape);
}

}  // namespace

bool quote_needed(const char* text)
{
    for (auto p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p;) {
        size_t n = printable_length(p);
        if (n == 0)
            return true;
        p += n;
    }
    return false;
}

const char* quote_text(char* out, size_t size, const char* text)
{
    if (size == 0)
        return out;
    quote_output to{out, size};
    auto p = reinterpret_cast<const unsigned char*>(text ? text : "");
    to.put("'");
    bool inside = true;  // within '...'
    while (*p) {
        size_t n = *p == '\'' ? 0 : printable_length(p);
        if (n > 0) {
            if (!inside)
                to.put("'");
            inside = true;
            to.put(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        if (inside)
            to.put("'");
        inside = false;
        if (*p == '\'') {
            to.put("\\'");
        } else {
            to.put("$'");
            for (; *p && *p != '\'' && printable_length(p) == 0; ++p)
                put_escape(to, *p);
            to.put("'");
            continue;
        }
        ++p;
    }
    if (inside)
        to.put("'");
    if (to.cut) {
        size_t keep = size - 1 < 3 ? 0 : size - 4;
        std::memcpy(out + keep, "...", size - 1 - keep);
        to.length = size - 1;
    }
    out[to.length] = '\0';
    return out;
}
