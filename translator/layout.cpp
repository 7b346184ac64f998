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
    explicit laid_line(string_view line) : line_(line), from_(line.data()), to_(from_) {}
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
        out_write(from_, n);
        if (options.comment_column)
            at_ = column_after(string_view(from_, n), at_);
        from_ = to_;
    }

private:
    string_view line_;
    const char *from_, *to_;
    bool in_line_ = true;
    std::size_t at_ = 0;
};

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
    string_view eol;
    std::size_t n = line.size();
    if (n && line[n - 1] == '\n')
        --n;
    if (n && line[n - 1] == '\r')
        --n;
    eol = line.substr(n);
    string_view text = line.substr(0, n);
    // the label field: a first-column word, or blanks and a name with its
    // colons; then the opcode (a name with no colon after it is its start)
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
    string_view label = text.substr(0, i);
    while (op_end < n && (class_of(text[op_end]) & opcode_char))
        ++op_end;
    if (op_end == op)
        return out_write(line.data(), line.size());
    std::size_t operands = skip_blanks(text, op_end), comment = comment_at(text, operands), last = comment;
    while (last > operands && is_blank(text[last - 1]))
        --last;
    const bool keep = options.layout == line_layout::keep;
    const string_view sep = options.layout == line_layout::space ? " " : "\t";
    laid_line out(line);
    if (keep) {
        out.put(text.substr(0, last));
    } else {
        out.put(label);
        out.put_separator(sep);
        out.put(text.substr(op, op_end - op));
        if (last > operands) {
            out.put_separator(sep);
            out.put(text.substr(operands, last - operands));
        }
    }
    if (comment == n) {
        // no comment: the source's own blanks at the end stay
        out.put(text.substr(last));
    } else if (options.comment_column) {
        std::size_t want = options.comment_column - 1, at = out.column();
        if (at >= want) {
            out.put_separator(sep);
        } else {
            for (; (at / 8 + 1) * 8 <= want; at = (at / 8 + 1) * 8)
                out.put_separator("\t");
            // fewer than eight: the next tab would pass it (the text is
            // longer, for the writer's copy of a short piece)
            static constexpr char spaces[33] = "                                ";
            out.put_own(string_view(spaces, want - at));
        }
        out.put(text.substr(comment));
    } else {
        out.put_separator(sep);
        out.put(text.substr(comment));
    }
    out.put(eol);
    out.flush();
}
