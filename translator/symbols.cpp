#include "symbols.h"

#include "expression.h"
#include "input.h"
#include "words.h"

using std::string;
using std::string_view;

string symbol_key(string_view name)
{
    string key(name.size(), '\0');
    std::size_t k = 0;
    for (char c : name)
        if (c != '$')
            key[k++] = upper(c);
    key.resize(k);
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

bool reserved_symbol(string_view name)
{
    string key = symbol_key(name);
    const word_info *row = word_lookup(key);
    return (row && row->z80_reserved()) || key == "?";
}

void symbols_learnt()
{
    if (!options.rename)
        return;
    for (auto &[key, s] : input.symbols) {
        if (!reserved_symbol(key))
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

unsigned definitions(string_view name)
{
    const kov_input::symbol *s = find(name);
    return s ? s->definitions : 0;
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
