// 64-bit division for 16-bit code: the helpers the compiler calls for `/`
// and `%` of 64-bit numbers, which the 32-bit libgcc cannot give code
// running in real mode.  Numbers that fit in 32 bits take the processor's
// own division; the rest, shift and subtract, a bit at a time.
#include <cstdint>

namespace {

// A division by zero faults as the processor's own does (DOS then says
// "Divide overflow" and ends the program).
[[noreturn]] void divide_by_zero()
{
    for (;;)
        asm volatile("divl %0" : : "r"(0u), "a"(0u), "d"(0u));
}

uint64_t unsigned_divide(uint64_t n, uint64_t d, uint64_t* remainder)
{
    if (d == 0)
        divide_by_zero();
    if ((n >> 32) == 0 && (d >> 32) == 0) {
        auto n32 = static_cast<uint32_t>(n), d32 = static_cast<uint32_t>(d);
        if (remainder)
            *remainder = n32 % d32;
        return n32 / d32;
    }
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((n >> bit) & 1);
        if (rest >= d) {
            rest -= d;
            quotient |= uint64_t{1} << bit;
        }
    }
    if (remainder)
        *remainder = rest;
    return quotient;
}

uint64_t magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// The quotient rounds toward zero; the remainder takes the sign of n.
int64_t signed_divide(int64_t n, int64_t d, int64_t* remainder)
{
    uint64_t rest;
    uint64_t quotient = unsigned_divide(magnitude(n), magnitude(d), &rest);
    if (remainder)
        *remainder = static_cast<int64_t>(n < 0 ? 0 - rest : rest);
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - quotient : quotient);
}

}  // namespace

extern "C" {

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) { return unsigned_divide(n, d, remainder); }
int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder) { return signed_divide(n, d, remainder); }
uint64_t __udivdi3(uint64_t n, uint64_t d) { return unsigned_divide(n, d, nullptr); }
uint64_t __umoddi3(uint64_t n, uint64_t d)
{
    uint64_t rest;
    unsigned_divide(n, d, &rest);
    return rest;
}
int64_t __divdi3(int64_t n, int64_t d) { return signed_divide(n, d, nullptr); }
int64_t __moddi3(int64_t n, int64_t d)
{
    int64_t rest;
    signed_divide(n, d, &rest);
    return rest;
}

}  // extern "C"
