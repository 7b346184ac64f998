#include "statements.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "filter.h"
#include "input.h"
#include "rename.h"
#include "warnings.h"
#include "words.h"

namespace {

using std::string;
using std::string_view;

std::size_t skip_blanks(string_view line, std::size_t i)
{
    while (i < line.size() && is_blank(line[i]))
        ++i;
    return i;
}

bool same_word(string_view w, string_view upper_case)
{
    if (w.size() != upper_case.size())
        return false;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (upper(w[i]) != upper_case[i])
            return false;
    return true;
}

// ---- register aliases: NAME EQU r ----

// The register an alias name stands for; null for a name that is none.
const string *alias_of(string_view name)
{
    if (input.aliases.empty() || !input.alias_letter[static_cast<unsigned char>(upper(name[0]))])
        return nullptr;
    auto a = input.aliases.find(upper(name));
    return a == input.aliases.end() ? nullptr : &a->second;
}

// Whether a statement defines a register alias: a name as its label (a
// colon or not), EQU, and a register or an alias as its whole operand
// field.  Gives the name and the register it stands for.
bool alias_definition(string_view line, const line_fields &f, const statement &st, string &reg)
{
    string_view name = st.label.of(line);
    if (name.empty() || !(class_of(name[0]) & name_begin) || !same_word(st.op.of(line), "EQU") ||
        st.last != st.first + 1)
        return false;
    if (!std::all_of(name.begin(), name.end(), is_name_char))
        return false;
    const operand_name &r = f.names[st.first];
    std::size_t from = skip_blanks(line, st.op.at + st.op.len);
    std::size_t to = st.code_end;
    while (to > from && is_blank(line[to - 1]))
        --to;
    if (from != r.at || to != r.at + r.len)
        return false;
    if (word_is(r.of(line), reg8080)) {
        reg = upper(r.of(line));
        return true;
    }
    const string *known = alias_of(r.of(line));
    if (!known)
        return false;
    reg = *known;
    return true;
}

void define_alias(string_view name, const string &reg)
{
    input.aliases[upper(name)] = reg;
    input.alias_letter[static_cast<unsigned char>(upper(name[0]))] = true;
    if (options.warnings)
        note_alias(name, reg);
}

// Whether a line may use an alias: a name in its code, outside quotes,
// whose first letter begins an alias and which is one.
bool may_use_alias(string_view line)
{
    std::size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        unsigned char k = class_of(c);
        if (k & quote) {
            i = past_quote(line, i);
        } else if (k & name_char) {
            std::size_t w = i;
            while (i < n && is_name_char(line[i]))
                ++i;
            if ((k & name_begin) && alias_of(line.substr(w, i - w)))
                return true;
        } else if (c == ';') {
            return false;
        } else {
            ++i;
        }
    }
    return false;
}

// ---- the lines ----

// Whether a line needs nothing of the stage: no !, no statement right after
// a label's colon, no EQU as its second word, no alias (a look at its first
// words; the fields decide).
bool plain_line(string_view line)
{
    std::size_t n = line.size();
    if (n == 0 || line[0] == ';' || line[0] == '*')
        return true;
    if (std::memchr(line.data(), '!', n))
        return false;
    std::size_t i = skip_blanks(line, 0);
    while (i < n && is_name_char(line[i]))
        ++i;
    if (i < n && line[i] == ':') {
        while (i < n && line[i] == ':')
            ++i;
        if (i < n && (class_of(line[i]) & name_begin))
            return false;
    }
    i = skip_blanks(line, i);
    if (n - i >= 3 && same_word(line.substr(i, 3), "EQU") && (n - i == 3 || !is_name_char(line[i + 3])))
        return false;
    return input.aliases.empty() || !may_use_alias(line);
}

// A change to a line: len characters at `at` become text.
struct edit {
    std::size_t at, len;
    string_view text;
};
std::vector<edit> edits;
std::vector<field> symbols;

