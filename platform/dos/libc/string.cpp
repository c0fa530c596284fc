// Memory and string functions of the DOS build's C library: plain loops.
// The build keeps the compiler from turning these loops back into calls to
// the functions themselves (-fno-tree-loop-distribute-patterns).
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "ascii.h"

extern "C" {

// Copies in ascending order, which memmove relies on when the destination overlaps the source from
// below.
void* memcpy(void* to, const void* from, size_t n)
{
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    while (n--)
        *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t n)
{
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // Going upward is right when the destination starts at or below the source, since each byte is
    // read before it is overwritten, or when it starts past the source's end.
    if (d <= s || d >= s + n)
        return memcpy(to, from, n);
    // Here the destination starts inside the source, so the last byte goes first. With to = from +
    // 2 and n = 5, an upward copy would overwrite from[2] before reading it.
    while (n--)
        d[n] = s[n];
    return to;
}

void* memset(void* to, int byte, size_t n)
{
    auto* d = static_cast<unsigned char*>(to);
    while (n--)
        *d++ = static_cast<unsigned char>(byte);
    return to;
}

// Bytes compare as unsigned, so 0x80 ranks above 0x7F; n = 0 gives 0.
int memcmp(const void* a, const void* b, size_t n)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y)
            return *x < *y ? -1 : 1;
    return 0;
}

void* memchr(const void* s, int byte, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(s);
    for (; n; --n, ++p)
        if (*p == static_cast<unsigned char>(byte))
            return const_cast<unsigned char*>(p);
    return nullptr;
}

size_t strlen(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

char* strchr(const char* s, int c)
{
    for (;; ++s) {
        // Tested before the end check, so searching for '\0' finds the terminator instead of
        // returning null.
        if (*s == static_cast<char>(c))
            return const_cast<char*>(s);
        if (!*s)
            return nullptr;
    }
}

char* strrchr(const char* s, int c)
{
    const char* found = nullptr;
    for (;; ++s) {
        // The terminator is tested too, so c = 0 returns the string's end.
        if (*s == static_cast<char>(c))
            found = s;
        if (!*s)
            return const_cast<char*>(found);
    }
}

int strcmp(const char* a, const char* b)
{
    // SIZE_MAX serves as no limit: the terminator ends the loop first.
    return strncmp(a, b, SIZE_MAX);
}

int strncmp(const char* a, const char* b, size_t n)
{
    for (; n; --n, ++a, ++b) {
        auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x != y)
            return x < y ? -1 : 1;
        // Both strings end here, as x equals y; going on would read past their terminators.
        if (!x)
            break;
    }
    return 0;
}

char* strcpy(char* to, const char* from)
{
    char* d = to;
    while ((*d++ = *from++))
        ;
    return to;
}

char* strcat(char* to, const char* from)
{
    // The copy starts on the old terminator, so `to` needs room for both texts and one NUL.
    strcpy(to + strlen(to), from);
    return to;
}

size_t strspn(const char* s, const char* accept)
{
    size_t n = 0;
    // The s[n] test must come first, because strchr would match the terminator and the count would
    // run past the end.
    while (s[n] && strchr(accept, s[n]))
        ++n;
    return n;
}

size_t strcspn(const char* s, const char* reject)
{
    size_t n = 0;
    while (s[n] && !strchr(reject, s[n]))
        ++n;
    return n;
}

int strcasecmp(const char* a, const char* b)
{
    return strncasecmp(a, b, SIZE_MAX);
}

int strncasecmp(const char* a, const char* b, size_t n)
{
    for (; n; --n, ++a, ++b) {
        // Only the folded values are compared, so the order too is that of the lower-case letters.
        int x = ascii_lower(static_cast<unsigned char>(*a));
        int y = ascii_lower(static_cast<unsigned char>(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            break;
    }
    return 0;
}

}  // extern "C"
