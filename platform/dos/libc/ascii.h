// ASCII classes for the C library's own use: the C locale's, and no other.
#pragma once

constexpr bool ascii_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
// The value of c as a digit of any base up to 36, or 36 when c is no digit.
constexpr int ascii_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = ascii_lower(c);
    return c >= 'a' && c <= 'z' ? c - 'a' + 10 : 36;
}
