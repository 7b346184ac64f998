#include "statements.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "filter.h"
#include "find_byte.h"
#include "input.h"
#include "dialect.h"
#include "layout.h"
#include "memo.h"
#include "survey.h"
#include "symbols.h"
#include "tdl.h"
#include "warnings.h"
#include "words.h"

using std::string;
using std::string_view;

namespace {

// The stage gives the scanner its next line, which is the output's next:
// counted, and its source line noted where the caller asks for them.
std::size_t next_output_line()
{
    if (options.line_sources)
        options.line_sources->push_back(input.source_lines);
    return ++input.scanner_lines;
}

// Up to max of the n bytes at from, into buf; how many.
std::size_t give(const char *from, std::size_t n, char *buf, std::size_t max)
{
    n = std::min(n, max);
    std::memcpy(buf, from, n);
    return n;
}

// Under -w, the looks at kov's output that this line asks for are the last
// of input.looks, from this one on, in the order of its statements; until
// the line's statements are given their lines, each holds its statement's
// number as its line.  Those before looks_given have their lines (a line
// number can equal a later statement's number: the first line's second
// statement is given line 2).
std::size_t line_looks, looks_given;

// The statement k of the line, given the scanner as its line `at`.
void given(std::size_t k, std::size_t at)
{
    for (std::size_t l = looks_given; l < input.looks.size(); ++l)
        if (input.looks[l].line == k) {
            input.looks[l].line = at;
            looks_given = l + 1;
            return;
        }
}

// The characters a..b of a line as they are, but that in its bare part
// (from `bare` up to the comment at `comment`) a ! is dropped.
void append_plain(string_view line, std::size_t a, std::size_t b, std::size_t bare, std::size_t comment, string &out)
{
    while (a < b) {
        std::size_t e = a < bare ? std::min(b, bare) : b;
        if (a < bare || a >= comment) {
            out.append(line.substr(a, e - a));
            a = e;
            continue;
        }
        e = std::min(b, comment);
        const void *bang = std::memchr(line.data() + a, '!', e - a);
        std::size_t to = bang ? static_cast<std::size_t>(static_cast<const char *>(bang) - line.data()) : e;
        out.append(line.substr(a, to - a));
        a = bang ? to + 1 : e;
    }
}

// The characters from..to of a line, with the edits in them made; from
// `bare` on, up to a comment, without the ! that separate nothing there.
void append_edited(string_view line, std::size_t from, std::size_t to, string &out,
                   std::size_t bare = string_view::npos)
{
    const std::size_t comment = bare == string_view::npos ? bare : line.find(';', bare);
    for (const edit &e : changes.edits) {
        if (e.at < from || e.at > to || (e.at == to && e.len))
            continue;
        append_plain(line, from, e.at, bare, comment, out);
        out.append(e.text);
        from = e.at + e.len;
    }
    append_plain(line, from, to, bare, comment, out);
}

// The statements of a run of a line, one to a line, each with the line's
// own line end.  In the line's last run (`final`) the ! after its last
// statement of code separates nothing: dropped, the blanks and the comment
// after it kept; a line with no code is written whole.
void write_statements(string_view line, string_view eol, bool final)
{
    const auto &sts = input.fields.statements;
    string &out = input.rewritten;
    looks_given = line_looks;
    std::size_t last = sts.size();
    if (final)
        for (std::size_t k = sts.size(); k-- > 0;)
            if (sts[k].code) {
                last = k;
                break;
            }
    // after it only blanks and ! (statements of blanks alone), and perhaps
    // a comment, which runs to the line end as nothing that follows holds
    // code: its bare part
    const std::size_t bare = last == sts.size() ? 0 : sts[last].end;
    // by place; at one place what is put in before what replaces
    std::stable_sort(changes.edits.begin(), changes.edits.end(), [](const edit &a, const edit &b) {
        return a.at < b.at || (a.at == b.at && !a.len && b.len);
    });
    if (final && last == sts.size()) {
        append_edited(line, 0, line.size(), out, bare);
        out.append(eol);
        next_output_line();
        return;
    }
    const std::size_t written_to = final ? last + 1 : sts.size();
    for (std::size_t k = 0; k < written_to; ++k) {
        const statement &st = sts[k];
        std::size_t from = st.begin == 0 ? 0 : skip_blanks(line, st.begin);
        std::size_t to = k == last ? line.size() : st.end;
        while (k != last && to > from && is_blank(line[to - 1]))
            --to;
        const written shape = changes.shape[k];
        if (shape == written::comment)
            out += ';';
        if (shape == written::verbatim)
            out += "\xFF\xC2";
        if (shape != written::comment && st.begin != 0 && !st.label.len)
            out += '\t';
        append_edited(line, from, to, out, k == last ? bare : string_view::npos);
        out.append(eol);
        given(k, next_output_line());
    }
}

bool take_line(string_view line, string_view eol, bool resumable = true);

// The first line of a body and the LOCAL lines of the body that come later
// in the source, written right after it, where the M80 dialect requires
// them, and read there: each with its own line's number.
bool take_body_first_line(string_view line, string_view eol)
{
    --input.source_lines;
    auto moved = std::move(input.locals_moved[input.source_lines + 1]);
    input.locals_moved.erase(input.source_lines + 1);
    if (!take_line(line, eol, false)) {
        input.rewritten.append(line);
        input.rewritten.append(eol);
    }
    const std::size_t at = input.source_lines;
    for (const auto &[n, text] : moved) {
        input.source_lines = n - 1;
        // (the LOCAL line is not yet dropped: its number comes later)
        const std::size_t left = input.locals_left_at;
        input.locals_left_at = input.locals_left.size();
        if (!take_line(text, eol, false)) {
            input.rewritten.append(text);
            input.rewritten.append(eol);
        }
        input.locals_left_at = left;
    }
    input.source_lines = at;
    return true;
}

// The code statements one run of a line holds: far more than any real
// program's line, so that only a line made to be long takes several.
constexpr std::size_t run_statements = 512;

// The run of the line's statements from `from` (0 for its first): whether
// the line is written anew, into input.rewritten; a line that is not
// passes as it is.  Where the line's next run begins is left in
// input.run_from, 0 after its last.
bool take_run(string_view line, string_view eol, std::size_t from)
{
    line_fields &f = input.fields;
    const std::size_t next = split_run(line, from, run_statements, f);
    input.run_from = next == string_view::npos ? 0 : next;
    changes.begin(f.statements.size());
    bool changed = f.separated;
    if (input.looks_at > 1024)
        forget_looks_met();
    line_looks = input.looks.size();
    if (!input.macro_bodies.empty())
        note_parameter_uses(line, f);
    if (input.bodies && options.warnings && target().pastes_before_parameter_only)
        warn_parameter_paste(line, f);
    if (!input.parameter_renames.empty() && !target().dotted_macros) {
        rename_parameters(line, f);
        changed |= !changes.edits.empty();
    }
    if (input.bodies && target().dotted_macros) {
        dotted_body_names(line, f);
        changed |= !changes.edits.empty();
    }
    for (std::size_t k = 0; k < f.statements.size(); ++k)
        changed |= take_statement(line, f, k);
    if (options.warnings && !changes.symbols.empty())
        warn_reserved(line, changes.symbols);
    if (!changed) {
        next_output_line();
        if (line_looks < input.looks.size())
            input.looks.back().line = input.scanner_lines;  // the one statement's
        return false;
    }
    write_statements(line, eol, !input.run_from);
    return true;
}

// One source line (its line end apart): whether the stage writes it anew,
// into input.rewritten; a line that it does not passes as it is.  Its
// first run is taken, and the others later (input.run_from) when the line
// waits in the carry (`resumable`), else here.
bool take_line(string_view line, string_view eol, bool resumable)
{
    ++input.source_lines;
    if (input.locals_left_at < input.locals_left.size() &&
        input.locals_left[input.locals_left_at] == input.source_lines) {
        ++input.locals_left_at;
        return true;  // a LOCAL line, written after its body's first line
    }
    if (!input.locals_moved.empty() && input.locals_moved.count(input.source_lines))
        return take_body_first_line(line, eol);
    const bool changed = take_run(line, eol, 0);
    while (!resumable && input.run_from)
        take_run(line, eol, input.run_from);
    return changed;
}

// ---- the first pass: the program's names ----

// The words of the first pass: those that open a body, end one or name
// its LOCAL labels, and EXTRN and PUBLIC, whose names it defines.
constexpr string_view body_words[] = {"IRP", "REPT", "IRPC", "ENDM", "MACRO", "LOCAL"};
constexpr string_view extern_words[] = {"EXTRN", "PUBLIC"};

// Those words by their first letter: a bit for each of their lengths, so
// that most words need no look at their letters.
constexpr std::array<unsigned char, 256> first_pass_words = [] {
    std::array<unsigned char, 256> t{};
    auto add = [&t](string_view w) {
        t[static_cast<unsigned char>(w[0])] |= static_cast<unsigned char>(1u << w.size());
        t[static_cast<unsigned char>(w[0] - 'A' + 'a')] |= static_cast<unsigned char>(1u << w.size());
    };
    for (string_view w : body_words)
        add(w);
    for (string_view w : extern_words)
        add(w);
    return t;
}();

// Whether w is one of `words`, its first letter and length looked at first.
template <std::size_t n> inline bool first_pass_word(string_view w, const string_view (&words)[n])
{
    if (w.empty() || w.size() >= 8 || !(first_pass_words[static_cast<unsigned char>(w[0])] >> w.size() & 1))
        return false;
    for (string_view word : words)
        if (same_word(w, word))
            return true;
    return false;
}

// Whether a word opens a body, ends one or names its LOCAL labels.
inline bool body_word(string_view w) { return first_pass_word(w, body_words); }

// Whether a word is EXTRN or PUBLIC, whose names the first pass defines.
inline bool extern_word(string_view w) { return first_pass_word(w, extern_words); }

// Whether a LOCAL line may be read right after its body's first line,
// the body's lines before it being `between`: it is within no IF of
// theirs, and none of them holds one of its names (a name used before its
// LOCAL is not the local one; a second LOCAL of the name makes new ones).
bool local_may_move(string_view local, string_view between)
{
    line_fields f;
    split_line(local, f);
    std::vector<string> names;  // upper case
    for (const operand_name &n : f.names)
        names.push_back(upper(n.of(local)));
    int ifs = 0;
    for (std::size_t at = 0; at < between.size();) {
        std::size_t nl = between.find('\n', at);
        string_view line = between.substr(at, nl - at);
        at = nl + 1;
        split_line(line, f);
        for (const statement &st : f.statements) {
            string_view op = st.op.of(line);
            ifs += same_word(op, "IF") ? 1 : same_word(op, "ENDIF") ? -1 : 0;
        }
        bool holds = false;
        for_each_code_name(line, f, [&](std::size_t w, std::size_t e, bool) {
            for (const string &n : names)
                holds |= same_word(line.substr(w, e - w), n);
        });
        if (holds)
            return false;
    }
    return ifs == 0;
}

// A statement of the first pass whose opcode is a body word: the bodies
// followed, and a LOCAL line that does not follow its body's first line or
// another LOCAL line noted to be moved there, when it may be (`alone`: the
// line is that statement and nothing more).
void learn_body(string_view line, string_view op, bool alone)
{
    auto &bodies = input.learnt_bodies;
    const std::size_t at = input.learnt_lines;
    if (same_word(op, "ENDM")) {
        if (!bodies.empty())
            bodies.pop_back();
    } else if (!same_word(op, "LOCAL")) {
        bodies.push_back({at, at + 1, input.learnt_log.size(), false});
    } else if (!bodies.empty()) {
        auto &b = bodies.back();
        if (b.next == at) {
            ++b.next;
        } else if (alone && !b.long_body && local_may_move(line, string_view(input.learnt_log).substr(b.from))) {
            input.locals_moved[b.line].emplace_back(at, string(line));
            input.locals_left.push_back(at);
        }
    }
}

void learn_statements(string_view line, const line_fields &f);

// Whether a line with no ! (its \n apart) names nothing and is no body
// word's, as learn_names reads it, in a look with no call: an empty line,
// a comment line, or an indented statement whose first word is no body
// word, not a label, not EXTRN or PUBLIC, and not before EQU, SET or
// MACRO.
inline bool names_nothing(const char *p, std::size_t n)
{
    if (n == 0 || p[0] == ';' || p[0] == '*')
        return true;
    if (!is_blank(p[0]))
        return n == 1 && p[0] == '\r';
    std::size_t w = 1;
    while (w < n && is_blank(p[w]))
        ++w;
    std::size_t i = w;
    while (i < n && is_name_char(p[i]))
        ++i;
    const string_view word(p + w, i - w);
    if (body_word(word))
        return false;
    if (word.empty() || i == n || p[i] == ';')
        return true;
    if (p[i] == ':')
        return false;
    if (p[i] == '.') {
        const char first = upper(p[w]);
        return first != 'E' && first != 'P';
    }
    if (extern_word(word))
        return false;
    std::size_t d = i;
    while (d < n && is_blank(p[d]))
        ++d;
    return d == i || d == n || !defining_word(string_view(p, n), d);
}

// How the first pass reads a line of one statement (no !, its \r apart,
// not empty, no comment line): it names nothing; it defines its label and
// nothing more (in st); it begins with a body word, which is indented
// (`word`); its opcode is a body word (in st); or it is read whole (an
// alias, an EXTRN, a PUBLIC), which the split does.  What it reads is
// nothing but the line, so that the survey's threads read lines so too.
enum class line_names { nothing, label, indented_body, body, whole };
inline line_names names_of(string_view line, head_fields &st, string_view &word)
{
    if (is_blank(line[0])) {
        // an indented statement names nothing, unless it begins with a
        // body word, a name and a colon, or a name and a word (EQU,
        // EXTRN ...): names_nothing tells
        std::size_t w = skip_blanks(line, 0), i = w;
        while (i < line.size() && is_name_char(line[i]))
            ++i;
        word = line.substr(w, i - w);
        if (body_word(word))
            return line_names::indented_body;
        if (names_nothing(line.data(), line.size()))
            return line_names::nothing;
    }
    statement_head(line, 0, st);
    word = st.op.of(line);
    if (body_word(word))
        return line_names::body;
    const word_info *row = word.empty() ? nullptr : word_lookup(word);
    bool whole = row && row->is(directive) &&
                 (same_word(word, "EQU") || same_word(word, "EXTRN") || same_word(word, "PUBLIC"));
    // (an EQU of a value that begins with no name is no alias)
    if (whole && st.label.len && same_word(word, "EQU")) {
        const std::size_t v = skip_blanks(line, st.op.at + st.op.len);
        whole = v < line.size() && (class_of(line[v]) & name_begin);
    }
    return whole ? line_names::whole : st.label.len ? line_names::label : line_names::nothing;
}

// The names a line of the first pass defines; `bang` says whether it may
// hold a !.
[[gnu::always_inline]] inline void learn_names(string_view line, bool bang)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || ((line[0] == ';' || line[0] == '*') && (!bang || !std::memchr(line.data(), '!', line.size()))))
        return;
    line_fields &f = input.fields;
    if (!bang || !std::memchr(line.data(), '!', line.size())) {
        head_fields st;
        string_view word;
        switch (names_of(line, st, word)) {
        case line_names::nothing:
            return;
        case line_names::label:
            define_symbol(st.label.of(line), false);
            return;
        case line_names::indented_body:
            learn_body(line, word, true);
            return;
        case line_names::body:
            learn_body(line, word, !st.label.len);
            if (st.label.len)
                define_symbol(st.label.of(line), same_word(word, "MACRO"));
            return;
        case line_names::whole:
            break;
        }
    }
    for (std::size_t from = 0;;) {
        const std::size_t next = split_run(line, from, run_statements, f);
        learn_statements(line, f);
        if (next == string_view::npos)
            return;
        from = next;
    }
}

