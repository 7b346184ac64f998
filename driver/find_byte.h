// find_byte: the first byte c in p..end, null for none.  What the programs
// look for most (a line end, a semicolon) is seldom far: the first 32
// bytes are looked at sixteen at a time without a call where SSE2 is
// there, the rest by memchr.  And bits_in, for the masks of 64 bytes that
// those who count line ends make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

inline const char *find_byte(const char *p, const char *end, char c)
{
#ifdef __SSE2__
    const __m128i cs = _mm_set1_epi8(c);
    for (int k = 0; k < 2 && end - p >= 16; ++k, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int at = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cs)))
            return p + __builtin_ctz(static_cast<unsigned>(at));
    }
#endif
    return static_cast<const char *>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

// The bits set in w (__builtin_popcountll is a call without -mpopcnt).
inline std::size_t bits_in(std::uint64_t w)
{
    w -= (w >> 1) & 0x5555555555555555u;
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::size_t>((w * 0x0101010101010101u) >> 56);
}
