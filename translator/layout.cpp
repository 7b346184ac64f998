#include "layout.h"

#include <cstdint>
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

// The bytes of a word that are c, each flagged in its high bit: exactly
// the first of them (a flag past it may be a borrow's).
template <class word> inline word bytes_of(word w, char c)
{
    constexpr word ones = static_cast<word>(0x0101010101010101u);
    w ^= static_cast<word>(static_cast<unsigned char>(c) * ones);
    return static_cast<word>((w - ones) & ~w & (ones << 7));
}

// Where the comment of a Z80 statement begins (a ; outside quotes), or
// the end of the text.  A quote right after a name (AF') opens nothing.
// Eight bytes at a time are passed while none is a ;, a !  or a quote.
std::size_t comment_at(string_view text, std::size_t i)
{
    const std::size_t n = text.size();
    for (;;) {
        for (std::uint64_t w; i + 8 <= n; i += 8) {
            std::memcpy(&w, text.data() + i, 8);
            if (bytes_of(w, ';') | bytes_of(w, '!') | bytes_of(w, '\'') | bytes_of(w, '"'))
                break;
        }
        while (i < n && !(class_of(text[i]) & (stop | quote)))
            ++i;
        if (i == n || text[i] == ';')
            return i;
        if ((class_of(text[i]) & quote) && !(i > 0 && is_name_char(text[i - 1])))
            i = past_quote(text, i);
        else
            ++i;  // a !, or a quote after a name
    }
}

// The first line end in the 4 to 16 bytes of text..end, in two words
// that overlap (of eight bytes, or of four for fewer than eight).
template <class word> inline const char *short_line_end(const char *text, const char *end)
{
    word a, b;
    std::memcpy(&a, text, sizeof a);
    std::memcpy(&b, end - sizeof b, sizeof b);
    const word in_a = bytes_of(a, '\n'), in_b = bytes_of(b, '\n');
    if (!(in_a | in_b))
        return nullptr;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return in_a ? text + __builtin_ctzll(in_a) / 8 : end - sizeof b + __builtin_ctzll(in_b) / 8;
#else
    return static_cast<const char *>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
#endif
}

// The first line end in text..end, null for none; a short piece (most of
// what the scanner writes) looked at without a call.
inline const char *line_end(const char *text, const char *end)
{
    const std::size_t n = static_cast<std::size_t>(end - text);
    if (n > 16)
        return static_cast<const char *>(std::memchr(text, '\n', n));
    if (n >= 8)
        return short_line_end<std::uint64_t>(text, end);
    if (n >= 4)
        return short_line_end<std::uint32_t>(text, end);
    for (; text < end; ++text)
        if (*text == '\n')
            return text;
    return nullptr;
}

// A laid-out line on its way to the writer: its pieces, most of them the
// line's own text, gathered while each follows the last in the line (a
// separator that the line has in its place too), so that a line laid out
// already goes out in few writes; its column counted for a comment's.
class laid_line {
public:
    // (into `into` instead of the writer when given, and from column `at`)
    explicit laid_line(string_view line, line_buffer *into = nullptr, std::size_t at = 0)
        : line_(line), from_(line.data()), to_(from_), into_(into), at_(at)
    {
    }
    // text of the line
    void put(string_view piece)
    {
        if (in_line_ && piece.data() == to_) {
            to_ += piece.size();
            return;
        }
        flush();
        from_ = piece.data();
        to_ = from_ + piece.size();
        in_line_ = true;
    }
    // one separator character: the line's own where it stands next
    void put_separator(string_view sep)
    {
        if (in_line_ && to_ < line_.data() + line_.size() && *to_ == sep[0])
            ++to_;
        else
            put_own(sep);
    }
    // text of kov's own
    void put_own(string_view piece)
    {
        flush();
        from_ = piece.data();
        to_ = from_ + piece.size();
        in_line_ = false;
    }
    // the column after what is put so far (from 0)
    std::size_t column()
    {
        flush();
        return at_;
    }
    void flush()
    {
        const std::size_t n = static_cast<std::size_t>(to_ - from_);
        if (into_)
            into_->append(from_, n);
        else
            out_write(from_, n);
        if (options.comment_column)
            at_ = column_after(string_view(from_, n), at_);
        from_ = to_;
    }

private:
    string_view line_;
    const char *from_, *to_;
    bool in_line_ = true;
    line_buffer *into_;
    std::size_t at_;
};