// The names that a run of a line's statements defines.
void learn_statements(string_view line, const line_fields &f)
{
    for (const statement &st : f.statements) {
        if (!st.code)
            continue;
        string_view op = st.op.of(line);
        if (body_word(op))
            learn_body(line, op, false);
        if (st.label.len) {
            string reg;
            if (alias_definition(line, f, st, reg))
                take_alias(st.label.of(line), reg);
            else
                define_symbol(st.label.of(line), same_word(op, "MACRO"));
        }
        if (same_word(op, "EXTRN") || same_word(op, "PUBLIC")) {
            input.module = true;
            for (const operand_name *w = f.begin(st); w != f.end(st); ++w)
                define_symbol(w->of(line), false);
        }
    }
}

// One line of the first pass: its names, its bodies.
[[gnu::always_inline]] inline void learn_line(string_view line, bool bang = true)
{
    if (++input.learnt_lines == 1)
        input.first_crlf = !line.empty() && line.back() == '\r';
    learn_names(line, bang);
    auto &bodies = input.learnt_bodies;
    if (bodies.empty())
        return;
    // the bodies from the innermost out, up to the first that is long: an
    // outer body has every line of an inner one, so the long ones are the
    // outermost (a line costs no look at each of 100,000 open bodies); a
    // body that long is no macro of a program: its LOCAL lines stay
    std::string &log = input.learnt_log;
    auto b = bodies.rbegin();
    while (b != bodies.rend() && b->line == input.learnt_lines)
        ++b;  // begun on this line: its lines begin after it
    bool kept = false;
    for (; b != bodies.rend() && !b->long_body; ++b) {
        b->long_body = log.size() - b->from + line.size() >= (1u << 13);
        kept |= !b->long_body;
    }
    if (kept) {
        log.append(line);
        log += '\n';
    }
    for (auto n = bodies.rbegin(); n != bodies.rend() && n->line == input.learnt_lines; ++n)
        n->from = log.size();
    // what no body that is not long reads any more goes: the log holds
    // less than 64 KB and the 8 KB of the oldest body that is not long
    if (log.size() < (1u << 16))
        return;
    std::size_t oldest = log.size();
    for (auto o = bodies.rbegin(); o != bodies.rend() && !o->long_body; ++o)
        oldest = o->from;
    log.erase(0, oldest);
    for (auto o = bodies.rbegin(); o != bodies.rend() && !o->long_body; ++o)
        o->from -= oldest;
}

