// printf's formatting, for the DOS build: integers of every size the
// compiler has, characters and strings, with printf's flags, width and
// precision.  No floating point: the program prints none.
#include "format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Formats printf-style text by walking the format once: literal runs are copied, and each '%' is
// parsed into a conversion whose size picks how its argument is fetched. Parsing and fetching draw
// on the same va_list, so a '*' width or precision must be read before the value it applies to.
// All output passes through put, which calls the sink and keeps the count. vsnprintf supplies a
// sink that stores what fits in a buffer, while the count still covers the whole text.
struct conversion {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;  // none
    enum size_kind { none, hh, h, l, ll, z, j, t } size = none;
};

void put(format_sink& sink, const char* bytes, size_t n)
{
    if (n)
        sink.put(sink, bytes, n);
    // Counted whatever the sink does with the bytes, which is how vsnprintf can report the full
    // length of a cut text.
    sink.count += n;
}

void pad(format_sink& sink, char c, int n)
{
    char run[16];
    memset(run, c, sizeof run);
    // Written in runs of up to 16, so 20 goes out as 16 and 4. Zero or a negative n writes
    // nothing, so callers pass width minus length unchecked.
    for (; n > 0; n -= static_cast<int>(sizeof run))
        put(sink, run, n < static_cast<int>(sizeof run) ? static_cast<size_t>(n) : sizeof run);
}

// `body` of `length` bytes in a field of the conversion's width.
void put_field(format_sink& sink, const conversion& c, const char* body, size_t length)
{
    int fill = c.width - static_cast<int>(length);
    if (!c.left)
        pad(sink, ' ', fill);
    put(sink, body, length);
    if (c.left)
        pad(sink, ' ', fill);
}

// Sign or prefix, zeros to the precision (or to the width under the 0
// flag), then the digits.
void put_integer(format_sink& sink, const conversion& c, uint64_t magnitude, bool negative,
                 unsigned base, bool upper, bool is_signed)
{
    // Base 8 needs the most room: 22 digits for 64 bits.
    char digits[24];
    int n = 0;
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first, and a magnitude of 0 yields none; the zeros below make up for
    // that.
    for (uint64_t rest = magnitude; rest; rest /= base)
        digits[n++] = symbols[rest % base];

    char prefix[2];
    int prefix_length = 0;
    if (is_signed && (negative || c.plus || c.space))
        prefix[prefix_length++] = negative ? '-' : c.plus ? '+' : ' ';
    if (c.alternate && base == 16 && magnitude) {
        prefix[prefix_length++] = '0';
        prefix[prefix_length++] = upper ? 'X' : 'x';
    }

    // "%.5d" of 42 has n = 2, so 3 zeros give 00042. An explicit precision of 0 prints no digits
    // for the value 0.
    int zeros = c.precision > n ? c.precision - n : 0;
    if (c.precision < 0 && n == 0)
        zeros = 1;  // a plain 0 shows
    if (c.alternate && base == 8 && zeros == 0)
        zeros = 1;  // octal's leading 0
    int length = prefix_length + zeros + n;
    // The 0 flag yields to '-' and to a precision. "%06d" of -42 has length 3, so 3 zeros go
    // between sign and digits: -00042.
    if (c.zero && !c.left && c.precision < 0 && c.width > length) {
        zeros += c.width - length;
        length = c.width;
    }

    if (!c.left)
        pad(sink, ' ', c.width - length);
    put(sink, prefix, static_cast<size_t>(prefix_length));
    pad(sink, '0', zeros);
    while (n)
        put(sink, &digits[--n], 1);
    if (c.left)
        pad(sink, ' ', c.width - length);
}

int64_t signed_argument(const conversion& c, va_list& args)
{
    switch (c.size) {
    // Variadic calls promote small types to int, so the argument is read as int and then narrowed:
    // 300 under hh becomes 44.
    case conversion::hh: return static_cast<signed char>(va_arg(args, int));
    case conversion::h: return static_cast<short>(va_arg(args, int));
    case conversion::l: return va_arg(args, long);
    case conversion::ll: return va_arg(args, long long);
    case conversion::z: return va_arg(args, ptrdiff_t);  // size_t's signed twin
    case conversion::j: return va_arg(args, intmax_t);
    case conversion::t: return va_arg(args, ptrdiff_t);
    case conversion::none: break;
    }
    return va_arg(args, int);
}

uint64_t unsigned_argument(const conversion& c, va_list& args)
{
    switch (c.size) {
    case conversion::hh: return static_cast<unsigned char>(va_arg(args, unsigned));
    case conversion::h: return static_cast<unsigned short>(va_arg(args, unsigned));
    case conversion::l: return va_arg(args, unsigned long);
    case conversion::ll: return va_arg(args, unsigned long long);
    case conversion::z: return va_arg(args, size_t);
    case conversion::j: return va_arg(args, uintmax_t);
    // Passing through size_t keeps a negative value within that type's width instead of extending
    // its sign to 64 bits.
    case conversion::t: return static_cast<size_t>(va_arg(args, ptrdiff_t));
    case conversion::none: break;
    }
    return va_arg(args, unsigned);
}

int number_at(const char*& p)
{
    // No digits gives 0, so a bare "." means precision 0, not none.
    int n = 0;
    while (*p >= '0' && *p <= '9')
        n = n * 10 + (*p++ - '0');
    return n;
}

