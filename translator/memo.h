// The translations the scanner made, kept: a statement the stage passes as
// it is (a quiet line, which needs nothing of the stage) is written, when
// its code was met before, from what the scanner made of that code, and is
// not scanned again.  The rule table writes a statement's comment and line
// end as they are, and nothing of its code depends on them, so a
// statement's code alone is the key: its indented code up to its comment,
// with no quote, no <, no ! and no escape of the reader in it, of 240
// bytes at most.  A code met once is only noted (most codes of a program
// are met once); met again, it is translated by a scanner of its own and
// kept, with what -w's look at it may tell and, when lines are laid out,
// its fields laid out.
//
// The lines written so reach the scanner as one mark for each run of them
// (the reader's escape byte, 0xC2, the escape byte, a line end: no
// statement left as written, as one holds no lone escape byte), whose rule
// writes the run (replay_lines) in its place among the lines the scanner
// translates.  Whether a code is quiet depends on the aliases defined so
// far: each one defined makes the verdicts kept stale.  What is kept is
// bounded: past 512 KB or 4,096 codes it starts afresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "filter.h"
#include "find_byte.h"

struct translation_memo {
    // the length of a code's translation when it has none yet (met once),
    // and when it is none to keep (the line is scanned)
    static constexpr std::uint32_t untranslated = UINT32_MAX - 1, none = UINT32_MAX;
    struct entry {
        std::uint64_t hash, head[2];  // of the code: its hash, its first 16 bytes (zeros past it)
        std::uint32_t key_at, key_len, out_at, out_len;  // the code and its translation in text
        std::uint32_t quiet_epoch = 0;  // the epoch in which the code was found quiet
        std::uint32_t look_at = 0;      // under -w, the foreign mnemonic to look for
        std::uint8_t look_len = 0;
        bool look_tells = true;   // whether it may tell anything of its translation (until translated: yes)
        bool own = false;  // the scanner wrote words of its own in it
        // when lines are laid out and it has words of kov's own: its fields
        // laid out in text, then its blanks at the end (trail of them),
        // and the column after the fields
        std::uint32_t laid_at = 0, laid_len = 0, laid_trail = 0, laid_column = 0;
    };
    std::vector<std::uint32_t> slots;  // each an entry's number from 1, 0 for none
    std::vector<entry> entries;
    std::string text;  // the codes and their translations
    std::uint32_t epoch = 1;
    // the runs of lines the stage wrote that the scanner has not yet
    // written: their text, where each ends, where the next begins
    line_buffer replay;
    std::vector<std::size_t> replay_ends;
    std::size_t replay_next = 0, replay_at = 0;
    bool run_open = false;  // the last thing given the scanner is a run's mark
};

// A line's code as the key it is.
struct memo_key {
    std::string_view code;
    std::uint64_t head[2], hash;
};

// Off (KOV_NO_MEMO set in the environment), the stage gives the scanner
// every line: the tests compare both ways.
extern bool memo_enabled;

namespace memo_detail {
// The bytes that make a line's code no code to keep: a quote, a <, a !
// (the stage splits at it), the reader's escape byte, a control character
// but the tab, and every byte past 7EH.
constexpr std::array<unsigned char, 256> code_bytes = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned c = 0; c < 256; ++c)
        t[c] = (c < 0x20 && c != '\t') || c >= 0x7F;
    for (unsigned char c : {'\'', '"', '<', '!'})
        t[c] = 1;
    return t;
}();

// The longest code that is a key.
constexpr std::size_t longest_code = 240;

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool words = true;
#else
constexpr bool words = false;
#endif

// The bytes of the 16 at p that spoil a code, a bit each.
inline unsigned spoiling(const char *p)
{
#ifdef __SSE2__
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // bytes below 20H but the tab, and (as negative numbers) those past 7FH
    __m128i odd = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
    odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    for (char c : {'\'', '"', '<', '!'})
        odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    return static_cast<unsigned>(_mm_movemask_epi8(odd));
#else
    (void)p;
    return 0;
#endif
}

// The entry of a key in m, or where it would go (its slot, the entry 0).
inline std::uint32_t &slot_of(translation_memo &m, const memo_key &k)
{
    const std::size_t mask = m.slots.size() - 1;
    for (std::size_t s = k.hash & mask;; s = (s + 1) & mask) {
        std::uint32_t &slot = m.slots[s];
        if (!slot)
            return slot;
        const translation_memo::entry &e = m.entries[slot - 1];
        if (e.hash == k.hash && e.key_len == k.code.size() && e.head[0] == k.head[0] && e.head[1] == k.head[1] &&
            (k.code.size() <= 16 ||
             std::memcmp(m.text.data() + e.key_at + 16, k.code.data() + 16, k.code.size() - 16) == 0))
            return slot;
    }
}
} // namespace memo_detail