// A line of the survey's pieces, n bytes at p (its line end apart), read
// as the reader would give it, and counted as the longest perhaps; bang:
// it holds a !.
void learn_surveyed_line(const char *p, std::size_t n, bool bang, bool escaped)
{
    if (escaped) {
        const string line = escaped_line(string_view(p, n));
        input.longest_line = std::max(input.longest_line, line.size() + 1);
        learn_line(line, bang);
    } else {
        input.longest_line = std::max(input.longest_line, n + 1);
        learn_line(string_view(p, n), bang);
    }
}

// Bytes of a line that the survey's pieces hold parts of, added to `part`
// as the reader gives them (escaped), so that a long run of NULs is held
// as its escape.
void add_part(string &part, const char *p, std::size_t n)
{
    if (reader_escapes(p, n))
        part += escaped_line(string_view(p, n));
    else
        part.append(p, n);
}

// A whole line from `part`, the line end apart.
void learn_joined(string &part)
{
    learn_surveyed_line(part.data(), part.size(), true, false);
    part.clear();
}

// The first pass over a regular file that the survey reads: true when it
// has read the whole input, false when the reader is to read on from where
// it is (nothing read, or the line of a byte that the reader changes).
bool learn_surveyed(FILE *in)
{
    int fd;
    long start;
    line_survey survey;
    if (!raw_input(in, fd, start) || !survey.begin(fd, start))
        return false;
    auto &bodies = input.learnt_bodies;
    string part;  // a line not yet ended, from part_at on
    long part_at = start;
    std::vector<std::pair<std::size_t, std::size_t>> read;  // of a piece: where lines were read in a body
    for (;;) {
        const surveyed_piece &piece = survey.next();
        const char *p = piece.text;
        if (piece.first_start == surveyed_piece::none) {
            add_part(part, p, piece.size);
        } else {
            if (piece.first_start > 0) {
                add_part(part, p, piece.first_start - 1);
                learn_joined(part);
            }
            // the lines not marked are counted, but where a body is open:
            // then each is read, as its log keeps them
            std::size_t at = piece.first_start;
            const std::size_t from = input.learnt_lines;
            read.clear();
            auto through_bodies = [&] {
                const std::size_t begun = at;
                while (!bodies.empty() && at < piece.last_end) {
                    const char *nl = find_byte(p + at, p + piece.last_end, '\n');
                    const std::size_t n = static_cast<std::size_t>(nl - p) - at;
                    learn_surveyed_line(p + at, n, std::memchr(p + at, '!', n), reader_escapes(p + at, n));
                    at += n + 1;
                }
                if (at > begun)
                    read.emplace_back(begun, at);
            };
            through_bodies();
            for (const surveyed_piece::mark &m : piece.marks) {
                if (m.at < at || m.label_only)
                    continue;
                input.learnt_lines = from + m.line;
                at = m.at + m.len + 1;
                learn_surveyed_line(p + m.at, m.len, m.bang, m.escaped);
                through_bodies();
            }
            // the lines that define their label and nothing more, in any
            // order (a symbol's definitions are counted): by spelling where
            // no line was read in a body, else each that was not
            if (read.empty()) {
                for (const surveyed_piece::label &l : piece.labels)
                    define_symbol(string_view(p + l.at, l.len), false, l.hash, l.times);
            } else {
                auto r = read.begin();
                for (const surveyed_piece::mark &m : piece.marks) {
                    while (r != read.end() && r->second <= m.at)
                        ++r;
                    if (m.label_only && (r == read.end() || m.at < r->first))
                        define_symbol(piece.label_of(m), false, m.hash);
                }
            }
            input.learnt_lines = from + piece.lines;
            input.longest_line = std::max(input.longest_line, piece.longest);
            part.clear();
            add_part(part, p + piece.last_end, piece.size - piece.last_end);
            part_at = survey.piece_start() + static_cast<long>(piece.last_end);
        }
        if (piece.stopped) {
            read_on_from(in, part_at);
            return false;
        }
        if (piece.last) {
            if (!part.empty())
                learn_joined(part);  // (the reader gives the last line a line end)
            return true;
        }
    }
}