// The fields of a translated line's text (its line end apart): the label
// field (a first-column word, or blanks and a name with its colons), the
// opcode (a name with no colon after it is its start), the operands up to
// their last character, the comment (n for none).
struct line_fields_laid {
    std::size_t label, op, op_end, operands, last, comment;
};
// Whether the text has an opcode, its fields in f.
bool fields_of(string_view text, line_fields_laid &f)
{
    const std::size_t n = text.size();
    std::size_t i = 0, op, op_end;
    if (n && !is_blank(text[0])) {
        while (i < n && !(class_of(text[i]) & blank) && text[i] != ';')
            ++i;
        op = op_end = skip_blanks(text, i);
    } else {
        std::size_t w = skip_blanks(text, 0), e = w;
        while (e < n && is_name_char(text[e]))
            ++e;
        if (e > w && e < n && text[e] == ':') {
            while (e < n && text[e] == ':')
                ++e;
            i = e;
            op = op_end = skip_blanks(text, i);
        } else {
            op = w;
            op_end = e;
        }
    }
    while (op_end < n && (class_of(text[op_end]) & opcode_char))
        ++op_end;
    if (op_end == op)
        return false;
    f.label = i;
    f.op = op;
    f.op_end = op_end;
    f.operands = skip_blanks(text, op_end);
    f.comment = comment_at(text, f.operands);
    f.last = f.comment;
    while (f.last > f.operands && is_blank(text[f.last - 1]))
        --f.last;
    return true;
}

// The length of a line's text: the line without its line end (LF or CRLF).
std::size_t text_length(string_view line)
{
    std::size_t n = line.size();
    if (n && line[n - 1] == '\n')
        --n;
    if (n && line[n - 1] == '\r')
        --n;
    return n;
}

string_view separator() { return options.layout == line_layout::space ? " " : "\t"; }

// The fields up to the comment, laid out: one separator between them.
void put_fields(laid_line &out, string_view text, const line_fields_laid &f)
{
    if (options.layout == line_layout::keep)
        return out.put(text.substr(0, f.last));
    const string_view sep = separator();
    out.put(text.substr(0, f.label));
    out.put_separator(sep);
    out.put(text.substr(f.op, f.op_end - f.op));
    if (f.last > f.operands) {
        out.put_separator(sep);
        out.put(text.substr(f.operands, f.last - f.operands));
    }
}

// What goes before the comment after the fields: one separator, or
// blanks up to the comment column.
void put_comment_lead(laid_line &out)
{
    if (!options.comment_column)
        return out.put_separator(separator());
    std::size_t want = options.comment_column - 1, at = out.column();
    if (at >= want)
        return out.put_separator(separator());
    for (; (at / 8 + 1) * 8 <= want; at = (at / 8 + 1) * 8)
        out.put_separator("\t");
    // fewer than eight: the next tab would pass it (the text is
    // longer, for the writer's copy of a short piece)
    static constexpr char spaces[33] = "                                ";
    out.put_own(string_view(spaces, want - at));
}

// Source text with a line end in it on its way to laid-out lines: each
// line it ends laid out, or written as it is when it holds no word of kov's.
[[gnu::noinline]] void end_laid_lines(const char *text, std::size_t n)
{
    line_buffer &laid = input.laid;
    const char *end = text + n;
    while (text < end) {
        const char *nl = line_end(text, end);
        const char *to = nl ? nl + 1 : end;
        laid.append(text, static_cast<std::size_t>(to - text));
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

} // namespace

void put_laid_out(const char *text, std::size_t n)
{
    line_buffer &laid = input.laid;
    if (!n)
        return;
    if (laid.empty() && text[n - 1] == '\n')
        return out_write(text, n);  // whole lines of the source's own text: out as they are
    if (!line_end(text, text + n))
        return laid.append(text, n);
    end_laid_lines(text, n);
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
    if (lower)
        return put_own_changed(::lower(text), false);
    if (input.capture) {
        input.captured_own = true;
        return void(input.capture->append(text));
    }
    if (!laying_out())
        return out_write(text.data(), text.size());
    // kov's own words hold no line end: the line gathers them
    input.laid.append(text.data(), text.size());
    input.laid_own = true;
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
    const std::size_t n = text_length(line);
    const string_view eol = line.substr(n), text = line.substr(0, n);
    line_fields_laid f;
    if (!fields_of(text, f))
        return out_write(line.data(), line.size());
    laid_line out(line);
    put_fields(out, text, f);
    if (f.comment == n) {
        // no comment: the source's own blanks at the end stay
        out.put(text.substr(f.last));
    } else {
        put_comment_lead(out);
        out.put(text.substr(f.comment));
    }
    out.put(eol);
    out.flush();
}

bool laid_code(string_view code, std::string &laid, std::size_t &column, std::size_t &trail)
{
    line_fields_laid f, g;
    const std::string with_comment = std::string(code) + ";";
    if (!fields_of(code, f) || !fields_of(with_comment, g) || f.comment != code.size() || g.comment != code.size() ||
        g.last != f.last)
        return false;
    line_buffer fields;
    laid_line out(code, &fields);
    put_fields(out, code, f);
    column = out.column();
    trail = code.size() - f.last;
    laid.assign(fields.data(), fields.size());
    laid.append(code.substr(f.last));
    return true;
}

void lay_out_kept(string_view laid, std::size_t column, std::size_t trail, string_view rest, line_buffer &into)
{
    if (text_length(rest) == 0) {
        // no comment: the code's own blanks at the end stay
        into.append(laid.data(), laid.size());
        return into.append(rest.data(), rest.size());
    }
    into.append(laid.data(), laid.size() - trail);
    laid_line out(rest, &into, column);
    put_comment_lead(out);
    out.put(rest);
    out.flush();
}
