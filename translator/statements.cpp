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

using std::string;
using std::string_view;

namespace {

using std::string_view;

// ---- register aliases: NAME EQU r ----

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
    for (unsigned char c : {'\n', ';', '\'', '"'})
        input.alias_stop[c] = true;
    input.alias_stop[static_cast<unsigned char>(upper(name[0]))] = true;
    input.alias_stop[static_cast<unsigned char>(upper(name[0]) - 'A' + 'a')] = true;
    if (options.warnings)
        note_alias(name, reg);
}

// The look at a line that decides whether it needs nothing of the stage.
// The line is read up to its line end, a \n that stops every loop.

// Whether the code of a line (from p on) may use an alias: a name outside
// quotes that begins like one and is one.
bool may_use_alias(const char *p)
{
    const bool *stops = input.alias_stop;
    for (const char *s = p;;) {
        while (!stops[static_cast<unsigned char>(*s)])
            ++s;
        char c = *s;
        if (c == '\n' || c == ';')
            return false;
        if (c == '\'' || c == '"') {
            do
                ++s;
            while (*s != c && *s != '\n');
            if (*s == '\n')
                return false;
            ++s;
        } else if (s > p && is_name_char(s[-1])) {
            ++s;
        } else {
            const char *w = s;
            while (is_name_char(*s))
                ++s;
            if (alias_of(string_view(w, static_cast<std::size_t>(s - w))))
                return true;
        }
    }
}

// Whether what follows an EQU may be a register or an alias alone: a name
// that is one, then at most blanks and a comment.
bool may_name_register(const char *s)
{
    while (is_blank(*s))
        ++s;
    const char *w = s;
    while (is_name_char(*s))
        ++s;
    string_view name(w, static_cast<std::size_t>(s - w));
    while (is_blank(*s))
        ++s;
    if (name.empty() || (*s != ';' && *s != '\r' && *s != '\n'))
        return false;
    return word_is(name, reg8080) || alias_of(name);
}

// Whether a line with no ! needs nothing of the stage: no statement right
// after a label's colon, no EQU as its second word, no alias (the fields
// decide the rest).
bool plain_line(const char *p)
{
    if (*p == ';' || *p == '*')
        return true;
    const char *s = p;
    if (is_blank(*s)) {
        while (is_blank(*s))
            ++s;
        while (is_name_char(*s))
            ++s;
    } else {
        // a label in the first column, whatever it is made of
        while (!(class_of(*s) & label_end) && *s != '\n' && !(*s == '\r' && s[1] == '\n'))
            ++s;
    }
    if (*s == ':') {
        while (*s == ':')
            ++s;
        if (class_of(*s) & name_begin)
            return false;
    }
    while (is_blank(*s))
        ++s;
    if ((s[0] | 0x20) == 'e' && (s[1] | 0x20) == 'q' && (s[2] | 0x20) == 'u' && !is_name_char(s[3]) &&
        may_name_register(s + 3))
        return false;
    // an alias is used after the first word (a label's, or the opcode)
    return input.aliases.empty() || !may_use_alias(s);
}

// A change to a line: len characters at `at` become text.
struct edit {
    std::size_t at, len;
    string_view text;
};
std::vector<edit> edits;
std::vector<field> symbols;
string reg;  // the register of an alias being defined
std::vector<bool> alias;  // of each statement of the line: whether it defines an alias
// Under -w, the looks at kov's output that this line asks for are the last
// of input.looks, from this one on; until the line's statements are given
// their lines, each holds its statement's number as its line.
std::size_t line_looks;

// The statement k of the line, given the scanner as its line `at`.
void given(std::size_t k, std::size_t at)
{
    for (std::size_t l = line_looks; l < input.looks.size(); ++l)
        if (input.looks[l].line == k) {
            input.looks[l].line = at;
            return;
        }
}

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
void write_statements(string_view line, string_view eol)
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
    for (std::size_t k = 0; k <= last; ++k) {
        const statement &st = sts[k];
        if (!st.code)
            continue;
        std::size_t from = k == 0 ? 0 : skip_blanks(line, st.begin);
        std::size_t to = k == last ? line.size() : st.end;
        while (k != last && to > from && is_blank(line[to - 1]))
            --to;
        if (k < alias.size() && alias[k])
            out += ';';
        else if (k != 0 && !st.label.len)
            out += '\t';
        append_edited(line, from, to, out);
        out.append(eol);
        given(k, ++input.scanner_lines);
    }
}