// A line's label that defines it and nothing more, counted among the
// piece's labels by its spelling (a table of 1,024 slots keeps 512 of them;
// a spelling past those has an entry for each line).
void survey_label(surveyed_piece &piece, const surveyed_piece::mark &m)
{
    constexpr std::size_t slots = surveyed_piece::label_slots_count;
    const std::uint32_t at = m.at + m.label_at;
    const string_view name(piece.text + at, m.label_len);
    if (piece.labels.size() < slots / 2) {
        for (std::size_t s = m.hash & (slots - 1);; s = (s + 1) & (slots - 1)) {
            const std::uint32_t k = piece.label_slots[s];
            if (!k) {
                piece.label_slots[s] = static_cast<std::uint32_t>(piece.labels.size() + 1);
                break;
            }
            surveyed_piece::label &l = piece.labels[k - 1];
            if (l.hash == m.hash && string_view(piece.text + l.at, l.len) == name) {
                ++l.times;
                return;
            }
        }
    }
    piece.labels.push_back({at, m.label_len, 1, m.hash});
}

// A line of a piece that the first pass is to read, n bytes at `line`,
// the piece's line `number`: marked, and whether it defines its label and
// nothing more told, as learn_names would read it.
void survey_mark(surveyed_piece &piece, const char *line, std::size_t n, std::size_t number, bool bang,
                 bool escaped)
{
    surveyed_piece::mark m;
    m.at = static_cast<std::uint32_t>(line - piece.text);
    m.line = static_cast<std::uint32_t>(number);
    m.len = static_cast<std::uint32_t>(n);
    m.bang = bang;
    m.escaped = escaped;
    string_view text(line, n);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    head_fields st;
    string_view word;
    if (!bang && !escaped && !(piece.first && number == 0) && !text.empty() &&
        names_of(text, st, word) == line_names::label) {
        m.label_only = true;
        m.label_at = static_cast<std::uint32_t>(st.label.at);
        m.label_len = static_cast<std::uint32_t>(st.label.len);
        m.hash = symbol_hash(st.label.of(text));
        survey_label(piece, m);
    }
    piece.marks.push_back(m);
}

} // namespace

