#include "warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "find_byte.h"
#include "input.h"
#include "symbols.h"
#include "words.h"

namespace {

using std::string;
using std::string_view;

void warn(std::size_t line, warning_kind what, string text)
{
    input.warnings.push_back({line, what, std::move(text)});
}


// An output line that is a comment (or none).
inline bool commented(string_view line) { return line.empty() || line[0] == ';' || line[0] == '*'; }

// One output line that a look asks for: what kov left as 8080 or Z80.LIB,
// and instruction names it left as values (where it cannot tell them from
// a statement's own).  A line of kov's output is one statement: no !
// separates two.  The scanner writes no foreign name of its own, so the
// statement's opcode is left only if the line holds it as it was written.
void check_output_line(string_view line, const kov_input::output_look &look)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    bool op_left = look.op_len && line.find(string_view(look.op, look.op_len)) != string_view::npos;
    if (!op_left && !look.values)
        return;
    if (commented(line))
        return;
    const std::size_t at = look.source;
    head_fields st;
    std::size_t i = statement_head(line, 0, st);
    std::vector<string> values;
    if (look.values)
        for_each_instruction_name(line, i, [&](std::size_t w, std::size_t len, const word_info &row) {
            values.push_back(string(line.substr(w, len)) + " (write " + hex_number(row.value) + ")");
        });
    string_view op = st.op.of(line);
    if (op_left && word_is(op, foreign)) {
        if (!options.any_case && upper(op) != op) {
            if (!input.told_lower_case)
                warn(at, warning_kind::lower_case, "lower-case mnemonics such as " + string(op) +
                                                   " are left as they are; -i translates them");
            input.told_lower_case = true;
        } else if (word_is(op, i8085)) {
            warn(at, warning_kind::untranslated, string(op) + " is an 8085 instruction, which the Z80 does not have: left as written");
        } else {
            warn(at, warning_kind::untranslated, string(op) + " left untranslated: kov takes no statement of this form");
        }
    }
    if (!values.empty())
        warn(at, warning_kind::value, "8080 instruction name used as a value, which no Z80 assembler knows: " + joined(values));
}

// The output line just ended (or the last one, without a line end).
// The look that the output line being written asks for; null for none.
const kov_input::output_look *look_for(std::size_t out_line)
{
    auto &looks = input.looks;
    if (input.looks_at == looks.size())
        return nullptr;
    const kov_input::output_look &l = looks[input.looks_at];
    return l.line == out_line ? &l : nullptr;
}

// The output line just ended (or the last one, without a line end).
void output_line_done(string_view line)
{
    if (const kov_input::output_look *l = look_for(input.out_lines)) {
        check_output_line(line, *l);
        if (++input.looks_at == input.looks.size()) {
            input.looks.clear();
            input.looks_at = 0;
        }
    }
}

// The warnings of symbols spelled like reserved words, now that their uses
// are counted: "R (3 uses) is a Z80 reserved word ...".
void reserved_notes_counted()
{
    for (const kov_input::reserved_note &note : input.reserved_notes) {
        std::vector<string> names;
        for (std::size_t i = 0; i < note.names.size(); ++i) {
            unsigned uses = input.reserved_uses[note.keys[i]];
            names.push_back(note.names[i] + " (" + std::to_string(uses) + (uses == 1 ? " use)" : " uses)"));
        }
        bool one = names.size() == 1;
        string text = joined(names) + (one ? " is a Z80 reserved word used as a symbol"
                                           : " are Z80 reserved words used as symbols");
        input.warnings[note.warning].text =
            text + (options.rename ? ", renamed " + joined(note.renamed) : one ? "; -r renames it" : "; -r renames them");
    }
}

} // namespace

bool look_tells(string_view line)
{
    if (commented(line))
        return false;
    head_fields st;
    statement_head(line, 0, st);
    return word_is(st.op.of(line), foreign);
}

void forget_looks_met()
{
    auto &looks = input.looks;
    if (input.looks_at * 2 > looks.size()) {
        looks.erase(looks.begin(), looks.begin() + static_cast<std::ptrdiff_t>(input.looks_at));
        input.looks_at = 0;
    }
}

