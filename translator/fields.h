// The fields of a source line: its statements (cut at each ! outside
// quotes and comments), and in each the label, the opcode and the names in
// the operand field.  The statements stage reads the input through it, and
// the warnings read kov's output through it.
//
// A label is the word in the first column (a colon or not), or a word that
// ends in a colon in any column (the free format of the CP/M assemblers);
// an 8080 mnemonic or a directive in the first column is the opcode, as
// the CP/M assemblers take no reserved word for a label.  A word before
// EQU, SET or MACRO names a symbol and is a label too.  A comment ends at
// a ! that a statement follows, as in those assemblers, a comment line's
// too; a label or a defined name begins a statement there as a mnemonic
// does.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "words.h"

struct field {
    std::size_t at = 0, len = 0;
    std::string_view of(std::string_view line) const { return line.substr(at, len); }
};

// A name in an operand field, outside quotes, and its operand, counted by
// the commas before it.
struct operand_name : field {
    unsigned operand = 0;
};

// A statement's head: what statement_head reads, all that a quick look at a
// line needs (and few bytes to clear, once a line).
struct head_fields {
    std::size_t begin = 0;           // its text begins after the ! before it
    field label;
    bool colon = false;              // the label ends in a colon
    field op;                        // the opcode field
    bool code = false;               // it holds more than blanks before its comment
};

struct statement : head_fields {
    std::size_t end = 0;             // its text ends at the ! after it or the line end
    std::size_t code_end = 0;        // where its comment begins (its end when it has none)
    std::size_t first = 0, last = 0; // its names in line_fields::names
    unsigned operands = 0;           // how many: its commas and one, none when its operand field is empty
    bool comment_bang = false;       // a ! in its comment ends it (a statement follows)
};

struct line_fields {
    std::vector<statement> statements;
    std::vector<operand_name> names;
    bool separated = false;  // a ! separates two statements of the line (in or before what was split)

    const operand_name *begin(const statement &st) const { return names.data() + st.first; }
    const operand_name *end(const statement &st) const { return names.data() + st.last; }
};

// Past the blanks of line from i on.
inline std::size_t skip_blanks(std::string_view line, std::size_t i)
{
    while (i < line.size() && is_blank(line[i]))
        ++i;
    return i;
}

// Whether a whole word at i in line is EQU, SET or MACRO, in any case
// (its first two letters looked at first, without a call).
bool defining_word_at(std::string_view line, std::size_t i);
inline bool defining_word(std::string_view line, std::size_t i)
{
    if (i + 1 >= line.size())
        return false;  // one letter at most
    const char a = upper(line[i]), b = upper(line[i + 1]);
    return ((a == 'E' && b == 'Q') || (a == 'S' && b == 'E') || (a == 'M' && b == 'A')) && defining_word_at(line, i);
}

// The label and the opcode of the statement that begins at i of a line
// (i is 0 or follows a !): fills in st from its begin to its op, and
// returns where its operand field begins.
std::size_t statement_head(std::string_view line, std::size_t i, head_fields &st);

// Splits a line, its line end removed.  An empty line has no statements,
// and a comment line (; or * in the first column) none unless a ! ends its
// comment: then its first statement is that comment alone, with no code.
void split_line(std::string_view line, line_fields &f);

// A run of a line's statements from `from` (0, or the start of a statement
// after a !), for a stage that holds one run at a time: the statements that
// hold code, at most `most` of them, and the comments alone between them;
// a statement of blanks alone is left out, as it writes nothing (but for
// its blanks, which stay after the line's last statement).  Returns where
// the next run begins, the start of a statement that holds code; npos when
// the run reaches the line end.
std::size_t split_run(std::string_view line, std::size_t from, std::size_t most, line_fields &f);

// Each name in the code of a line's statements (their comments apart), as
// the macro assemblers substitute parameters: outside quotes every name,
// in quoted text one that & joins to what is before or after it ('&C').
// visit(at, end, joined): joined says that & joins it.
template <class Visit> void for_each_code_name(std::string_view line, const line_fields &f, Visit visit)
{
    auto joined = [&](std::size_t w, std::size_t e) {
        return (w > 0 && line[w - 1] == '&') || (e < line.size() && line[e] == '&');
    };
    for (const statement &st : f.statements)
        for (std::size_t i = st.begin; i < st.code_end;) {
            unsigned char k = class_of(line[i]);
            if (k & quote) {
                std::size_t end = past_quote(line, i);
                for (std::size_t q = i + 1; q < end;) {
                    if (!is_name_char(line[q])) {
                        ++q;
                        continue;
                    }
                    std::size_t w = q;
                    while (q < end && is_name_char(line[q]))
                        ++q;
                    if ((class_of(line[w]) & name_begin) && joined(w, q))
                        visit(w, q, true);
                }
                i = end;
                continue;
            }
            if (!(k & name_char)) {
                ++i;
                continue;
            }
            std::size_t w = i;
            while (i < st.code_end && is_name_char(line[i]))
                ++i;
            if (k & name_begin)
                visit(w, i, joined(w, i));
        }
}
