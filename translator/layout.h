// What the scanner writes, on its way to the writer: its own words (the Z80
// names, the directives it renames, the numbers it works out) in the case
// asked for (--case), each line in which it wrote words of its own laid
// out as asked (--layout, --comment-column), and everything else, the
// source's own text, as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "filter.h"
#include "input.h"

// Whether lines are laid out (--layout other than keep, a comment column).
inline bool laying_out() { return options.layout != line_layout::keep || options.comment_column; }
// The source's text on its way to a line that is laid out when kov wrote
// words of its own in it.
void put_laid_out(const char *text, std::size_t n);
// The source's text, as written: straight to the writer unless lines are
// laid out.
inline void put_source(const char *text, std::size_t n)
{
    if (input.capture)
        return void(input.capture->append(text, n));
    if (!laying_out())
        return out_write(text, n);
    put_laid_out(text, n);
}
// kov's own words, in lower case when `lower`: straight to the writer
// when they are written as they are, into the line being laid out when
// lines are (they hold no line end).
void put_own_changed(std::string_view text, bool lower);
inline void put_own(std::string_view text, bool lower)
{
    if (lower || input.capture || laying_out())
        return put_own_changed(text, lower);
    out_write(text.data(), text.size());
}
// Whether kov's own words in a statement whose mnemonic (or first word) is
// `word` are written in lower case.
bool own_lower(std::string_view word);
// The input has ended: a last line without a line end goes out too.
void layout_end();

// One translated line (its line end included) laid out, to the writer:
// exactly one tab or one space between the label field, the mnemonic and
// the operands, no blank but one separator before a comment, the comment
// at its column.
void lay_out(std::string_view line);
// The fields of a statement's code (its translation, up to its comment)
// laid out, for lines of that code to come, into laid: then the code's own
// blanks at its end (trail of them); the column after the fields.  False
// when the code is no line to lay out so.
bool laid_code(std::string_view code, std::string &laid, std::size_t &column, std::size_t &trail);
// A line of such a code laid out, into `into`: its fields as laid_code
// laid them, then its comment and line end (rest).
void lay_out_kept(std::string_view laid, std::size_t column, std::size_t trail, std::string_view rest,
                  line_buffer &into);