// The characters from..to of a line, with the edits in them made.
void append_edited(string_view line, std::size_t from, std::size_t to, string &out)
{
    for (const edit &e : edits) {
        if (e.at < from || e.at > to || (e.at == to && e.len))
            continue;
        out.append(line.substr(from, e.at - from));
        out.append(e.text);
        from = e.at + e.len;
    }
    out.append(line.substr(from, to - from));
}

// The statements of a line, one to a line, each with the line's own line
// end; the ! of statements that are empty dropped.
void write_statements(string_view line, string_view eol, const std::vector<bool> &alias)
{
    const auto &sts = input.fields.statements;
    string &out = input.rewritten;
    std::size_t last = sts.size();
    for (std::size_t k = sts.size(); k-- > 0;)
        if (sts[k].code) {
            last = k;
            break;
        }
    // the ! after the last statement separates nothing: dropped, the rest kept
    for (std::size_t k = last == sts.size() ? 0 : last; k + 1 < sts.size(); ++k)
        edits.push_back({sts[k].end, 1, ""});
    std::stable_sort(edits.begin(), edits.end(), [](const edit &a, const edit &b) { return a.at < b.at; });
    if (last == sts.size()) {
        append_edited(line, 0, line.size(), out);
        out.append(eol);
        ++input.scanner_lines;
        return;
    }
    bool first = true;
    for (std::size_t k = 0; k <= last; ++k) {
        const statement &st = sts[k];
        if (!st.code)
            continue;
        std::size_t from = k == 0 ? 0 : skip_blanks(line, st.begin);
        std::size_t to = k == last ? line.size() : st.end;
        while (k != last && to > from && is_blank(line[to - 1]))
            --to;
        if (alias[k])
            out += ';';
        else if (k != 0 && !st.label.len)
            out += '\t';
        append_edited(line, from, to, out);
        out.append(eol);
        ++input.scanner_lines;
        if (!first && options.warnings)
            input.separated.emplace_back(input.scanner_lines, input.source_lines);
        first = false;
    }
}

// One source line (its line end apart): whether the stage writes it anew,
// into input.rewritten; a line that it does not passes as it is.
bool take_line(string_view line, string_view eol)
{
    ++input.source_lines;
    const bool checked = options.warnings || options.rename;
    if (!checked && plain_line(line)) {
        ++input.scanner_lines;
        return false;
    }
    line_fields &f = input.fields;
    split_line(line, f);
    edits.clear();
    symbols.clear();
    bool changed = f.statements.size() > 1;
    std::vector<bool> alias(f.statements.size());
    static const char numbers[] = "01234567";
    for (std::size_t k = 0; k < f.statements.size(); ++k) {
        const statement &st = f.statements[k];
        string reg;
        if (alias_definition(line, f, st, reg)) {
            define_alias(st.label.of(line), reg);
            alias[k] = changed = true;
            continue;
        }
        // a statement right after a label's colon: a tab before it (a
        // MACLIB line is written whole as a comment, and keeps its bytes)
        if (st.colon && st.op.len && st.op.at > 0 && line[st.op.at - 1] == ':' &&
            !same_word(st.op.of(line), "MACLIB")) {
            edits.push_back({st.op.at, 0, "\t"});
            changed = true;
        }
        const word_info *op = word_lookup(st.op.of(line));
        for (const operand_name *w = f.begin(st); w != f.end(st); ++w) {
            const string *r = alias_of(w->of(line));
            if (!r)
                continue;
            bool names_register = op && op->names_register(w->operand);
            const word_info *ri = word_lookup(*r);
            edits.push_back({w->at, w->len, names_register ? string_view(*r) : string_view(numbers + ri->value, 1)});
            changed = true;
        }
        if (checked)
            reserved_symbols(line, f, st, symbols);
    }
    if (options.warnings)
        warn_source_line(line, f, symbols);
    if (options.rename) {
        for (const field &s : symbols)
            edits.push_back({s.at + s.len, 0, "_"});
        changed |= !symbols.empty();
    }
    if (!changed) {
        ++input.scanner_lines;
        return false;
    }
    write_statements(line, eol, alias);
    return true;
}

