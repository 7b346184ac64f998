// find_byte: the first byte c in p..end, null for none.  What the programs
// look for most (a line end, a semicolon) is seldom far: the first 32
// bytes are looked at sixteen at a time without a call where SSE2 is
// there, the rest by memchr.
#pragma once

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
