// Cases for the DOS build's C library, run alike by HELLO.EXE (our library,
// in DOS) and by libc_reference (the host's C library): the two outputs
// must be the same, byte for byte.  Each case writes one line through
// `emit`.  Nothing here may depend on addresses or on the size of a type
// beyond what the two share (int and long are 32-bit under -m16, long is
// 64-bit on the host: the cases keep to values both hold).
#pragma once

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace libc_cases {

using emitter = void (*)(const char* line);

// Null until run stores the caller's emitter here. The case functions call it without a test, so
// none of them may be called before run has set it.
inline emitter emit_line = nullptr;

// "format" => "result" (return value)
inline void __attribute__((format(printf, 1, 2))) formatted(const char* format, ...)
{
    // A result of more than 95 characters would be cut here, while the count at the end of the
    // line still gives its full length, since vsnprintf returns what the whole text needs.
    char result[96], line[200];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(result, sizeof result, format, args);
    va_end(args);
    // The format goes through %s as plain data, so its directives appear unexpanded beside what
    // they produced.
    std::snprintf(line, sizeof line, "\"%s\" => \"%s\" (%d)", format, result, length);
    emit_line(line);
}

// vsnprintf into a buffer that may be too small, on purpose.
inline int __attribute__((format(printf, 3, 4))) format_into(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(out, size, format, args);
    va_end(args);
    // This is the length of the uncut text without its terminator, not the number of characters
    // stored.
    return length;
}

inline void print_formats()
{
    formatted("%d %i %d %d", 0, -1, INT_MAX, INT_MIN);
    formatted("%ld %ld %ld", 0L, -123456789L, 2147483647L);
    formatted("%lu %lx %lX %lo", 4000000000UL, 0xDEADBEEFUL, 0xCAFEUL, 0777UL);
    // The lowest value is written as a subtraction because 9223372036854775808 alone does not fit
    // a long long literal.
    formatted("%lld %lld %llu", -9223372036854775807LL - 1, 9223372036854775807LL, 18446744073709551615ULL);
    formatted("%llx %llo", 0x123456789ABCDEF0ULL, 01234567012345670ULL);
    formatted("%zu %zu %zx", static_cast<size_t>(0), static_cast<size_t>(4000), static_cast<size_t>(65535));
    formatted("%u %x %X %o", 3000000000U, 255U, 255U, 8U);
    formatted("%02d:%02d:%02d %04d", 7, 5, 59, 1995);
    // The last one puts the sign before the zero padding and counts it in the width: -42 in five
    // places gives -0042.
    formatted("[%5d] [%-5d] [%05d] [%+d] [% d] [%+05d]", 42, 42, 42, 42, 42, -42);
    // A negative width taken from the arguments means left-justified: -8 with 1234 gives the
    // digits, then four spaces.
    formatted("[%*ld] [%*ld] [%-*d]", 8, 1234L, -8, 1234L, 6, 7);
    // Precision sets the least number of digits, so 7 gives 007 and -7 gives -007. Zero with
    // precision 0 gives no digits at all, but 1 still prints as 1.
    formatted("[%.3d] [%8.3d] [%-8.3d] [%.0d] [%.0d]", 7, 7, -7, 0, 1);
    // Zero gets no 0x prefix. In the last one the precision already makes octal 10 into 010, so #
    // adds no second zero.
    formatted("[%#x] [%#X] [%#o] [%#o] [%#x] [%#.3o]", 255U, 255U, 8U, 0U, 0U, 8U);
    // These arguments reach the library promoted to int; the h and hh lengths make it narrow them
    // again before printing.
    formatted("[%hd] [%hu] [%hhd] [%hhu] [%hx]", static_cast<short>(-1234), static_cast<unsigned short>(65535),
              static_cast<signed char>(-100), static_cast<unsigned char>(200), static_cast<unsigned short>(0xBEEF));
    formatted("[%s] [%10s] [%-10s] [%.3s] [%.*s] [%*s]", "text", "right", "left", "cut off", 2, "ab cd", 4, "x");
    formatted("[%-7s|%-5s] [%2d] [%c%c%c] [%5c] [%-3c]", "Monday", "DEC", 3, 'D', 'O', 'S', 'x', 'y');
    formatted("100%% [%%] %s", "done");
    formatted("%s", "");
    formatted("[%jd] [%td]", static_cast<intmax_t>(-5), static_cast<ptrdiff_t>(-6));

    // The full text, "longer and 123456", has 17 characters. The buffer keeps the first seven,
    // "longer " with its space, and the terminator, while the return value must still be 17.
    char small[8];
    int length = format_into(small, sizeof small, "%s and %ld", "longer", 123456L);
    char line[80];
    std::snprintf(line, sizeof line, "snprintf cut: \"%s\" (%d)", small, length);
    emit_line(line);
    // With size 0 nothing is written, so a null buffer is allowed; "00003four" gives the count 9.
    length = format_into(nullptr, 0, "%05d%s", 3, "four");
    std::snprintf(line, sizeof line, "snprintf count only: %d", length);
    emit_line(line);
}

// The text with its tabs and newlines written as C escapes.
inline const char* visible(const char* text)
{
    // One buffer serves every call, so a result lasts only until the next call; use it at most
    // once in a single snprintf.
    static char out[64];
    size_t n = 0;
    // The margin of 3 leaves room for a two-character escape and the terminator; longer text is
    // cut.
    for (; *text && n + 3 < sizeof out; ++text) {
        if (*text == '\t' || *text == '\n') {
            out[n++] = '\\';
            out[n++] = *text == '\t' ? 't' : 'n';
        } else {
            out[n++] = *text;
        }
    }
    out[n] = '\0';
    return out;
}

inline void print_strtol()
{
    // Among these, "09" in base 0 is read as octal and stops after the 0 (end +1), "0x" in base 16
    // gives 0 and leaves the x unread, and "  -17xyz" ends at +5. Base 1 is not a valid base.
    struct {
        const char* text;
        int base;
    } cases[] = {
        {"0", 10},          {"42", 10},         {"  -17xyz", 10},    {"+8", 10},
        {"0x1F", 0},        {"0x1F", 16},       {"1F", 16},          {"0x", 16},
        {"017", 0},         {"09", 0},          {"z", 36},           {"101", 2},
        {"2147483647", 10}, {"2147483648", 10}, {"-2147483648", 10}, {"-2147483649", 10},
        {"99999999999999999999", 10},           {"", 10},            {"   ", 10},
        {"-", 10},          {"12-25-95", 10},   {"\t\n 5", 10},      {"7", 1},
    };
    char line[120];
    for (const auto& c : cases) {
        // Starting at the text makes the offset +0 even if a library leaves end untouched when it
        // rejects the base.
        char* end = const_cast<char*>(c.text);
        // A successful conversion does not clear errno, so an ERANGE from the case before would
        // otherwise show up here.
        errno = 0;
        long long wide = std::strtoll(c.text, &end, c.base);
        std::snprintf(line, sizeof line, "strtoll(\"%s\", %d) = %lld, end +%d%s%s", visible(c.text), c.base, wide,
                      static_cast<int>(end - c.text), errno == ERANGE ? ", ERANGE" : "",
                      errno == EINVAL ? ", EINVAL" : "");
        emit_line(line);

        // strtol with a 32-bit long, as DOS has it; the host's long is
        // wider, so there its strtoll's result is clamped as a 32-bit
        // strtol clamps.
        end = const_cast<char*>(c.text);
        errno = 0;
        long value;
        if constexpr (sizeof(long) == 4) {
            value = std::strtol(c.text, &end, c.base);
        } else {
            long long n = std::strtoll(c.text, &end, c.base);
            // "2147483648" becomes 2147483647 here, and the difference from n then sets ERANGE.
            // "-2147483648" fits and passes unchanged. For a value beyond 64 bits strtoll has set
            // ERANGE already.
            value = static_cast<long>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
            if (n != value)
                errno = ERANGE;
        }
        std::snprintf(line, sizeof line, "  32-bit strtol = %ld, end +%d%s", value, static_cast<int>(end - c.text),
                      errno == ERANGE ? ", ERANGE" : "");
        emit_line(line);
    }
}

// Comparing rather than subtracting avoids the overflow that a difference of two longs can have.
inline int by_value(const void* a, const void* b)
{
    long x = *static_cast<const long*>(a), y = *static_cast<const long*>(b);
    return x < y ? -1 : x > y;
}

// The elements are the character arrays themselves, not pointers to them, so the address qsort
// passes is already the string.
inline int by_name(const void* a, const void* b)
{
    return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

inline void print_sorting()
{
    long numbers[] = {5, -3, 99, 0, 5, 1024, -77, 3, 3, 42, 8, -1, 17};
    // qsort promises no order among equal elements. The repeated 3s and 5s look alike, so the
    // output does not depend on it; the names below must likewise stay distinct when case is
    // ignored.
    std::qsort(numbers, sizeof numbers / sizeof numbers[0], sizeof numbers[0], by_value);
    char line[160];
    int n = std::snprintf(line, sizeof line, "qsort numbers:");
    for (long each : numbers)
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %ld", each);
    emit_line(line);

    char names[][13] = {"NETMAIL", "echo.e01", "Alpha", "zulu", "ECHO.E00", "beta", "Mailin"};
    std::qsort(names, sizeof names / sizeof names[0], sizeof names[0], by_name);
    n = std::snprintf(line, sizeof line, "qsort names:");
    for (const char* each : names)
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %s", each);
    emit_line(line);

    // The array is not printed again: the line after these calls shows only that both returned.
    std::qsort(numbers, 0, sizeof numbers[0], by_value);
    std::qsort(numbers, 1, sizeof numbers[0], by_value);
    emit_line("qsort of none and of one: done");
}

// The standard fixes only the sign of a comparison's result, and libraries differ in its size, so
// the cases print -1, 0 or 1.
inline int sign(int n) { return n < 0 ? -1 : n > 0; }

inline void print_strings()
{
    char line[160];
    // "a" sorts before "B" only because case is ignored. The bytes E9 and C9 are not letters in
    // the C locale, so they stay different and give 1.
    std::snprintf(line, sizeof line, "strcmp %d %d %d, strncmp %d %d, strcasecmp %d %d %d, strncasecmp %d %d",
                  sign(std::strcmp("abc", "abd")), sign(std::strcmp("b", "a")), sign(std::strcmp("x", "x")),
                  sign(std::strncmp("abcX", "abcY", 3)), sign(std::strncmp("ab", "abc", 3)),
                  sign(strcasecmp("GTPATH", "gtpath")), sign(strcasecmp("a", "B")),
                  sign(strcasecmp("\xe9", "\xc9")), sign(strncasecmp("SETQUORB.BAT", "setq", 4)),
                  sign(strncasecmp("/se:", "/SF:", 4)));
    emit_line(line);
    std::snprintf(line, sizeof line, "strlen %d %d, strspn %d %d, strcspn %d, strchr +%d %s, strrchr +%d",
                  static_cast<int>(std::strlen("")), static_cast<int>(std::strlen("12-25-95")),
                  static_cast<int>(std::strspn("12-25-95", "0123456789")),
                  static_cast<int>(std::strspn("12-25-95", "0123456789-")),
                  static_cast<int>(std::strcspn("C:\\GT\\MAILIN", "\\")),
                  static_cast<int>(std::strchr("a.b.c", '.') - "a.b.c"), std::strchr("abc", 'z') ? "found" : "none",
                  static_cast<int>(std::strrchr("a.b.c", '.') - "a.b.c"));
    emit_line(line);

    char buffer[32] = "0123456789";
    // Source and destination overlap, with the destination higher: the result must be
    // "0101234589", where a plain forward byte copy would repeat "01". The next move makes it
    // "2341234589".
    std::memmove(buffer + 2, buffer, 6);
    std::memmove(buffer, buffer + 4, 3);
    char copy[32];
    std::strcpy(copy, buffer);
    // Bytes compare as unsigned, so 80h is greater than 01h and the first result is 1; signed
    // characters would give -1.
    std::snprintf(line, sizeof line, "memmove \"%s\", memcmp %d %d", copy, sign(std::memcmp("ab\x80", "ab\x01", 3)),
                  std::memcmp("same", "same", 4));
    emit_line(line);
    std::memset(copy + 1, '*', 3);
    std::strcat(copy, "!");
    std::snprintf(line, sizeof line, "memset, strcat \"%s\"", copy);
    emit_line(line);

    int numbers[] = {0, ENOENT, EACCES, ENOMEM, EEXIST, ENOSPC, ENAMETOOLONG, ENOTDIR, EISDIR, EINVAL, ERANGE};
    for (int each : numbers) {
        // The number is printed with the message, so the values of the errno constants must agree
        // between the two libraries too.
        std::snprintf(line, sizeof line, "strerror(%d) = %s", each, std::strerror(each));
        emit_line(line);
    }
}

// Signed division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 is -3
// with remainder -1. New cases must avoid a zero divisor and INT64_MIN / -1, which have no defined
// result.
inline void print_divisions()
{
    struct {
        int64_t n, d;
    } cases[] = {
        {7, 2},
        {-7, 2},
        {7, -2},
        {-7, -2},
        {1000000000000LL, 86400},
        {-1000000000000LL, 86400},
        {INT64_MAX, 10},
        {INT64_MIN + 1, 10},
        {0x123456789ABCDEFLL, 0x100000001LL},
        {INT64_MAX, INT64_MAX},
        {12, 0x7FFFFFFFFFFFLL},
    };
    char line[120];
    for (const auto& c : cases) {
        std::snprintf(line, sizeof line, "%lld / %lld = %lld, %% = %lld", static_cast<long long>(c.n),
                      static_cast<long long>(c.d), static_cast<long long>(c.n / c.d),
                      static_cast<long long>(c.n % c.d));
        emit_line(line);
        // The same bits are divided again as unsigned: -7 becomes 18446744073709551609, and
        // halving it gives 9223372036854775804, remainder 1.
        uint64_t un = static_cast<uint64_t>(c.n), ud = static_cast<uint64_t>(c.d);
        std::snprintf(line, sizeof line, "  unsigned: %llu, %llu", static_cast<unsigned long long>(un / ud),
                      static_cast<unsigned long long>(un % ud));
        emit_line(line);
    }
}

// Runs the groups in a fixed order, which is part of the output being compared. Most lines passed
// to emit lie in a case function's local buffer, so emit must use or copy the text before it
// returns.
inline void run(emitter emit)
{
    emit_line = emit;
    print_formats();
    print_strtol();
    print_sorting();
    print_strings();
    print_divisions();
}

}  // namespace libc_cases