void look_at_output(std::size_t out_line, std::size_t source_line, string_view op, bool values)
{
    kov_input::output_look &l = input.looks.emplace_back();
    l.line = out_line;
    l.source = source_line;
    l.values = values;
    l.op_len = static_cast<unsigned char>(std::min(op.size(), sizeof l.op));
    for (std::size_t i = 0; i < l.op_len; ++i)
        l.op[i] = op[i];
}

void warn_reserved(string_view line, const std::vector<std::pair<field, string>> &symbols)
{
    kov_input::reserved_note note;
    for (const auto &[s, to] : symbols) {
        string key = symbol_key(s.of(line));
        if (input.reserved_uses[key]++ == 0) {
            note.names.emplace_back(s.of(line));
            note.keys.push_back(std::move(key));
            note.renamed.push_back(to);
        }
    }
    if (note.names.empty())
        return;
    note.warning = input.warnings.size();
    warn_here(warning_kind::reserved_word, string());
    input.reserved_notes.push_back(std::move(note));
}

void warn_here(warning_kind what, string text) { warn(input.source_lines, what, std::move(text)); }
void warn_line(std::size_t line, warning_kind what, string text) { warn(line, what, std::move(text)); }

void note_alias(string_view name, const string &reg)
{
    const word_info *r = word_lookup(reg);
    warn(input.source_lines, warning_kind::alias, string(name) + " names register " + reg + ": kov writes " + reg +
                                             " for it, and " + std::to_string(r ? r->value : 0) +
                                             " where it stands as a value");
}

namespace {

// Past the output lines at text..end that no look asks for: up to `free`
// line ends, each counted; where it stops (end, or just past the last).
// Sixty-four bytes at a time where SSE2 is there.
const char *past_lines(const char *text, const char *end, std::size_t free)
{
#ifdef __SSE2__
    const __m128i nl = _mm_set1_epi8('\n');
    for (; end - text >= 64; text += 64) {
        std::uint64_t ends = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16 * k));
            ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl))))
                    << (16 * k);
        }
        const std::size_t k = bits_in(ends);
        if (k < free) {
            input.out_lines += k;
            free -= k;
            continue;
        }
        for (std::size_t j = 1; j < free; ++j)
            ends &= ends - 1;
        input.out_lines += free;
        return text + __builtin_ctzll(ends) + 1;
    }
#endif
    for (; free && text < end; --free) {
        const char *e = find_byte(text, end, '\n');
        if (!e)
            return end;
        ++input.out_lines;
        text = e + 1;
    }
    return text;
}

} // namespace

void warnings_output(const char *text, std::size_t n)
{
    if (!options.warnings)
        return;
    const char *end = text + n;
    while (text < end) {
        // the lines before the next one looked at are counted, and kept
        // only when they are (a look's line is set before the output
        // reaches it)
        if (input.out_line.empty()) {
            const std::size_t next = input.looks_at < input.looks.size() ? input.looks[input.looks_at].line : SIZE_MAX;
            if (next > input.out_lines + 1) {
                text = past_lines(text, end, next - input.out_lines - 1);
                continue;
            }
        }
        const char *nl = find_byte(text, end, '\n');
        // the line being written: kept only when it is looked at
        bool looked = look_for(input.out_lines + 1) != nullptr;
        if (!nl) {
            if (looked)
                input.out_line.append(text, static_cast<std::size_t>(end - text));
            return;
        }
        ++input.out_lines;
        if (looked) {
            string_view line(text, static_cast<std::size_t>(nl - text));
            if (input.out_line.empty()) {
                output_line_done(line);
            } else {
                input.out_line.append(line);
                output_line_done(input.out_line);
                input.out_line.clear();
            }
        }
        text = nl + 1;
    }
}

void warnings_end()
{
    if (!options.warnings)
        return;
    if (!input.out_line.empty()) {
        ++input.out_lines;
        output_line_done(input.out_line);
    }
    reserved_notes_counted();
    std::stable_sort(input.warnings.begin(), input.warnings.end(), [](const warning &a, const warning &b) {
        return a.line != b.line ? a.line < b.line : a.what < b.what;
    });
    const warning *last = nullptr;
    for (const warning &w : input.warnings) {
        if (!last || last->line != w.line || last->what != w.what)
            tell_warning(options.to, input.name.c_str(), w.line, w.text);
        last = &w;
    }
    std::fflush(options.to);
    input.warnings.clear();
}
