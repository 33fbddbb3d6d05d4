#pragma once
#include <cmath>
#include <cstdint>

// Products of two 64-bit positions can need more than 64 bits; these divide them exactly.

struct QuotientRemainder {
    int64_t quotient;  // floor(a * b / c)
    int64_t remainder; // 0 .. c - 1
};

// floor(a * b / c) for c > 0, exact while the quotient stays below 2^50 even where the
// product needs more than 64 bits: the estimate in doubles is off by at most one, and
// the remainder, being small, is exact in wrapping 64-bit arithmetic.
inline QuotientRemainder FloorMulDiv(int64_t a, int64_t b, int64_t c)
{
    auto q = static_cast<int64_t>(std::floor(double(a) * double(b) / double(c)));
    auto r = static_cast<int64_t>(uint64_t(a) * uint64_t(b) - uint64_t(q) * uint64_t(c));
    while (r < 0) {
        --q;
        r += c;
    }
    while (r >= c) {
        ++q;
        r -= c;
    }
    return {q, r};
}
