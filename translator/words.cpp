#include "words.h"

#include <cstdint>

namespace {

const word_info rows[] = {
#define KOV_ROW(name, kinds, value, registers) {#name, kinds, value, registers},
    KOV_WORDS(KOV_ROW)
#undef KOV_ROW
};

// A word of up to eight characters, in upper case, as one number: the key
// of an open-addressed hash table over the rows.  0 is no word.
std::uint64_t key_of(std::string_view w)
{
    if (w.empty() || w.size() > 8)
        return 0;
    std::uint64_t k = 0;
    for (char c : w)
        k = k << 8 | static_cast<unsigned char>(upper(c));
    return k;
}

constexpr std::size_t slots = 1024;  // a power of two, above twice the rows
std::size_t slot_of(std::uint64_t k) { return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 54); }

struct index {
    std::uint64_t keys[slots] = {};
    const word_info *row[slots] = {};
    bool begins[64 * 64] = {};
    const word_info *shorts[64 * 64] = {};
    index()
    {
        for (const word_info &r : rows) {
            begins[word_beginning(r.name)] = true;
            if (r.name.size() <= 2)
                shorts[word_beginning(r.name)] = &r;
            std::uint64_t k = key_of(r.name);
            std::size_t s = slot_of(k);
            while (keys[s])
                s = (s + 1) & (slots - 1);
            keys[s] = k;
            row[s] = &r;
        }
    }
};
const index table;

} // namespace

namespace {

constexpr std::array<unsigned char, 256> make_classes()
{
    std::array<unsigned char, 256> of{};
    auto set = [&of](const char *chars, unsigned char k) {
        for (; *chars; ++chars)
            of[static_cast<unsigned char>(*chars)] = k;
    };
    set(" \t", blank | label_end);
    set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_?@", name_char | name_begin | opcode_char);
    set("0123456789$", name_char | opcode_char);
    set(".", opcode_char);
    set(";!", stop | label_end);
    set(":", label_end);
    set("'\"", quote);
    return of;
}

} // namespace

const std::array<unsigned char, 256> char_class = make_classes();

const bool (&word_beginnings)[64 * 64] = table.begins;
const word_info *const (&short_words)[64 * 64] = table.shorts;

const word_info *word_row(std::string_view word)
{
    std::uint64_t k = key_of(word);
    if (!k)
        return nullptr;
    for (std::size_t s = slot_of(k); table.keys[s]; s = (s + 1) & (slots - 1))
        if (table.keys[s] == k)
            return table.row[s];
    return nullptr;
}

void for_each_word_row(void (*f)(const word_info &, void *), void *data)
{
    for (const word_info &r : rows)
        f(r, data);
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        c = upper(c);
    return r;
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string hex_number(unsigned v)
{
    char digits[8];
    std::size_t n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v);
    std::string r = digits[n - 1] > '9' ? "0" : "";
    while (n)
        r += digits[--n];
    return r + "H";
}