// Reads one conversion's flags, width, precision and size after its '%'.
conversion read_conversion(const char*& p, va_list& args)
{
    conversion c;
    // Flags may come in any order or repeat. Leading zeros are taken here, so "%08d" is the 0 flag
    // and then width 8.
    for (;; ++p) {
        if (*p == '-')
            c.left = true;
        else if (*p == '+')
            c.plus = true;
        else if (*p == ' ')
            c.space = true;
        else if (*p == '#')
            c.alternate = true;
        else if (*p == '0')
            c.zero = true;
        else
            break;
    }
    if (*p == '*') {
        ++p;
        c.width = va_arg(args, int);
        // A negative '*' width means left-justified in its absolute value, so -6 acts as "%-6".
        if (c.width < 0) {
            c.left = true;
            c.width = -c.width;
        }
    } else {
        c.width = number_at(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            c.precision = va_arg(args, int);
            if (c.precision < 0)
                c.precision = -1;
        } else {
            c.precision = number_at(p);
        }
    }
    switch (*p) {
    case 'h':
        c.size = p[1] == 'h' ? conversion::hh : conversion::h;
        p += c.size == conversion::hh ? 2 : 1;
        break;
    case 'l':
        c.size = p[1] == 'l' ? conversion::ll : conversion::l;
        p += c.size == conversion::ll ? 2 : 1;
        break;
    case 'z': c.size = conversion::z, ++p; break;
    case 'j': c.size = conversion::j, ++p; break;
    case 't': c.size = conversion::t, ++p; break;
    default: break;
    }
    return c;
}

}  // namespace

size_t format_to(format_sink& sink, const char* format, va_list args)
{
    // va_list is an array type on some machines: work on a copy that can be
    // passed on by reference.
    va_list rest;
    va_copy(rest, args);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            const char* next = strchr(p, '%');
            size_t n = next ? static_cast<size_t>(next - p) : strlen(p);
            put(sink, p, n);
            p += n;
            continue;
        }
        // Kept so that an unknown conversion can be shown from its '%' on.
        const char* start = p++;
        conversion c = read_conversion(p, rest);
        switch (*p) {
        case 'd':
        case 'i': {
            int64_t n = signed_argument(c, rest);
            // Negated as unsigned, because the lowest int64_t has no positive counterpart.
            put_integer(sink, c, n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n), n < 0, 10,
                        false, true);
            break;
        }
        case 'u': put_integer(sink, c, unsigned_argument(c, rest), false, 10, false, false); break;
        case 'o': put_integer(sink, c, unsigned_argument(c, rest), false, 8, false, false); break;
        case 'x': put_integer(sink, c, unsigned_argument(c, rest), false, 16, false, false); break;
        case 'X': put_integer(sink, c, unsigned_argument(c, rest), false, 16, true, false); break;
        case 'p': {
            const void* pointer = va_arg(rest, const void*);
            conversion hex = c;
            hex.alternate = true;
            if (pointer)
                put_integer(sink, hex, reinterpret_cast<uintptr_t>(pointer), false, 16, false, false);
            else
                put_field(sink, c, "(nil)", 5);
            break;
        }
        case 'c': {
            char ch = static_cast<char>(va_arg(rest, int));
            put_field(sink, c, &ch, 1);
            break;
        }
        case 's': {
            const char* s = va_arg(rest, const char*);
            if (!s)
                s = "(null)";
            size_t length = 0;
            while (s[length] && (c.precision < 0 || length < static_cast<size_t>(c.precision)))
                ++length;
            put_field(sink, c, s, length);
            break;
        }
        case '%': put(sink, "%", 1); break;
        default:  // not a conversion this formatter knows: shown as written
            if (!*p) {
                put(sink, start, static_cast<size_t>(p - start));
                // The format ended inside a conversion: p is already at the NUL, and the ++p below
                // would step past it.
                continue;
            }
            put(sink, start, static_cast<size_t>(p + 1 - start));
            break;
        }
        ++p;
    }
    va_end(rest);
    return sink.count;
}

namespace {

struct buffer_sink : format_sink {
    char* out;
    size_t room;  // bytes that may still be stored, its NUL not counted
};

void put_in_buffer(format_sink& sink, const char* bytes, size_t n)
{
    auto& b = static_cast<buffer_sink&>(sink);
    // With room for 4, a run of 6 stores 4 and leaves room 0; later runs then store nothing.
    size_t kept = n < b.room ? n : b.room;
    memcpy(b.out, bytes, kept);
    b.out += kept;
    b.room -= kept;
}

}  // namespace

extern "C" {

int vsnprintf(char* out, size_t size, const char* format, va_list args)
{
    buffer_sink sink;
    sink.put = put_in_buffer;
    sink.out = out;
    // One byte is held back for the NUL, so size 8 keeps 7 characters. With size 0 nothing is
    // stored, not even the NUL.
    sink.room = size ? size - 1 : 0;
    size_t length = format_to(sink, format, args);
    if (size)
        *sink.out = '\0';
    // The length is that of the uncut text, so a result of size or more tells the caller it was
    // truncated.
    return static_cast<int>(length);
}

int snprintf(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(out, size, format, args);
    va_end(args);
    return length;
}

}  // extern "C"