void survey_lines(surveyed_piece &piece)
{
    piece.marks.clear();
    piece.labels.clear();
    piece.label_slots.assign(surveyed_piece::label_slots_count, 0);
    piece.lines = piece.longest = 0;
    piece.first_start = surveyed_piece::none;
    piece.last_end = 0;
    const char *p = piece.text, *end = p + piece.size;
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', piece.size));
    if (!nl)
        return;
    // (the file's first line is always read: it tells the line ends)
    const char *line = piece.first ? p : nl + 1;
    piece.first_start = static_cast<std::size_t>(line - p);
    // the next !, and the next NUL or escape byte
    auto next_of = [end](const char *from, char c) {
        return static_cast<const char *>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
    };
    const char *bang = next_of(line, '!'), *nul = next_of(line, '\0'), *mark = next_of(line, escapes::mark);
    std::size_t longest = 0, lines = 0;
    for (;; ++lines) {
        nl = find_byte(line, end, '\n');
        if (!nl)
            break;
        const std::size_t n = static_cast<std::size_t>(nl - line);
        longest = std::max(longest, n + 1);
        if (bang && bang < line)
            bang = next_of(line, '!');
        if (nul && nul < line)
            nul = next_of(line, '\0');
        if (mark && mark < line)
            mark = next_of(line, escapes::mark);
        const bool has_bang = bang && bang < nl, escaped = (nul && nul < nl) || (mark && mark < nl);
        if (has_bang || escaped || (piece.first && lines == 0) || !names_nothing(line, n))
            survey_mark(piece, line, n, lines, has_bang, escaped);
        line = nl + 1;
    }
    piece.lines = lines;
    piece.longest = longest;
    piece.last_end = static_cast<std::size_t>(line - p);
}

