// Numbers from text and sorting for the DOS build's C library, with the C
// locale's rules.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "ascii.h"

namespace {

struct parsed {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
};

// strto*'s common part: blanks, a sign, the base's prefix, then digits.  A
// magnitude beyond the limit for its sign stops at the limit and sets
// ERANGE; no digit at all leaves *end at the text itself.
parsed parse_integer(const char* text, char** end, int base, uint64_t positive_limit,
                     uint64_t negative_limit)
{
    parsed result;
    const char* p = text;
    if (end)
        *end = const_cast<char*>(text);
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return result;
    }
    while (ascii_space(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        result.negative = *p++ == '-';
    if ((base == 0 || base == 16) && p[0] == '0' && ascii_lower(p[1]) == 'x' &&
        ascii_digit_value(static_cast<unsigned char>(p[2])) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    uint64_t limit = result.negative ? negative_limit : positive_limit;
    bool any = false;
    for (int digit; (digit = ascii_digit_value(static_cast<unsigned char>(*p))) < base; ++p) {
        any = true;
        if (result.overflow ||
            result.magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            result.overflow = true;
        else
            result.magnitude = result.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (!any) {
        result.negative = false;
        return result;
    }
    if (end)
        *end = const_cast<char*>(p);
    if (result.overflow) {
        errno = ERANGE;
        result.magnitude = limit;
    }
    return result;
}

// The value of a result, its sign applied (its limit already holds an
// overflow).
template <typename T>
T with_sign(const parsed& n)
{
    return n.negative ? static_cast<T>(0 - n.magnitude) : static_cast<T>(n.magnitude);
}

void swap_bytes(unsigned char* a, unsigned char* b, size_t size)
{
    for (; size; --size, ++a, ++b) {
        unsigned char kept = *a;
        *a = *b;
        *b = kept;
    }
}

}  // namespace

extern "C" {

long strtol(const char* text, char** end, int base)
{
    return with_sign<long>(parse_integer(text, end, base, LONG_MAX, uint64_t{LONG_MAX} + 1));
}

long long strtoll(const char* text, char** end, int base)
{
    return with_sign<long long>(parse_integer(text, end, base, LLONG_MAX, uint64_t{LLONG_MAX} + 1));
}

// Heap sort: n log n at worst, no recursion, no memory but the elements'.
void qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    auto* bytes = static_cast<unsigned char*>(base);
    auto at = [&](size_t i) { return bytes + i * size; };
    auto sift_down = [&](size_t root, size_t end) {
        for (size_t child; (child = 2 * root + 1) < end; root = child) {
            if (child + 1 < end && compare(at(child), at(child + 1)) < 0)
                ++child;
            if (compare(at(root), at(child)) >= 0)
                return;
            swap_bytes(at(root), at(child), size);
        }
    };
    for (size_t root = count / 2; root-- > 0;)
        sift_down(root, count);
    for (size_t end = count; end-- > 1;) {
        swap_bytes(at(0), at(end), size);
        sift_down(0, end);
    }
}

}  // extern "C"
