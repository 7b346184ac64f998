#include "fields.h"

#include <cstring>

#include "words.h"

namespace {

// Whether a whole word at i in line is EQU, SET or MACRO, in any case.
bool defining_word(std::string_view line, std::size_t i)
{
    char c = upper(line[i]);
    if (c != 'E' && c != 'S' && c != 'M')
        return false;
    std::size_t e = i;
    while (e < line.size() && is_name_char(line[e]))
        ++e;
    std::string_view w = line.substr(i, e - i);
    return same_word(w, "EQU") || same_word(w, "SET") || same_word(w, "MACRO");
}

} // namespace

std::size_t skip_blanks(std::string_view line, std::size_t i)
{
    // runs of eight blanks (an indent of spaces) a step at a time
    static const char spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (i + 8 <= line.size() && std::memcmp(line.data() + i, spaces, 8) == 0)
        i += 8;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    return i;
}

namespace {


// The head of a statement, in the body of each of its two callers.
[[gnu::always_inline]] inline std::size_t read_head(std::string_view line, std::size_t i, statement &st)
{
    const std::size_t n = line.size();
    st.begin = i;
    std::size_t o;
    if (i == 0 && n && !is_blank(line[0])) {
        // the first column: a label, whatever it is made of
        while (i < n && !(class_of(line[i]) & label_end))
            ++i;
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

std::size_t statement_head(std::string_view line, std::size_t i, statement &st) { return read_head(line, i, st); }

void split_line(std::string_view line, line_fields &f)
{
    f.statements.clear();
    f.names.clear();
    const std::size_t n = line.size();
    if (n == 0 || line[0] == ';' || line[0] == '*')
        return;
    std::size_t i = 0;
    for (;;) {
        statement st;
        st.first = f.names.size();
        i = read_head(line, i, st);
        // the operand field, up to the comment or the next !
        unsigned operand = 0;
        while (i < n) {
            unsigned char k = class_of(line[i]);
            if (k & (stop | quote | name_char)) {
                if (k & stop)
                    break;
                st.code = true;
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
            st.code = true;
            ++i;
        }
        st.code_end = i;
        st.last = f.names.size();
        bool separator = i < n && line[i] == '!';
        st.end = separator ? i : n;
        f.statements.push_back(st);
        if (!separator)
            return;
        ++i;
    }
}