// A line's code as a key, from its text (its line end apart), of which
// the bytes up to `readable` may be read: false for a line with none.  A
// key is an indented line's text up to its first semicolon, of 240 bytes
// at most; whether it is a code to keep, memo_keeps says (a key that
// finds an entry is one: its bytes are those of a code kept).
inline bool memo_key_of(std::string_view text, const char *readable, memo_key &k)
{
    using namespace memo_detail;
    if (text.empty() || (text[0] != ' ' && text[0] != '\t'))
        return false;
    const char *p = text.data();
    const char *semi = find_byte(p, p + text.size(), ';');
    const std::size_t n = semi ? static_cast<std::size_t>(semi - p) : text.size();
    if (n > longest_code)
        return false;  // no statement of a program: not copied into the memo
    k.code = text.substr(0, n);
    k.head[0] = k.head[1] = 0;
    if (words && p + 16 <= readable) {
        std::memcpy(k.head, p, 16);
        if (n < 8) {
            k.head[0] &= (std::uint64_t(1) << (8 * n)) - 1;
            k.head[1] = 0;
        } else if (n < 16) {
            k.head[1] &= n == 8 ? 0 : (std::uint64_t(1) << (8 * (n - 8))) - 1;
        }
    } else {
        std::memcpy(k.head, p, n < 16 ? n : 16);
    }
    std::uint64_t h = k.head[0] * 0x9E3779B97F4A7C15u ^ (k.head[1] + n) * 0xC2B2AE3D27D4EB4Fu;
    for (std::size_t j = 16; j < n; j += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + j, n - j < 8 ? n - j : 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
    }
    h ^= h >> 31;
    h *= 0x94D049BB133111EBu;
    h ^= h >> 29;
    k.hash = h;
    return true;
}

// Whether a key's code is one to keep: with no quote, <, ! (the stage
// splits at it), escape byte of the reader, control character but the tab,
// or byte past 7EH (of which the bytes up to `readable` may be read).
inline bool memo_keeps(const memo_key &k, const char *readable)
{
    using namespace memo_detail;
    const char *p = k.code.data();
    const std::size_t n = k.code.size();
    std::size_t i = 0;
    if (words)
        for (; i < n && p + i + 16 <= readable; i += 16) {
            unsigned bad = spoiling(p + i);
            if (n - i < 16)
                bad &= (1u << (n - i)) - 1;
            if (bad)
                return false;
        }
    for (; i < n; ++i)
        if (code_bytes[static_cast<unsigned char>(p[i])])
            return false;
    return true;
}

// The key's entry, null when it has none.
inline translation_memo::entry *memo_find(translation_memo &m, const memo_key &k)
{
    if (m.slots.empty())
        return nullptr;
    const std::uint32_t slot = memo_detail::slot_of(m, k);
    return slot ? &m.entries[slot - 1] : nullptr;
}

// The code met for the first time: its entry, with no translation yet (a
// code met once is scanned, as most codes of a program are met once).
translation_memo::entry *memo_add(const memo_key &k);
// The code's entry, met again: its translation by the scanner kept (its
// look_tells set), or none kept where what the scanner writes is not one
// line.
translation_memo::entry *memo_translate(const memo_key &k);
// The verdicts kept so far are stale (an alias was defined).
void memo_stale();

// The run of lines begins: its mark given the scanner (in `to`).
void memo_begin_run(std::string &to);
// The line of an entry whose fields are laid out, laid out with its
// comment as the writer would lay it out (memo_write's).
void memo_write_laid(const translation_memo::entry &e, std::string_view rest, std::string &to);

// The line of the entry, with the comment and line end after its code
// (`rest`), added to the run of lines the scanner is to write (of m, the
// memo of the input), which begins here when none is in progress.
inline void memo_write(translation_memo &m, const translation_memo::entry &e, std::string_view rest, std::string &to)
{
    if (e.laid_len)
        return memo_write_laid(e, rest, to);
    if (!m.run_open)
        memo_begin_run(to);
    m.replay.append(m.text.data() + e.out_at, e.out_len, rest.data(), rest.size());
}

// A line to write as it is (a comment line, an empty one), added to the
// run in progress, or to one begun here.
inline void memo_write_line(translation_memo &m, std::string_view line, std::string &to)
{
    if (!m.run_open)
        memo_begin_run(to);
    m.replay.append(line.data(), line.size());
}

// The run in progress ends: what follows is text for the scanner.
void memo_end_run();
// The rule of the mark: the next run written.
void replay_lines();