// One source line (its line end apart): whether the stage writes it anew,
// into input.rewritten; a line that it does not passes as it is.
bool take_line(string_view line, string_view eol)
{
    ++input.source_lines;
    const bool checked = options.warnings || options.rename;
    line_fields &f = input.fields;
    split_line(line, f);
    edits.clear();
    symbols.clear();
    bool changed = f.statements.size() > 1;
    alias.clear();
    if (input.looks_at > 1024)
        forget_looks_met();
    line_looks = input.looks.size();
    static const char numbers[] = "01234567";
    for (std::size_t k = 0; k < f.statements.size(); ++k) {
        const statement &st = f.statements[k];
        if (alias_definition(line, f, st, reg)) {
            define_alias(st.label.of(line), reg);
            alias.resize(f.statements.size());
            alias[k] = changed = true;
            continue;
        }
        // a statement right after a label's colon: a tab before it (a
        // MACLIB line is written whole as a comment, and keeps its bytes)
        if (st.colon && st.op.len && st.op.at > 0 && line[st.op.at - 1] == ':' &&
            (class_of(line[st.op.at]) & name_begin) && !same_word(st.op.of(line), "MACLIB")) {
            edits.push_back({st.op.at, 0, "\t"});
            changed = true;
        }
        const word_info *op = input.aliases.empty() ? nullptr : word_lookup(st.op.of(line));
        for (const operand_name *w = f.begin(st); !input.aliases.empty() && w != f.end(st); ++w) {
            const string *r = alias_of(w->of(line));
            if (!r)
                continue;
            bool names_register = op && op->names_register(w->operand);
            const word_info *ri = word_lookup(*r);
            edits.push_back({w->at, w->len, names_register ? string_view(*r) : string_view(numbers + ri->value, 1)});
            changed = true;
        }
        if (!checked)
            continue;
        const word_info *label = st.label.len ? word_lookup(st.label.of(line)) : nullptr;
        if (label && label->is(reserved))
            symbols.push_back(st.label);
        if (label && label->is(i8080) && st.label.at == 0 && !st.colon && options.warnings)
            warn_first_column(st.label.of(line));
        bool values = false;
        for (const operand_name *w = f.begin(st); w != f.end(st); ++w) {
            const word_info *name = word_lookup(w->of(line));
            if (reserved_operand(line, st, *w, name))
                symbols.push_back(*w);
            values |= name && name->is(i8080);
        }
        bool foreign_op = options.warnings && word_is(st.op.of(line), foreign);
        if (foreign_op || (options.warnings && values))
            look_at_output(k, input.source_lines, foreign_op ? st.op.of(line) : string_view(), values);
    }
    if (options.warnings && !symbols.empty())
        warn_reserved(line, symbols);
    if (options.rename) {
        for (const field &s : symbols)
            edits.push_back({s.at + s.len, 0, "_"});
        changed |= !symbols.empty();
    }
    if (!changed) {
        ++input.scanner_lines;
        if (line_looks < input.looks.size())
            input.looks.back().line = input.scanner_lines;  // the one statement's
        return false;
    }
    write_statements(line, eol);
    return true;
}

// Where a line may need the stage, for a look without -w and -r and while
// no alias is defined: a !, a colon (a label's) or a q (EQU), in either
// case.  Each is found by a search over the whole text, so that the lines
// between them pass without a look of their own.
class marks {
    static constexpr char chars[] = {'!', ':', 'q', 'Q'};
    const char *next[sizeof chars];
    const char *end;

    const char *find(const char *from, char c) const
    {
        return static_cast<const char *>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
    }

public:
    marks(const char *p, std::size_t n) : end(p + n)
    {
        for (std::size_t k = 0; k < sizeof chars; ++k)
            next[k] = find(p, chars[k]);
    }
    // The first mark at or after from; null when there is none.
    const char *first(const char *from)
    {
        const char *m = nullptr;
        for (std::size_t k = 0; k < sizeof chars; ++k) {
            if (next[k] && next[k] < from)
                next[k] = find(from, chars[k]);
            if (next[k] && (!m || next[k] < m))
                m = next[k];
        }
        return m;
    }
    bool bang_before(const char *to) const { return next[0] && next[0] < to; }
};

// One whole line of p from `at` to `end`: whether the stage writes it anew.
inline bool take_line_at(const char *p, std::size_t at, std::size_t end)
{
    std::size_t text = end;
    if (text > at && p[text - 1] == '\n')
        --text;
    if (text > at && p[text - 1] == '\r')
        --text;
    return take_line(string_view(p + at, text - at), string_view(p + text, end - text));
}

// The whole lines of p[0..n): takes them up to the first that the stage
// writes anew.  Gives how many bytes before it pass as they are, and
// returns how many it took (that line included; n when none is new).
std::size_t take_lines(const char *p, std::size_t n, std::size_t &passed)
{
    const bool look = !options.warnings && !options.rename;
    std::size_t at = 0;
    if (look && input.aliases.empty()) {
        marks m(p, n);
        while (const char *mark = m.first(p + at)) {
            std::size_t start = static_cast<std::size_t>(mark - p);
            while (start > at && p[start - 1] != '\n')
                --start;
            const char *nl = static_cast<const char *>(std::memchr(mark, '\n', static_cast<std::size_t>(p + n - mark)));
            std::size_t end = nl ? static_cast<std::size_t>(nl - p) + 1 : n;
            if (!(nl && !m.bang_before(nl) && plain_line(p + start)) && take_line_at(p, start, end)) {
                passed = start;
                return end;
            }
            at = end;
        }
        passed = n;
        return n;
    }
    const char *bang = look ? static_cast<const char *>(std::memchr(p, '!', n)) : nullptr;
    while (at < n) {
        const char *nl = static_cast<const char *>(std::memchr(p + at, '\n', n - at));
        std::size_t end = nl ? static_cast<std::size_t>(nl - p) + 1 : n;
        if (bang && bang < p + at)
            bang = static_cast<const char *>(std::memchr(p + at, '!', n - at));
        // a comment line or an empty one has no statement: nothing to look
        // at, under -w either
        if (nl && (p[at] == ';' || p[at] == '*' || p[at] == '\n' || (p[at] == '\r' && p[at + 1] == '\n'))) {
            ++input.source_lines;
            ++input.scanner_lines;
            at = end;
            continue;
        }
        if (!(look && nl && !(bang && bang < nl) && plain_line(p + at)) && take_line_at(p, at, end)) {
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

const string *alias_of(string_view name)
{
    if (input.aliases.empty() || !input.alias_stop[static_cast<unsigned char>(name[0])])
        return nullptr;
    auto a = input.aliases.find(upper(name));
    return a == input.aliases.end() ? nullptr : &a->second;
}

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