// The whole lines of p[0..n): takes them one by one up to the first that
// the stage writes anew.  Gives how many bytes before it pass as they are,
// and returns how many it took (that line included; n when none is new).
std::size_t take_lines(const char *p, std::size_t n, std::size_t &passed)
{
    std::size_t at = 0;
    while (at < n) {
        const char *nl = static_cast<const char *>(std::memchr(p + at, '\n', n - at));
        std::size_t end = nl ? static_cast<std::size_t>(nl - p) + 1 : n;
        std::size_t text = end - (nl ? 1 : 0);
        if (text > at && p[text - 1] == '\r')
            --text;
        if (take_line(string_view(p + at, text - at), string_view(p + text, end - text))) {
            passed = at;
            return end;
        }
        at = end;
    }
    passed = n;
    return n;
}

std::size_t give(const char *from, std::size_t n, char *buf, std::size_t max)
{
    n = std::min(n, max);
    std::memcpy(buf, from, n);
    return n;
}

// The end of the last whole line in p[0..n), 0 when there is none.
std::size_t last_line_end(const char *p, std::size_t n)
{
    while (n > 0 && p[n - 1] != '\n')
        --n;
    return n;
}

} // namespace

std::size_t statements_input(FILE *in, char *buf, std::size_t max)
{
    kov_input &s = input;
    for (;;) {
        // carried lines that pass as they are, then the one written anew
        if (s.carry_pass) {
            std::size_t n = give(s.carry.data() + s.carry_at, s.carry_pass, buf, max);
            s.carry_at += n;
            s.carry_pass -= n;
            return n;
        }
        s.carry_at += s.carry_skip;
        s.carry_skip = 0;
        if (s.rewritten_at < s.rewritten.size()) {
            std::size_t n = give(s.rewritten.data() + s.rewritten_at, s.rewritten.size() - s.rewritten_at, buf, max);
            s.rewritten_at += n;
            return n;
        }
        s.rewritten.clear();
        s.rewritten_at = 0;
        // the carried whole lines
        if (s.carry_at < s.carry_whole) {
            std::size_t passed;
            std::size_t took = take_lines(s.carry.data() + s.carry_at, s.carry_whole - s.carry_at, passed);
            s.carry_pass = passed;
            s.carry_skip = took - passed;
            continue;
        }
        // what is left of the carry is part of a line
        s.carry.erase(0, s.carry_at);
        s.carry_at = s.carry_whole = 0;
        std::size_t c = s.carry.size();
        if (c >= max / 2) {
            // a long line: read on into the carry until it ends
            std::size_t chunk = std::max<std::size_t>(c, 1 << 16);
            s.carry.resize(c + chunk);
            std::size_t got = read_input(in, &s.carry[c], chunk);
            s.carry.resize(c + got);
            std::size_t end = last_line_end(s.carry.data() + c, got);
            s.carry_whole = !got ? s.carry.size() : end ? c + end : 0;
            if (s.carry.empty())
                return 0;
            continue;
        }
        // fresh input, straight into the scanner's buffer
        std::memcpy(buf, s.carry.data(), c);
        std::size_t got = read_input(in, buf + c, max - c);
        std::size_t n = c + got;
        s.carry.clear();
        if (n == 0)
            return 0;
        std::size_t whole = got ? last_line_end(buf, n) : n;
        if (!whole) {
            s.carry.assign(buf, n);
            continue;
        }
        s.carry.assign(buf + whole, n - whole);
        std::size_t passed;
        std::size_t took = take_lines(buf, whole, passed);
        if (passed < whole) {
            // a line was written anew: what follows it waits in the carry
            s.carry.insert(0, buf + took, whole - took);
            s.carry_whole = whole - took;
        }
        if (passed)
            return passed;
    }
}
