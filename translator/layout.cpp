#include "layout.h"

#include <cstring>
#include <string>

#include "filter.h"
#include "input.h"
#include "words.h"

using std::string;
using std::string_view;

namespace {

// The column after text that begins at column `at` (from 0; a tab goes on
// to the next multiple of eight).
std::size_t column_after(string_view text, std::size_t at)
{
    for (char c : text)
        at = c == '\t' ? (at / 8 + 1) * 8 : at + 1;
    return at;
}

// Where the comment of a Z80 statement begins (a ; outside quotes), or
// the end of the text.  A quote right after a name (AF') opens nothing.
std::size_t comment_at(string_view text, std::size_t i)
{
    while (i < text.size() && text[i] != ';') {
        if ((class_of(text[i]) & quote) && !(i > 0 && is_name_char(text[i - 1])))
            i = past_quote(text, i);
        else
            ++i;
    }
    return i;
}

// The first line end in text..end, null for none; a short piece (most of
// what the scanner writes) looked at without a call.
inline const char *line_end(const char *text, const char *end)
{
    if (end - text > 16)
        return static_cast<const char *>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
    for (; text < end; ++text)
        if (*text == '\n')
            return text;
    return nullptr;
}

} // namespace

void put_laid_out(const char *text, std::size_t n, bool own)
{
    line_buffer &laid = input.laid;
    const char *end = text + n;
    if (!own && laid.empty() && n && end[-1] == '\n')
        return out_write(text, n);  // whole lines of the source's own text: out as they are
    while (text < end) {
        const char *nl = line_end(text, end);
        const char *to = nl ? nl + 1 : end;
        laid.append(text, static_cast<std::size_t>(to - text));
        input.laid_own |= own;
        text = to;
        if (!nl)
            return;
        if (input.laid_own)
            lay_out(laid.view());
        else
            out_write(laid.data(), laid.size());
        laid.clear();
        input.laid_own = false;
    }
}

bool own_lower(string_view word)
{
    if (options.letters != letter_case::source)
        return options.letters == letter_case::lower;
    // without -i a mnemonic in lower case is none of kov's: what kov writes
    // in such a statement (an alias's register) stays upper case
    if (!options.any_case)
        return false;
    bool letters = false;
    for (char c : word) {
        if (c >= 'A' && c <= 'Z')
            return false;
        letters |= c >= 'a' && c <= 'z';
    }
    return letters;
}

void put_own_changed(string_view text, bool lower)
{
    string lowered;
    if (lower) {
        lowered = ::lower(text);
        text = lowered;
    }
    if (input.capture)
        return void(input.capture->append(text));
    if (!laying_out())
        return out_write(text.data(), text.size());
    put_laid_out(text.data(), text.size(), true);
}

void layout_end()
{
    if (input.laid.empty())
        return;
    if (input.laid_own)
        lay_out(input.laid.view());
    else
        out_write(input.laid.data(), input.laid.size());
    input.laid.clear();
    input.laid_own = false;
}

void lay_out(string_view line)
{
    string_view eol;
    std::size_t n = line.size();
    if (n && line[n - 1] == '\n')
        --n;
    if (n && line[n - 1] == '\r')
        --n;
    eol = line.substr(n);
    string_view text = line.substr(0, n);
    // the label field: a first-column word, or blanks and a name with its colons
    std::size_t i = 0;
    if (n && !is_blank(text[0])) {
        while (i < n && !(class_of(text[i]) & blank) && text[i] != ';')
            ++i;
    } else {
        std::size_t w = skip_blanks(text, 0), e = w;
        while (e < n && is_name_char(text[e]))
            ++e;
        if (e > w && e < n && text[e] == ':') {
            while (e < n && text[e] == ':')
                ++e;
            i = e;
        }
    }
    string_view label = text.substr(0, i);
    std::size_t op = skip_blanks(text, i), op_end = op;
    while (op_end < n && (class_of(text[op_end]) & opcode_char))
        ++op_end;
    if (op_end == op)
        return out_write(line.data(), line.size());
    std::size_t operands = skip_blanks(text, op_end), comment = comment_at(text, operands), last = comment;
    while (last > operands && is_blank(text[last - 1]))
        --last;
    const bool keep = options.layout == line_layout::keep;
    const string_view sep = options.layout == line_layout::space ? " " : "\t";
    // written as it is made, its column counted for the comment's
    std::size_t at = 0;
    auto put = [&at](string_view piece) {
        out_write(piece.data(), piece.size());
        if (options.comment_column)
            at = column_after(piece, at);
    };
    if (keep) {
        put(text.substr(0, last));
    } else {
        put(label);
        put(sep);
        put(text.substr(op, op_end - op));
        if (last > operands) {
            put(sep);
            put(text.substr(operands, last - operands));
        }
    }
    if (comment == n) {
        // no comment: the source's own blanks at the end stay
        put(text.substr(last));
    } else if (options.comment_column) {
        std::size_t want = options.comment_column - 1;
        if (at >= want) {
            put(sep);
        } else {
            while ((at / 8 + 1) * 8 <= want)
                put("\t");  // (put counts its column)
            // fewer than eight: the next tab would pass it (the text is
            // longer, for the writer's copy of a short piece)
            static constexpr char spaces[33] = "                                ";
            put(string_view(spaces, want - at));
        }
        put(text.substr(comment));
    } else {
        put(sep);
        put(text.substr(comment));
    }
    put(eol);
}
