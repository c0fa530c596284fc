// Letter case as DOS has it: ASCII letters only, whatever the locale.  The
// one rule by which names, arguments and options are upper-cased and
// compared ignoring case.
#pragma once

#include <cstddef>

// An ASCII letter, of either case.
inline constexpr bool dc_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline constexpr char dc_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases a text in place.
inline void dc_upper_text(char* text)
{
    for (; *text; ++text)
        *text = dc_upper(*text);
}

// Whether the first n bytes of a and b are the same ignoring case (a
// terminator in either differs from any letter of the other).
inline bool dc_same_ignoring_case(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (dc_upper(a[i]) != dc_upper(b[i]))
            return false;
    return true;
}
