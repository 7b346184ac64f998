#include "fields.h"

#include <cstring>

#include "input.h"
#include "words.h"

namespace {

// Whether the first-column word line[0..e) begins a statement instead of
// being a label: an 8080 mnemonic or a directive (the CP/M assemblers take
// no reserved word for a label), with no colon after it and no EQU, SET
// or MACRO after it.  A listing directive counts only with nothing but a
// number or a quoted text after it (SPACE MVI A,' ' has the label SPACE).
bool first_column_statement(std::string_view line, std::size_t e)
{
    if (e < line.size() && line[e] == ':')
        return false;
    const word_info *row = word_lookup(line.substr(0, e));
    if (!row || !row->is(i8080 | directive))
        return false;
    std::size_t d = skip_blanks(line, e);
    if (d < line.size() && defining_word(line, d))
        return false;
    if (!row->is(listing) || d == line.size())
        return true;
    char c = line[d];
    return (class_of(c) & (quote | stop)) || (c >= '0' && c <= '9');
}

// A ! in the comment from i on that ends it: where what follows it, after
// blanks, reads as a statement (a mnemonic, a Z80.LIB name, a directive, a
// label and its colon, a name that EQU, SET or MACRO defines), as the CP/M
// assemblers end a comment at a !.  npos for none.
std::size_t comment_bang(std::string_view line, std::size_t i)
{
    if (options.from == source_dialect::tdl)
        return std::string_view::npos;  // TDL's ! is an operator, and in a comment a comment's
    const std::size_t n = line.size();
    for (std::size_t b = line.find('!', i); b != std::string_view::npos; b = line.find('!', b + 1)) {
        std::size_t w = skip_blanks(line, b + 1), e = w;
        while (e < n && is_name_char(line[e]))
            ++e;
        if (e == w)
            continue;
        if (e < n && line[e] == ':') {
            if (class_of(line[w]) & name_begin)
                return b;
            continue;
        }
        if (e < n && !(class_of(line[e]) & (blank | stop)))
            continue;
        const word_info *row = word_lookup(line.substr(w, e - w));
        if (row && row->begins_statement())
            return b;
        std::size_t d = skip_blanks(line, e);
        if (d > e && d < n && (class_of(line[w]) & name_begin) && defining_word(line, d))
            return b;
    }
    return std::string_view::npos;
}

// The head of a statement, in the body of each of its two callers.
[[gnu::always_inline]] inline std::size_t read_head(std::string_view line, std::size_t i, head_fields &st)
{
    const std::size_t n = line.size();
    st.begin = i;
    std::size_t o;
    if (i == 0 && n && !is_blank(line[0])) {
        // the first column: a label, whatever it is made of
        while (i < n && !(class_of(line[i]) & label_end))
            ++i;
        if (first_column_statement(line, i))
            i = 0;
        else
            st.label = {0, i};
        o = i;
    } else {
        // a name and a colon are a label; else the name begins the opcode
        i = skip_blanks(line, i);
        o = i;
        while (i < n && is_name_char(line[i]))
            ++i;
        if (i < n && line[i] == ':' && i > o && (class_of(line[o]) & name_begin))
            st.label = {o, i - o};
    }
    if (st.label.len) {
        while (i < n && line[i] == ':') {
            st.colon = true;
            ++i;
        }
        i = o = skip_blanks(line, i);
    }
    while (i < n && (class_of(line[i]) & opcode_char))
        ++i;
    st.op = {o, i - o};
    // NAME EQU ..., NAME SET ..., NAME MACRO ...: the name is a label
    if (!st.label.len && st.op.len) {
        std::size_t d = skip_blanks(line, i);
        if (d > i && d < n && defining_word(line, d)) {
            st.label = st.op;
            i = d;
            while (i < n && is_name_char(line[i]))
                ++i;
            st.op = {d, i - d};
        }
    }
    st.code = st.label.len || st.op.len || st.colon;
    return i;
}

} // namespace

std::size_t statement_head(std::string_view line, std::size_t i, head_fields &st) { return read_head(line, i, st); }

bool defining_word_at(std::string_view line, std::size_t i)
{
    std::size_t e = i;
    while (e < line.size() && is_name_char(line[e]))
        ++e;
    std::string_view w = line.substr(i, e - i);
    return same_word(w, "EQU") || same_word(w, "SET") || same_word(w, "MACRO");
}

namespace {

// One statement from i (0, or just after a !): its fields into st, its
// names added to f.names; where it ends, at the ! after it or the line end.
std::size_t read_statement(std::string_view line, std::size_t i, statement &st, line_fields &f)
{
    const std::size_t n = line.size();
    st.first = f.names.size();
    i = read_head(line, i, st);
    // the operand field, up to the comment or the next !
    unsigned operand = 0;
    bool any = false;
    while (i < n) {
        unsigned char k = class_of(line[i]);
        if (k & (stop | quote | name_char)) {
            if (k & stop)
                break;
            st.code = any = true;
            if (k & quote) {
                i = past_quote(line, i);
                continue;
            }
            std::size_t w = i++;
            while (i < n && is_name_char(line[i]))
                ++i;
            if (k & name_begin)
                f.names.push_back({{w, i - w}, operand});
            continue;
        }
        if (k & blank) {
            i = skip_blanks(line, i + 1);
            continue;
        }
        if (line[i] == ',')
            ++operand;
        st.code = any = true;
        ++i;
    }
    st.code_end = i;
    st.last = f.names.size();
    st.operands = any ? operand + 1 : 0;
    if (i < n && line[i] == ';') {
        std::size_t b = comment_bang(line, i);
        st.comment_bang = b != std::string_view::npos;
        if (st.comment_bang)
            i = b;
    }
    st.end = i < n && line[i] == '!' ? i : n;
    return st.end;
}

// A comment line's first statement, its comment up to the ! that ends it;
// where the next begins, 0 when no ! ends it (the line has no statements).
std::size_t comment_line_start(std::string_view line, line_fields &f)
{
    std::size_t b = comment_bang(line, 1);
    if (b == std::string_view::npos)
        return 0;
    statement st;
    st.end = b;
    st.comment_bang = true;
    f.statements.push_back(st);
    f.separated = true;
    return b + 1;
}

} // namespace

void split_line(std::string_view line, line_fields &f)
{
    f.statements.clear();
    f.names.clear();
    f.separated = false;
    const std::size_t n = line.size();
    if (n == 0)
        return;
    std::size_t i = 0;
    if ((line[0] == ';' || line[0] == '*') && !(i = comment_line_start(line, f)))
        return;
    for (;;) {
        statement st;
        std::size_t e = read_statement(line, i, st, f);
        f.statements.push_back(st);
        if (e == n)
            return;
        f.separated = true;
        i = e + 1;
    }
}

std::size_t split_run(std::string_view line, std::size_t from, std::size_t most, line_fields &f)
{
    f.statements.clear();
    f.names.clear();
    f.separated = from > 0;
    const std::size_t n = line.size();
    if (n == 0)
        return std::string_view::npos;
    std::size_t i = from, code = 0;
    if (from == 0 && (line[0] == ';' || line[0] == '*') && !(i = comment_line_start(line, f)))
        return std::string_view::npos;
    for (;;) {
        statement st;
        std::size_t e = read_statement(line, i, st, f);
        if (st.code && code == most) {
            f.names.resize(st.first);
            return i;  // the next run begins with it
        }
        if (st.code || skip_blanks(line, st.begin) != st.end) {
            f.statements.push_back(st);
            code += st.code;
        }
        if (e == n)
            return std::string_view::npos;
        f.separated = true;
        i = e + 1;
    }
}