namespace {

std::pair<string_view, string_view> text_and_end(const char *p, std::size_t n);

// The input as it came: the first reading keeps a pipe's, and the later
// ones read that.
std::size_t read_raw(FILE *in, char *buf, std::size_t max)
{
    if (input.held)
        return input.piped.read(buf, max);
    std::size_t got = read_input(in, buf, max);
    if (input.keeping)
        input.piped.add(buf, got);
    return got;
}

// The input read again from its start.
void read_again(FILE *in)
{
    input.held |= input.keeping;
    input.keeping = false;
    if (input.held)
        input.piped.rewind();
    else
        rewind_input(in);
}

// The input as it came, a whole line at a time (its line end apart), the
// last one without a line end too: false at its end.  Its lines wait in
// input.tdl_lines, read a chunk at a time.
bool next_source_line(FILE *in, string_view &line, string_view &eol)
{
    kov_input &s = input;
    for (;;) {
        const char *p = s.tdl_lines.data() + s.tdl_lines_at;
        const std::size_t left = s.tdl_lines.size() - s.tdl_lines_at;
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', left));
        if (nl || (s.tdl_lines_end && left)) {
            const std::size_t n = nl ? static_cast<std::size_t>(nl - p) + 1 : left;
            std::tie(line, eol) = text_and_end(p, n);
            s.tdl_lines_at += n;
            return true;
        }
        if (s.tdl_lines_end)
            return false;
        s.tdl_lines.erase(0, s.tdl_lines_at);
        s.tdl_lines_at = 0;
        const std::size_t c = s.tdl_lines.size();
        s.tdl_lines.resize(c + (1 << 16));
        const std::size_t got = read_raw(in, &s.tdl_lines[c], 1 << 16);
        s.tdl_lines.resize(c + got);
        s.tdl_lines_end = got == 0;
    }
}

// A TDL input's lines read from its start.
void tdl_from_start(FILE *in)
{
    read_again(in);
    input.tdl_lines.clear();
    input.tdl_lines_at = 0;
    input.tdl_lines_end = false;
}

// Up to max bytes of a TDL input written in MAC's dialect, a line at a
// time; 0 at its end.
std::size_t tdl_input(FILE *in, char *buf, std::size_t max)
{
    kov_input &s = input;
    s.tdl_text.erase(0, s.tdl_text_at);
    s.tdl_text_at = 0;
    string_view line, eol;
    while (s.tdl_text.size() < max && next_source_line(in, line, eol)) {
        s.tdl_text += s.tdl->write(line);
        s.tdl_text.append(eol);
    }
    const std::size_t n = give(s.tdl_text.data(), s.tdl_text.size(), buf, max);
    s.tdl_text_at = n;
    return n;
}

// TDL's readings of the whole input before it is written (tdl.h), `n` of
// them.
void tdl_readings(FILE *in, int n)
{
    for (int k = 0; k < n; ++k) {
        string_view line, eol;
        while (next_source_line(in, line, eol))
            input.tdl->prepare(line);
        input.tdl->next_reading();
        tdl_from_start(in);
    }
}

// The second reading of a regular file, read ahead by a thread of its own
// where one can be had.
void read_ahead_of(FILE *in)
{
    int fd;
    long start;
    if (input.held || !raw_input(in, fd, start))
        return;
    input.ahead = std::make_unique<read_ahead>();
    if (!input.ahead->begin(fd, start)) {
        input.ahead.reset();
        return;
    }
    read_through([](void *ahead, char *buf, std::size_t max, bool &failed, bool &plain) {
        return static_cast<read_ahead *>(ahead)->read(buf, max, failed, plain);
    }, input.ahead.get());
}

// Reads the whole input once for its names; then the input is read again
// from its start (a pipe's as the first reading kept it).
void learn_program(FILE *in)
{
    const bool tdl = options.from == source_dialect::tdl;
    input.keeping = !input_rewindable(in);
    if (tdl) {
        input.tdl = std::make_unique<tdl_reading>(options.given);
        tdl_readings(in, tdl_reading::readings);
    }
    std::vector<char> buf(1 << 16);
    string part;  // a line not yet ended
    const bool surveyed = !tdl && learn_surveyed(in);
    while (!surveyed) {
        const std::size_t got = tdl ? tdl_input(in, buf.data(), buf.size()) : read_raw(in, buf.data(), buf.size());
        if (!got)
            break;
        const char *p = buf.data(), *end = p + got;
        const char *bang = static_cast<const char *>(std::memchr(p, '!', got));
        while (p < end) {
            const char *nl = find_byte(p, end, '\n');
            if (!nl) {
                part.append(p, static_cast<std::size_t>(end - p));
                break;
            }
            if (bang && bang < p)
                bang = static_cast<const char *>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
            const std::size_t len = part.size() + static_cast<std::size_t>(nl - p) + 1;
            if (len > input.longest_line)
                input.longest_line = len;
            if (part.empty()) {
                const std::size_t n = static_cast<std::size_t>(nl - p);
                // most lines: counted, with no more to do
                if (!(bang && bang < nl) && input.learnt_lines && input.learnt_bodies.empty() && names_nothing(p, n))
                    ++input.learnt_lines;
                else
                    learn_line(string_view(p, n), bang && bang < nl);
            } else {
                part.append(p, static_cast<std::size_t>(nl - p));
                learn_line(part);
                string().swap(part);
            }
            p = nl + 1;
        }
    }
    if (!part.empty()) {
        input.longest_line = std::max(input.longest_line, part.size());
        learn_line(part);
    }
    symbols_learnt();
    if (tdl) {
        if (options.warnings)
            for (auto &[line, what] : input.tdl->told)
                warn_line(line, warning_kind::tdl, std::move(what));
        tdl_from_start(in);
        input.tdl->write_again();
        tdl_readings(in, 1);
        input.tdl_text.clear();
        input.tdl_text_at = 0;
    } else {
        read_again(in);
        read_ahead_of(in);
    }
}

// The second pass reads the input again (in MAC's dialect).
std::size_t read_source(FILE *in, char *buf, std::size_t max)
{
    return options.from == source_dialect::tdl ? tdl_input(in, buf, max) : read_raw(in, buf, max);
}

// Whether a name holds a $ or a ?, which -w may tell of.
inline bool dollar_or_query(string_view name)
{
    for (char c : name)
        if (c == '$' || c == '?')
            return true;
    return false;
}

// Whether a line with no ! (its line end apart) needs nothing of the
// stage, without -w and -r: a look that must agree with take_line, and
// costs less.  The line has no statement right after a label's colon, no
// label alone, no mnemonic or directive in the first column, no quote
// right after its opcode, no opcode that the stage reads (IF, EQU, SET, a
// listing or macro directive, a relative jump with a $), no register,
// instruction name or alias where a value stands, no M or odd register as
// a pair, no operator word and no quoted text that may stand as a value
// (short_quote), no call of the program's macro named like a Z80 word, and
// no more operands than its 8080 mnemonic takes.  Under -w also nothing -w tells:
// no $, no body the stage is in, no opcode but kov's words, no ORG, and no
// name spelled like a Z80 reserved word but a register where a register
// stands (nor ?); the mnemonic whose output -w looks at, as written, is
// given in `look`.
bool quiet_line(string_view line, string_view &look, bool &keyed)
{
    keyed = false;
    if (line[0] == '$')
        return false;  // an option line of the macro assembler, perhaps
    const bool warnings = options.warnings;
    if (warnings && input.bodies)
        return false;
    head_fields st;
    std::size_t i = statement_head(line, 0, st);
    const std::size_t n = line.size();
    if (st.colon && st.op.len && line[st.op.at - 1] == ':')
        return false;
    string_view op = st.op.of(line);
    const bool aliases = !input.aliases.empty();
    if (warnings && st.label.len &&
        (dollar_or_query(st.label.of(line)) || reserved_symbol(st.label.of(line))))
        return false;
    if (op.empty()) {
        if (st.label.len && !st.colon)
            return false;  // a label alone, perhaps: it gets a colon
        keyed = true;
        return !aliases || i >= n || (class_of(line[i]) & stop);
    }
    if (i < n && (class_of(line[i]) & quote))
        return false;  // DB'text'
    const word_info *row = word_lookup(op);
    // (of a word kov does not know, the verdict reads the comment too)
    keyed = row != nullptr;
    if (warnings && (!row || same_word(op, "ORG")))
        return false;
    if (warnings && row->is(foreign))
        look = op;  // (under -w an opcode that is none of kov's words went on above)
    if (!row && (op[0] == '$' || std::memchr(line.data(), '<', line.size())))
        return false;
    if (row && !row->is(i8080 | directive) && input.any_macro && is_macro(op))
        return false;  // a call of the program's macro named like a Z80 word
    if (!row && !aliases)
        return true;
    if (row && st.op.at == 0 && row->is(i8080 | directive))
        return false;  // a statement in the first column, written after a tab
    if (row && row->is(directive | relative | i8085)) {
        bool data = same_word(op, "DB") || same_word(op, "DW") || same_word(op, "DS") || same_word(op, "ORG") ||
                    same_word(op, "END");
        // a relative jump with no $ (the stage writes a $ anew)
        bool jump = row->is(relative) && !std::memchr(line.data() + i, '$', n - i);
        if (!data && !jump)
            return false;
    }
    const bool values = row && row->has_values();
    unsigned operand = 0;
    bool any = false;
    while (i < n) {
        unsigned char k = class_of(line[i]);
        if (k & stop)
            break;
        if (k & blank) {
            i = skip_blanks(line, i + 1);
            continue;
        }
        any = true;  // (blanks before a comment are no operand)
        if (k & quote) {
            std::size_t q = past_quote(line, i);
            if (values && short_quote(line, i, q))
                return false;
            i = q;
        } else if (k & name_char) {
            std::size_t w = i;
            while (i < n && is_name_char(line[i]))
                ++i;
            string_view name = line.substr(w, i - w);
            if (warnings && dollar_or_query(name))
                return false;
            // M or an odd register as the pair of LXI, INX, DCX, DAD, PUSH, POP
            if (operand == 0 && name.size() == 1 && row && row->is(i8080) && std::strchr("MmCcEeLlAa", name[0]) &&
                pair_mnemonic(op))
                return false;
            if ((k & name_begin) && (values || warnings)) {
                const word_info *r = word_lookup(name);
                if (r && values && (r->is(operator_word) || (r->is(reg8080 | i8080) && !row->names_register(operand))))
                    return false;
                if (r && warnings && r->z80_reserved() &&
                    !(r->is(reg8080 | pair_name) && row && row->names_register(operand)))
                    return false;
            }
            if (aliases && (k & name_begin) && alias_of(name))
                return false;
        } else {
            operand += line[i] == ',';
            ++i;
        }
    }
    return !row || !row->is(i8080) || (any ? operand + 1 : 0) <= row->operands();
}

// The n bytes of a whole line at p: its text and its line end.
std::pair<string_view, string_view> text_and_end(const char *p, std::size_t n)
{
    std::size_t text = n;
    if (text > 0 && p[text - 1] == '\n')
        --text;
    if (text > 0 && p[text - 1] == '\r')
        --text;
    return {string_view(p, text), string_view(p + text, n - text)};
}

// Under -w, the look at the output line `out` of a quiet line whose
// mnemonic `op` is foreign: whether the scanner translated it.
void quiet_look(std::size_t out, string_view op)
{
    if (input.looks_at > 1024)
        forget_looks_met();
    look_at_output(out, input.source_lines, op, false);
}

// One whole line of p from `at` to `end`: whether the stage writes it anew.
inline bool take_line_at(const char *p, std::size_t at, std::size_t end)
{
    auto [text, eol] = text_and_end(p + at, end - at);
    return take_line(text, eol);
}

// The next run of the line in progress, the n bytes at p.
void take_next_run(const char *p, std::size_t n)
{
    auto [text, eol] = text_and_end(p, n);
    take_run(text, eol, input.run_from);
}

// Whether a line is quiet, and of a quiet line whose code is kept, or is
// now (with `use_memo`), its entry: null when it is to be scanned (the
// bytes up to `readable` may be read).  A quiet line is counted, and its
// look under -w given to it.
translation_memo::entry *kept_quiet(string_view text, const char *readable, bool use_memo, bool &quiet)
{
    memo_key key;
    const bool has_key = use_memo && memo_key_of(text, readable, key);
    translation_memo::entry *e = has_key ? memo_find(input.memo, key) : nullptr;
    const bool met = e != nullptr;
    string_view look;
    if (e && e->quiet_epoch == input.memo.epoch) {
        // a look that tells nothing of the translation kept is not needed
        if (e->look_tells)
            look = text.substr(e->look_at, e->look_len);
    } else {
        bool keyed;
        if (!quiet_line(text, look, keyed))
            return quiet = false, nullptr;
        if (has_key && keyed && (e || memo_keeps(key, readable))) {
            if (!e)
                e = memo_add(key);
            e->quiet_epoch = input.memo.epoch;
            e->look_at = static_cast<std::uint32_t>(look.empty() ? 0 : look.data() - text.data());
            e->look_len = static_cast<std::uint8_t>(look.size());
        }
    }
    quiet = true;
    ++input.source_lines;
    const std::size_t out = next_output_line();
    if (!look.empty())
        quiet_look(out, look);
    // a code met once is scanned; met again, its translation is kept
    if (!met)
        return nullptr;
    if (e->out_len == translation_memo::untranslated)
        e = memo_translate(key);
    return e->out_len != translation_memo::none ? e : nullptr;
}

// The lines from `at` on that the memo writes, once lines are written: a
// comment line with no ! or an empty line, and an indented line whose
// code's translation is kept and its verdict current, each counted and
// its look under -w given to it; the lines end before `stop`, the next !
// or the end of p[0..n).  Returns where the first other line begins.
std::size_t kept_run(const char *p, std::size_t at, std::size_t n, const char *stop, string &to)
{
    translation_memo &m = input.memo;
    for (;;) {
        const char *q = p + at;
        const char *nl = find_byte(q, stop, '\n');
        if (!nl)
            return at;
        const std::size_t end = static_cast<std::size_t>(nl - p) + 1;
        if (*q == ';' || *q == '\n' || (*q == '\r' && q[1] == '\n')) {
            ++input.source_lines;
            next_output_line();
            memo_write_line(m, string_view(q, end - at), to);
            at = end;
            continue;
        }
        memo_key key;
        const char *text_end = nl > q && nl[-1] == '\r' ? nl - 1 : nl;
        if (!memo_key_of(string_view(q, static_cast<std::size_t>(text_end - q)), p + n, key))
            return at;
        const translation_memo::entry *e = memo_find(m, key);
        if (!e || e->quiet_epoch != m.epoch || e->out_len >= translation_memo::untranslated)
            return at;
        ++input.source_lines;
        const std::size_t out = next_output_line();
        if (e->look_tells && e->look_len)
            quiet_look(out, string_view(q + e->look_at, e->look_len));
        memo_write(m, *e, string_view(q + e->key_len, end - at - e->key_len), to);
        at = end;
    }
}

// The whole lines of p[0..n): takes them up to the first that the stage
// writes anew whose later runs wait, or all of them.  Gives how many bytes
// before the first it writes pass as they are (a line whose runs wait is
// the first), and returns how many it took.  What it writes is in
// input.rewritten: the lines it writes anew, those of kept translations
// (a mark for each run of them), and from the first of those on, every
// line to scan as it is.
std::size_t take_lines(const char *p, std::size_t n, std::size_t &passed)
{
    const bool quiet = !options.rename && target().quick_lines && quiet_enabled;
    const bool memo = quiet && memo_enabled;
    const char *bang = static_cast<const char *>(std::memchr(p, '!', n));
    string &to = input.rewritten;
    bool writing = false;  // the lines from `passed` on are written into `to`
    std::size_t at = 0;
    // a line to scan as it is, once lines are written
    auto as_it_is = [&](std::size_t a, std::size_t e) {
        if (!writing)
            return;
        memo_end_run();
        to.append(p + a, e - a);
    };
    auto begin_writing = [&] {
        if (!writing) {
            writing = true;
            passed = at;
        }
    };
    for (; at < n;) {
        const char *nl = find_byte(p + at, p + n, '\n');
        std::size_t end = nl ? static_cast<std::size_t>(nl - p) + 1 : n;
        if (bang && bang < p + at)
            bang = static_cast<const char *>(std::memchr(p + at, '!', n - at));
        const bool split = bang && nl && bang < nl;
        // a comment line with no ! or an empty line has no statement:
        // nothing to look at, under -w either
        if (nl && ((!split && (p[at] == ';' || p[at] == '*')) || p[at] == '\n' || (p[at] == '\r' && p[at + 1] == '\n'))) {
            ++input.source_lines;
            next_output_line();
            if (writing && p[at] != '*')
                memo_write_line(input.memo, string_view(p + at, end - at), to);
            else
                as_it_is(at, end);
            at = end;
            continue;
        }
        if (quiet && nl && !split) {
            std::size_t text = end - 1;
            if (text > at && p[text - 1] == '\r')
                --text;
            const string_view line(p + at, text - at);
            bool was_quiet;
            if (const translation_memo::entry *e =
                    kept_quiet(line, p + n, memo && !(options.warnings && input.bodies), was_quiet)) {
                begin_writing();
                memo_write(input.memo, *e, string_view(p + at + e->key_len, end - at - e->key_len), to);
                at = kept_run(p, end, n, bang ? bang : p + n, to);
                continue;
            }
            if (was_quiet) {
                as_it_is(at, end);
                at = end;
                continue;
            }
        }
        // a line of several runs waits in the carry from its start: taken
        // first in the next call when lines are written before it
        memo_end_run();
        if (writing && split)
            return at;
        if (take_line_at(p, at, end)) {
            begin_writing();
            if (input.run_from)
                return end;
        } else {
            as_it_is(at, end);
        }
        at = end;
    }
    memo_end_run();
    if (!writing)
        passed = n;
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

// (off for the tests that compare both ways)
bool quiet_enabled = !std::getenv("KOV_NO_QUIET");

std::size_t fragment_input(fragment &f, char *buf, std::size_t max)
{
    std::size_t n = give(f.text.data() + f.at, f.text.size() - f.at, buf, max);
    f.at += n;
    return n;
}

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
    if (!s.learnt) {
        s.learnt = true;
        learn_program(in);
        // the line the target needs before the program's (.Z80)
        string_view first = target().first_line;
        if (!first.empty() && s.learnt_lines) {
            s.rewritten.append(first);
            s.rewritten.append(s.first_crlf ? "\r\n" : "\n");
            next_output_line();
        }
    }
    for (;;) {
        // carried lines that pass as they are, then the one written anew
        if (s.carry_pass) {
            std::size_t n = give(s.carry.data() + s.carry_at, s.carry_pass, buf, max);
            s.carry_at += n;
            s.carry_pass -= n;
            return n;
        }
        if (s.rewritten_at < s.rewritten.size()) {
            std::size_t n = give(s.rewritten.data() + s.rewritten_at, s.rewritten.size() - s.rewritten_at, buf, max);
            s.rewritten_at += n;
            return n;
        }
        s.rewritten.clear();
        s.rewritten_at = 0;
        if (s.run_from) {
            // the next run of the line in progress, the next lines to skip
            take_next_run(s.carry.data() + s.carry_at, s.carry_skip);
            continue;
        }
        s.carry_at += s.carry_skip;
        s.carry_skip = 0;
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
            // a long line: read on into the carry until it ends, the carry
            // made once as large as the longest line (the first pass knows
            // it), so that the line is held once, and not copied as it grows
            if (s.carry.capacity() < s.longest_line + (1 << 16))
                s.carry.reserve(s.longest_line + (1 << 16));
            std::size_t chunk = std::max<std::size_t>(c, 1 << 16);
            if (s.carry.capacity() - c >= (1 << 16))
                chunk = std::min(chunk, s.carry.capacity() - c);
            s.carry.resize(c + chunk);
            std::size_t got = read_source(in, &s.carry[c], chunk);
            s.carry.resize(c + got);
            std::size_t end = last_line_end(s.carry.data() + c, got);
            s.carry_whole = !got ? s.carry.size() : end ? c + end : 0;
            if (s.carry.empty())
                return 0;
            continue;
        }
        // fresh input, straight into the scanner's buffer
        std::memcpy(buf, s.carry.data(), c);
        std::size_t got = read_source(in, buf + c, max - c);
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
            // a line was written anew: what follows it waits in the carry,
            // and the line too while it has runs to take
            const std::size_t keep = s.run_from ? passed : took;
            s.carry.insert(0, buf + keep, whole - keep);
            s.carry_whole = whole - keep;
            s.carry_skip = took - keep;
        }
        if (passed)
            return passed;
    }
}
