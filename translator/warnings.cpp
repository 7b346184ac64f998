#include "warnings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input.h"
#include "words.h"

namespace {

using std::string;
using std::string_view;

void warn(std::size_t line, warning_kind what, string text)
{
    input.warnings.push_back({line, what, std::move(text)});
}

template <class List> string joined(const List &names, const char *suffix = "")
{
    string r;
    for (const auto &n : names)
        r += (r.empty() ? "" : ", ") + string(n) + suffix;
    return r;
}

// The source line that an output line stands for: a line that a ! made
// stands in the line of its statement.
std::size_t source_line_of(std::size_t out_line)
{
    auto &sep = input.separated;
    if (!sep.empty() && sep.front().first == out_line) {
        std::size_t line = sep.front().second;
        sep.pop_front();
        ++input.out_separated;
        return line;
    }
    return out_line - input.out_separated;
}

// One output line: what kov left as 8080 or Z80.LIB, and instruction names
// it left as values (where it cannot tell them from a statement's own).  A
// line of kov's output is one statement: no ! separates two.
void check_output_line(string_view line, std::size_t at)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '*')
        return;
    statement st;
    std::size_t i = statement_head(line, 0, st);
    std::vector<string> values;
    auto &named = input.value_lines;
    while (!named.empty() && named.front() < at)
        named.pop_front();
    if (named.empty() || named.front() != at)
        i = line.size();
    while (i < line.size() && !(class_of(line[i]) & stop)) {
        unsigned char k = class_of(line[i]);
        if (k & quote) {
            i = past_quote(line, i);
            continue;
        }
        if (!(k & name_char)) {
            ++i;
            continue;
        }
        std::size_t w = i;
        while (i < line.size() && is_name_char(line[i]))
            ++i;
        // an instruction name has two to four letters
        if (!(k & name_begin) || i - w < 2 || i - w > 4)
            continue;
        const word_info *name = word_lookup(line.substr(w, i - w));
        if (name && name->is(i8080))
            values.push_back(string(line.substr(w, i - w)) + " (write " + hex_number(name->value) + ")");
    }
    string_view op = st.op.of(line);
    if (word_is(op, foreign)) {
        if (!options.any_case && upper(op) != op) {
            if (!input.told_lower_case)
                warn(at, warning_kind::lower_case, "lower-case mnemonics such as " + string(op) +
                                                   " are left as they are; -i translates them");
            input.told_lower_case = true;
        } else {
            warn(at, warning_kind::untranslated, string(op) + " left untranslated: kov takes no statement of this form");
        }
    }
    if (!values.empty())
        warn(at, warning_kind::value, "8080 instruction name used as a value, which no Z80 assembler knows: " + joined(values));
}

void output_line_done(string_view line)
{
    check_output_line(line, source_line_of(++input.out_lines));
}

} // namespace

void warn_source_line(string_view line, const line_fields &f, const std::vector<field> &symbols, bool values)
{
    std::size_t at = input.source_lines;
    if (values)
        input.value_lines.push_back(at);
    if (!f.statements.empty()) {
        const statement &st = f.statements.front();
        string_view label = st.label.of(line);
        if (st.label.len && st.label.at == 0 && !st.colon && word_is(label, i8080))
            warn(at, warning_kind::first_column, string(label) + " in the first column is taken as a label; "
                                                   "put a blank before a statement");
    }
    if (symbols.empty())
        return;
    std::vector<string_view> names;
    for (const field &s : symbols)
        names.push_back(s.of(line));
    bool one = names.size() == 1;
    string text = joined(names) + (one ? " is a Z80 reserved word used as a symbol"
                                       : " are Z80 reserved words used as symbols");
    warn(at, warning_kind::reserved_word,
         text + (options.rename ? ", renamed " + joined(names, "_") : one ? "; -r renames it" : "; -r renames them"));
}

void note_alias(string_view name, const string &reg)
{
    const word_info *r = word_lookup(reg);
    warn(input.source_lines, warning_kind::alias, string(name) + " names register " + reg + ": kov writes " + reg +
                                             " for it, and " + std::to_string(r ? r->value : 0) +
                                             " where it stands as a value");
}

void warnings_output(const char *text, std::size_t n)
{
    if (!options.warnings)
        return;
    const char *end = text + n;
    while (text < end) {
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
        if (!nl) {
            input.out_line.append(text, static_cast<std::size_t>(end - text));
            return;
        }
        string_view line(text, static_cast<std::size_t>(nl - text));
        if (input.out_line.empty()) {
            output_line_done(line);
        } else {
            input.out_line.append(line);
            output_line_done(input.out_line);
            input.out_line.clear();
        }
        text = nl + 1;
    }
}

void warnings_end()
{
    if (!options.warnings)
        return;
    if (!input.out_line.empty())
        output_line_done(input.out_line);
    std::stable_sort(input.warnings.begin(), input.warnings.end(), [](const warning &a, const warning &b) {
        return a.line != b.line ? a.line < b.line : a.what < b.what;
    });
    const warning *last = nullptr;
    for (const warning &w : input.warnings) {
        if (!last || last->line != w.line || last->what != w.what)
            std::fprintf(options.to, "%s:%zu: warning: %s\n", input.name.c_str(), w.line, w.text.c_str());
        last = &w;
    }
    std::fflush(options.to);
    input.warnings.clear();
}
