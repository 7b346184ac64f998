#include "symbols.h"

#include <cctype>

#include "input.h"
#include "words.h"

using std::string;
using std::string_view;

string symbol_key(string_view name)
{
    string key;
    key.reserve(name.size());
    for (char c : name)
        if (c != '$')
            key += upper(c);
    return key;
}

namespace {

kov_input::symbol *find(string_view name)
{
    if (input.symbols.empty())
        return nullptr;
    auto s = input.symbols.find(symbol_key(name));
    return s == input.symbols.end() ? nullptr : &s->second;
}

} // namespace

void define_symbol(string_view name, bool macro)
{
    kov_input::symbol &s = input.symbols[symbol_key(name)];
    ++s.definitions;
    s.macro |= macro;
    input.any_macro |= macro;
}

void symbols_learnt()
{
    if (!options.rename)
        return;
    for (auto &[key, s] : input.symbols) {
        const word_info *row = word_lookup(key);
        if (!row || !row->z80_reserved())
            continue;
        s.suffix = "_";
        for (unsigned n = 1; input.symbols.count(key + s.suffix); ++n)
            s.suffix = "_" + std::to_string(n);
    }
}

bool is_symbol(string_view name) { return find(name) != nullptr; }

bool is_macro(string_view name)
{
    const kov_input::symbol *s = find(name);
    return s && s->macro;
}

string renamed(string_view name)
{
    const kov_input::symbol *s = find(name);
    bool dollar = name.find('$') != string_view::npos;
    if (!dollar && (!s || s->suffix.empty()))
        return string();
    string r;
    for (char c : name)
        if (c != '$')
            r += c;
    return s ? r + s->suffix : r;
}

string renamed_past_clash(string_view name)
{
    const kov_input::symbol *s = find(name);
    return s && s->suffix.size() > 1 ? renamed(name) : string();
}

bool first_told(string_view name)
{
    kov_input::symbol *s = find(name);
    if (!s || s->told)
        return false;
    return s->told = true;
}

bool known_value(string_view name, unsigned &v)
{
    const kov_input::symbol *s = find(name);
    if (!s || !s->known)
        return false;
    v = s->value;
    return true;
}

void set_value(string_view name, string_view expr)
{
    kov_input::symbol *s = find(name);
    if (!s)
        return;
    unsigned v;
    s->known = s->definitions == 1 && evaluate(expr, v);
    if (s->known)
        s->value = v;
}

namespace {

// The expressions of the CP/M assemblers, from the lowest precedence up:
// OR XOR; AND; NOT; EQ LT LE GT GE NE; + -; * / MOD SHL SHR; then the
// unary + - HIGH LOW, numbers, quoted characters, symbols and parentheses.
class expression {
    string_view text;
    std::size_t at = 0;
    bool failed = false;

    void blanks()
    {
        while (at < text.size() && is_blank(text[at]))
            ++at;
    }
    // The word at the current place, in upper case, not taken.
    string peek_word()
    {
        blanks();
        std::size_t e = at;
        while (e < text.size() && is_name_char(text[e]))
            ++e;
        return upper(text.substr(at, e - at));
    }
    bool take_word(const char *w)
    {
        if (peek_word() != w)
            return false;
        at += std::char_traits<char>::length(w);
        return true;
    }
    bool take(char c)
    {
        blanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    unsigned fail()
    {
        failed = true;
        return 0;
    }

    unsigned number(string_view token)
    {
        string digits;
        for (char c : token)
            if (c != '$')
                digits += upper(c);
        unsigned base = 10;
        switch (digits.back()) {
        case 'H': base = 16; break;
        case 'O': case 'Q': base = 8; break;
        case 'B': base = 2; break;
        case 'D': base = 10; break;
        default: digits += 'D';
        }
        digits.pop_back();
        unsigned v = 0;
        for (char c : digits) {
            unsigned d = std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0')
                         : c >= 'A' && c <= 'F'                    ? unsigned(c - 'A' + 10)
                                                                    : 99;
            if (d >= base)
                return fail();
            v = (v * base + d) & 0xFFFF;
        }
        return v;
    }
    unsigned quoted()
    {
        char q = text[at++];
        unsigned v = 0, n = 0;
        for (;;) {
            if (at >= text.size())
                return fail();
            char c = text[at++];
            if (c == q) {
                if (at < text.size() && text[at] == q)
                    ++at;
                else
                    break;
            }
            v = (v << 8 | static_cast<unsigned char>(c)) & 0xFFFF;
            ++n;
        }
        return n >= 1 && n <= 2 ? v : fail();
    }
    unsigned primary()
    {
        blanks();
        if (at >= text.size())
            return fail();
        char c = text[at];
        if (take('('))
            return closing(alternatives());
        if (take('-'))
            return (0 - primary()) & 0xFFFF;
        if (take('+'))
            return primary();
        if (c == '\'' || c == '"')
            return quoted();
        if (take_word("HIGH"))
            return primary() >> 8;
        if (take_word("LOW"))
            return primary() & 0xFF;
        std::size_t e = at;
        while (e < text.size() && is_name_char(text[e]))
            ++e;
        string_view token = text.substr(at, e - at);
        at = e;
        if (token.empty())
            return fail();
        if (std::isdigit(static_cast<unsigned char>(token[0])))
            return number(token);
        unsigned v;
        return (class_of(token[0]) & name_begin) && known_value(token, v) ? v : fail();
    }
    unsigned closing(unsigned v) { return take(')') ? v : fail(); }
    unsigned products()
    {
        unsigned v = primary();
        for (;;) {
            if (take('*'))
                v = (v * primary()) & 0xFFFF;
            else if (take('/')) {
                unsigned d = primary();
                v = d ? v / d : fail();
            } else if (take_word("MOD")) {
                unsigned d = primary();
                v = d ? v % d : fail();
            } else if (take_word("SHL"))
                v = (v << (primary() & 31)) & 0xFFFF;
            else if (take_word("SHR"))
                v = v >> (primary() & 31);
            else
                return v;
        }
    }
    unsigned sums()
    {
        unsigned v = products();
        for (;;) {
            if (take('+'))
                v = (v + products()) & 0xFFFF;
            else if (take('-'))
                v = (v - products()) & 0xFFFF;
            else
                return v;
        }
    }
    unsigned comparisons()
    {
        unsigned v = sums();
        static const char *const names[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
        for (;;) {
            int op = -1;
            for (int k = 0; k < 6 && op < 0; ++k)
                if (take_word(names[k]))
                    op = k;
            if (op < 0)
                return v;
            unsigned w = sums();
            bool r = op == 0 ? v == w : op == 1 ? v != w : op == 2 ? v < w : op == 3 ? v <= w : op == 4 ? v > w : v >= w;
            v = r ? 0xFFFF : 0;
        }
    }
    unsigned negations() { return take_word("NOT") ? ~negations() & 0xFFFF : comparisons(); }
    unsigned conjunctions()
    {
        unsigned v = negations();
        while (take_word("AND"))
            v &= negations();
        return v;
    }
    unsigned alternatives()
    {
        unsigned v = conjunctions();
        for (;;) {
            if (take_word("OR"))
                v |= conjunctions();
            else if (take_word("XOR"))
                v ^= conjunctions();
            else
                return v;
        }
    }

public:
    explicit expression(string_view t) : text(t) {}
    bool value(unsigned &v)
    {
        v = alternatives();
        blanks();
        return !failed && at == text.size();
    }
};

} // namespace

bool evaluate(string_view expr, unsigned &v) { return expression(expr).value(v); }
