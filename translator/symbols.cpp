/*
 * Keeps the table of names a program defines and answers questions about them: how often each is
 * defined, whether it is a macro, its known value and the spelling to write for it. Names that
 * differ only in case or in $ signs share one entry, since hashing and comparing both skip $ and
 * use upper case. Definitions are entered first; symbols_learnt then picks suffixes for the
 * reserved names, which renamed and renamed_past_clash read. All of it works on the table in the
 * global input.
 */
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

using slot = kov_input::symbol_slot;

// The hash of a name's key, from the name as written (upper case, no $).
std::uint64_t key_hash(string_view name)
{
    std::uint64_t h = 0xCBF29CE484222325u;
    for (char c : name)
        if (c != '$')
            h = (h ^ static_cast<unsigned char>(upper(c))) * 0x100000001B3u;
    // slot_of takes only the low bits of the hash, so the high ones are folded into them.
    return h ^ h >> 29;
}

// Whether a name as written has the key `key`.
bool has_key(string_view name, const string &key)
{
    std::size_t k = 0;
    for (char c : name) {
        if (c == '$')
            continue;
        if (k == key.size() || key[k] != upper(c))
            return false;
        ++k;
    }
    return k == key.size();
}

// The slot of a name, or the empty one where it would go.
slot &slot_of(kov_input::symbol_table &t, string_view name, std::uint64_t h)
{
    // The mask needs a power of two: grow starts at 64 and doubles. The probe ends because
    // define_symbol keeps at least half the slots free.
    const std::size_t mask = t.slots.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        slot &e = t.slots[s];
        if (!e.used || (e.hash == h && has_key(name, e.key)))
            return e;
    }
}

kov_input::symbol *find(string_view name)
{
    kov_input::symbol_table &t = input.symbols;
    if (t.empty())
        return nullptr;
    slot &e = slot_of(t, name, key_hash(name));
    return e.used ? &e.value : nullptr;
}

// The slots made twice as many at half full.
void grow(kov_input::symbol_table &t)
{
    std::vector<slot> old(t.slots.empty() ? 64 : 2 * t.slots.size());
    // After the swap t.slots holds the empty new slots and old the entries to move; pointers that
    // find gave earlier no longer hold.
    old.swap(t.slots);
    for (slot &e : old)
        if (e.used)
            slot_of(t, e.key, e.hash) = std::move(e);
}

} // namespace

std::uint64_t symbol_hash(string_view name) { return key_hash(name); }

void define_symbol(string_view name, bool macro) { define_symbol(name, macro, key_hash(name)); }

void define_symbol(string_view name, bool macro, std::uint64_t h, unsigned times)
{
    kov_input::symbol_table &t = input.symbols;
    // With 64 slots the 32nd name still fits (2 * 32 is not above 64), and a call with 32 names
    // held grows the table to 128, even for a name already there.
    if (2 * (t.count + 1) > t.slots.size())
        grow(t);
    slot &e = slot_of(t, name, h);
    if (!e.used) {
        e.used = true;
        e.key = symbol_key(name);
        e.hash = h;
        ++t.count;
    }
    kov_input::symbol &s = e.value;
    s.definitions += times;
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
    for (slot &e : input.symbols.slots) {
        if (!e.used || !reserved_symbol(e.key))
            continue;
        kov_input::symbol &s = e.value;
        s.suffix = "_";
        // The name ? becomes ?_, or ?_1 when the program defines ?_ too, then ?_2, so every name
        // must be in the table by now.
        for (unsigned n = 1; find(e.key + s.suffix); ++n)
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
    // Empty means the name stays as written. A $ is dropped even from an unknown name: a$b gives
    // ab, its case kept.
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
    // A suffix longer than _ means that the plain _ was already taken.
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
    // A name defined twice has no known value, so definitions must be counted before this runs.
    s->known = s->definitions == 1 && evaluate(expr, v);
    if (s->known)
        s->value = v;
}
