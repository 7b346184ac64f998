#include "dialect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "expression.h"
#include "input.h"
#include "memo.h"
#include "layout.h"
#include "statements.h"
#include "symbols.h"
#include "warnings.h"
#include "words.h"

using std::string;
using std::string_view;

line_changes changes;

void line_changes::begin(std::size_t statements)
{
    edits.clear();
    made.clear();
    symbols.clear();
    shape.assign(statements, written::as_is);
}

void line_changes::change(std::size_t at, std::size_t len, string text)
{
    edits.push_back({at, len, made.emplace_back(std::move(text))});
}

bool pair_mnemonic(string_view op)
{
    return same_word(op, "LXI") || same_word(op, "INX") || same_word(op, "DCX") || same_word(op, "DAD") ||
           same_word(op, "PUSH") || same_word(op, "POP");
}

// ---- register aliases: NAME EQU r ----

// Whether a statement defines a register alias: a name as its label (a
// colon or not), EQU, and a register or an alias as its whole operand
// field.  Gives the name and the register it stands for.
bool alias_definition(string_view line, const line_fields &f, const statement &st, string &reg)
{
    string_view name = st.label.of(line);
    if (name.empty() || !(class_of(name[0]) & name_begin) || !same_word(st.op.of(line), "EQU") ||
        st.last != st.first + 1)
        return false;
    if (!std::all_of(name.begin(), name.end(), is_name_char))
        return false;
    const operand_name &r = f.names[st.first];
    std::size_t from = skip_blanks(line, st.op.at + st.op.len);
    std::size_t to = st.code_end;
    while (to > from && is_blank(line[to - 1]))
        --to;
    if (from != r.at || to != r.at + r.len)
        return false;
    if (word_is(r.of(line), reg8080)) {
        reg = upper(r.of(line));
        return true;
    }
    const string *known = alias_of(r.of(line));
    if (!known)
        return false;
    reg = *known;
    return true;
}

// An alias: its uses from here on are the register (the first pass has
// taken them all, so that a use before the definition is one too).
void take_alias(string_view name, const string &reg)
{
    input.aliases[upper(name)] = reg;
    memo_stale();  // a line found quiet may use it
    for (unsigned char c : {'\n', ';', '\'', '"'})
        input.alias_stop[c] = true;
    input.alias_stop[static_cast<unsigned char>(upper(name[0]))] = true;
    input.alias_stop[static_cast<unsigned char>(upper(name[0]) - 'A' + 'a')] = true;
}


namespace {

// the changes to the line, by their short names
std::vector<edit> &edits = changes.edits;
std::vector<std::pair<field, string>> &symbols = changes.symbols;
std::vector<written> &shape = changes.shape;
string reg;  // the register of an alias being defined
void change(std::size_t at, std::size_t len, string text) { changes.change(at, len, std::move(text)); }

// kov's own words in a statement whose opcode is `op`, in the case asked for.
string own_case(string text, string_view op) { return own_lower(op) ? lower(text) : text; }

// ---- the statements of a line, one by one ----

// A listing directive (TITLE, PAGE, EJECT, SPACE), or an option line of
// the macro assembler ($-PRINT, $+MACRO): what a Z80 assembler may stop at,
// written as a comment.
bool listing_statement(string_view line, const statement &st, const word_info *op)
{
    if (op && op->is(listing) && !st.label.len)
        return true;
    std::size_t i = skip_blanks(line, st.begin);
    return i + 2 < line.size() && line[i] == '$' && (line[i + 1] == '-' || line[i + 1] == '+' || line[i + 1] == '*') &&
           (class_of(line[i + 2]) & name_begin);
}

// The operand field of a statement, its blanks apart.
std::pair<std::size_t, std::size_t> operand_field(string_view line, const statement &st)
{
    std::size_t from = skip_blanks(line, st.op.at + st.op.len), to = st.code_end;
    while (to > from && is_blank(line[to - 1]))
        --to;
    return {from, std::max(from, to)};
}

// Under -w, an expression with NUL for a target that has none: left as
// written, and told.
void warn_no_nul(string_view expr)
{
    if (options.warnings)
        warn_here(warning_kind::operand_form,
                  string(expr) + ": " + string(target().name) + " has no NUL: left as written");
}

// Under -w, an expression nested deeper than kov reads: left as written,
// unchecked, and told.
void warn_too_deep(const expression &e)
{
    if (options.warnings && e.too_deep)
        warn_here(warning_kind::operand_form, "an expression nested more than " + std::to_string(expression_depth) +
                                                  " deep is left as written, unchecked: see how " +
                                                  string(target().name) + " reads it");
}

// For a target with c_expressions: the expression line[from..to) written
// whole in its form, the names in it as the stage writes them; one it
// cannot take (NUL) is left and told.
void c_form_expression(string_view line, std::size_t from, std::size_t to, const expression &e, bool relative,
                       bool truth)
{
    if (input.bodies && line.substr(from, to - from).find('&') != string_view::npos)
        return;  // (a parameter pasted in: \P as the body writes it)
    auto name = [&](std::size_t a, std::size_t b) {
        for (const edit &x : edits)
            if (x.at == from + a && x.len == b - a && x.len)
                return string(x.text);
        return string(line.substr(from + a, b - a));
    };
    string out;
    if (!c_expression(line.substr(from, to - from), e, relative, truth, name, out)) {
        warn_no_nul(line.substr(from, to - from));
        return;
    }
    edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const edit &x) { return x.at >= from && x.at < to; }),
                edits.end());
    change(from, to - from, std::move(out));
}

// The changes that make every Z80 assembler read the expression
// line[from..to) as MAC does (expression.h), and the target's (target.h);
// a quoted text standing alone keeps its bytes when it is a DB item.
void portable_expression(string_view line, std::size_t from, std::size_t to, const expression &e, bool text_item,
                         bool truth = false, bool relative = false)
{
    if (target().c_expressions) {
        string items;
        string_view text = line.substr(from, to - from);
        if (!(text_item && e.nodes[static_cast<std::size_t>(e.root)].kind == expr_node::text))
            c_form_expression(line, from, to, e, relative, truth);
        else if (!(input.bodies && text.find('&') != string_view::npos) && text_as_items(text, items))
            change(from, to - from, std::move(items));  // (in a body, '&P' is the parameter's \P)
        return;
    }
    std::vector<expr_edit> found;
    string_view number;  // the first with a $ inside
    portable_edits(line.substr(from, to - from), e, text_item, truth, options.rename, found, number);
    for (expr_edit &x : found)
        change(from + x.at, x.len, std::move(x.text));
    if (!number.empty() && options.warnings && !options.rename && !input.told_dollar_numbers) {
        input.told_dollar_numbers = true;
        warn_here(warning_kind::dollar_names, "numbers with $ inside, such as " + string(number) +
                                                  ": the CP/M assemblers ignore the $, Z80 assemblers reject it; "
                                                  "-r drops it");
    }
}

// Whether an operand field may need portable_operands: it has quoted
// text, an operator word (HIGH, SHL ...) or a number with a $ inside.
// Most have none, and cost this one look; for a target that the quick
// looks do not serve, every field may.
bool may_need_writing(string_view line, std::size_t from, std::size_t to)
{
    if (!target().quick_lines)
        return true;
    for (std::size_t i = from; i < to;) {
        unsigned char k = class_of(line[i]);
        if (k & quote) {
            std::size_t q = past_quote(line, i);
            if (short_quote(line, i, q))
                return true;
            i = q;
            continue;
        }
        if (!(k & name_char)) {
            ++i;
            continue;
        }
        std::size_t w = i;
        bool dollar = false;
        while (i < to && is_name_char(line[i]))
            dollar |= line[i++] == '$';
        if (k & name_begin ? word_is(line.substr(w, i - w), operator_word) : dollar && line[w] != '$')
            return true;
    }
    return false;
}

expression scratch;  // the expression parsed last, its room kept for the next

// Whether a DB item line[from..to) is to be written (item) AND 0FFH, MAC's
// low byte, for a target that takes no value beyond a byte there: unless
// it is quoted text or its value is known to be 0 to 0FFH.
bool byte_item(string_view line, std::size_t from, std::size_t to, const expression &e)
{
    if (!target().byte_items)
        return false;
    const expr_node &root = e.nodes[static_cast<std::size_t>(e.root)];
    unsigned v;
    return root.kind != expr_node::text && !(expression_value(line.substr(from, to - from), e, v) && v <= 0xFF);
}

// Each operand of a statement whose operands are values (its commas
// outside quotes and parentheses part them), parsed and written so that
// every Z80 assembler reads it as MAC does; an operand kov cannot parse
// (a macro's pasted words ...) is left as it is.
void portable_operands(string_view line, const statement &st, bool data, bool relative)
{
    auto [from, to] = operand_field(line, st);
    if (!may_need_writing(line, from, to))
        return;
    expression &e = scratch;
    std::size_t begin = from;
    int depth = 0;
    // DB items: where each begins and ends, whether it is an empty text
    std::vector<std::pair<std::size_t, std::size_t>> items;
    std::vector<bool> empty;
    for (std::size_t i = from; i <= to; ++i) {
        if (i < to && (class_of(line[i]) & quote)) {
            i = past_quote(line, i) - 1;
            continue;
        }
        if (i < to && line[i] != ',') {
            depth += line[i] == '(' ? 1 : line[i] == ')' ? -1 : 0;
            continue;
        }
        if (i < to && depth > 0)
            continue;
        std::size_t a = skip_blanks(line, begin), b = i;
        while (b > a && is_blank(line[b - 1]))
            --b;
        begin = i + 1;
        items.emplace_back(a, b);
        empty.push_back(b == a + 2 && (class_of(line[a]) & quote) && line[a + 1] == line[a]);
        const bool item = a < b && !empty.back();
        if (item && !parse_expression(line.substr(a, b - a), e))
            warn_too_deep(e);
        else if (item) {
            // the low byte's parentheses outside what the expression gets
            const bool byte = data && byte_item(line, a, b, e);
            if (byte)
                change(a, 0, "(");
            portable_expression(line, a, b, e, data, false, relative);
            if (byte)
                change(b, 0, own_case(") AND 0FFH", st.op.of(line)));
        }
    }
    // an empty text in DB gives no byte in MAC, one in the M80 dialect: the
    // item goes with its comma (a DB of nothing else stays)
    if (!data || std::count(empty.begin(), empty.end(), true) == static_cast<long>(empty.size()))
        return;
    std::size_t kept = items.size() - 1;
    while (empty[kept])
        --kept;
    for (std::size_t n = 0; n < kept; ++n)
        if (empty[n])
            change(items[n].first, items[n + 1].first - items[n].first, "");
    if (kept + 1 < items.size())
        change(items[kept].second, items.back().second - items[kept].second, "");
}

// IF NUL X and IF NOT NUL X, for a target with dotted_macros: .ifb X and
// .ifnb X (X blank: what NUL tests); whether the IF is one of them.
bool blank_test(string_view line, const statement &st, const expression &e)
{
    const expr_node &root = e.nodes[static_cast<std::size_t>(e.root)];
    const bool negated = root.kind == expr_node::unary && root.op == expr_op::not_;
    const expr_node &nul = negated ? e.nodes[static_cast<std::size_t>(root.a)] : root;
    if (nul.kind != expr_node::nul)
        return false;
    auto [from, to] = operand_field(line, st);
    // the operand of NUL: past the word NUL
    std::size_t at = from + nul.at;
    while (at < to && is_name_char(line[at]))
        ++at;
    at = skip_blanks(line, at);
    change(st.op.at, at - st.op.at, own_case(negated ? ".ifnb\t" : ".ifb\t", st.op.of(line)));
    return true;
}

// IF as the CP/M assemblers read it, its value's bit 0 alone: IF (expr) AND 1,
// unless its value has every bit as its bit 0: known to be 0, 1 or 0FFFFH,
// or always 0 or 0FFFFH (a relation, NUL, or NOT, AND, OR, XOR of such).
// An IF that holds NUL is written as it is: NUL takes the rest of the line.
void condition(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    string_view expr = line.substr(from, to - from);
    if (expr.empty())
        return;
    expression &e = scratch;
    bool parsed = parse_expression(expr, e);
    if (!parsed)
        warn_too_deep(e);
    if (e.has_nul && target().dotted_macros && blank_test(line, st, e))
        return;
    if (e.has_nul) {
        if (target().c_expressions)
            warn_no_nul(expr);
        return;
    }
    if (parsed)
        portable_expression(line, from, to, e, false, true);
    unsigned v;
    if (parsed && (always_truth(e) || (expression_value(expr, e, v) && (v == 0 || v == 1 || v == 0xFFFF))))
        return;
    change(from, 0, string(target().bit0_open));
    change(to, 0, own_case(string(target().bit0_close), st.op.of(line)));
}

// MACLIB NAME reads NAME.LIB, which a Z80 assembler reads as INCLUDE
// NAME.LIB (the library translated too); MACLIB Z80 is the library of the
// Z80's instructions, which kov translates itself: a comment (the rule
// table's).
void library(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    string_view name = line.substr(from, to - from);
    if (name.empty() || same_word(name, "Z80") || !std::all_of(name.begin(), name.end(), is_name_char))
        return;
    string_view op = st.op.of(line);
    bool lower_name = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!target().include_open.empty()) {
        change(st.op.at, to - st.op.at,
               string(target().include_open) + string(name) + (lower_name ? ".lib" : ".LIB") +
                   string(target().include_close));
    } else {
        change(st.op.at, st.op.len, own_lower(op) ? "include" : "INCLUDE");
        change(to, 0, lower_name ? ".lib" : ".LIB");
    }
    if (options.warnings)
        warn_here(warning_kind::library, "MACLIB " + string(name) + " reads " + upper(name) + ".LIB: written " +
                                             (target().include_open.empty() ? "INCLUDE " : string(target().include_open)) +
                                             string(name) + (lower_name ? ".lib" : ".LIB") +
                                             string(target().include_close) +
                                             "; translate that library with kov as well");
}

// The target of a relative jump of Z80.LIB: the macro computes the offset
// in its second byte, where $ stands one byte after the statement, so each
// $ that is a term of the target is written ($+1).
bool relative_target(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    bool any = false;
    for (std::size_t i = from; i < to; ++i) {
        if (class_of(line[i]) & quote) {
            i = past_quote(line, i) - 1;
            continue;
        }
        if (line[i] == '$' && (i == from || !is_name_char(line[i - 1])) && (i + 1 == to || !is_name_char(line[i + 1]))) {
            edits.push_back({i, 1, "($+1)"});
            any = true;
        }
    }
    if (any && options.warnings)
        warn_here(warning_kind::relative,
                  "$ in the target of " + upper(st.op.of(line)) +
                      " is where Z80.LIB computes the offset, one byte after the statement: written " +
                      (target().relative_unparenthesized ? "$+1" : "($+1)") +
                      ", so that it jumps where the original does, one byte later than it reads");
    return any;
}

// Whether a name in a macro body is one of its parameters (or LOCAL names).
// The body (innermost first) that has a name among its parameters and
// LOCAL names, and its place there; false for none.
bool find_parameter(string_view name, std::size_t &body, std::size_t &at)
{
    if (input.parameters.empty())
        return false;
    auto p = input.body_names.find(upper(name));
    if (p == input.body_names.end())
        return false;
    std::tie(body, at) = p->second.places.back();
    return true;
}

// The names of the innermost body from `from` on, added to the places: a
// name's first place in a body, the one a look finds.
void place_parameters(std::size_t from)
{
    const std::size_t body = input.parameters.size() - 1;
    const auto &names = input.parameters[body];
    for (std::size_t k = from; k < names.size(); ++k) {
        auto &places = input.body_names[names[k]].places;
        if (places.empty() || places.back().first != body)
            places.emplace_back(body, k);
    }
}

// The innermost body's names taken out of the places (each one's place
// there is the last of the name).
void unplace_parameters()
{
    const std::size_t body = input.parameters.size() - 1;
    const auto &names = input.parameters[body];
    for (std::size_t k = 0; k < names.size(); ++k) {
        auto p = input.body_names.find(names[k]);
        if (p == input.body_names.end() || p->second.places.back() != std::make_pair(body, k))
            continue;  // (a name given twice: its first place)
        p->second.places.pop_back();
        if (p->second.places.empty())
            input.body_names.erase(p);
    }
}

bool is_parameter(string_view name)
{
    std::size_t body, at;
    return find_parameter(name, body, at);
}

// Whether a directive begins a body: MACRO, REPT, IRP, IRPC.
bool opens_body(string_view op)
{
    return same_word(op, "MACRO") || same_word(op, "REPT") || same_word(op, "IRP") || same_word(op, "IRPC");
}

// How a MACRO's parameter is used in its body: a bit each.
constexpr unsigned char pasted_use = 1, whole_use = 2;

// The argument of a call that holds the character at `at`: its number,
// counted by the commas before it outside quotes and <...>.
std::size_t argument_number(string_view line, const statement &st, std::size_t at)
{
    std::size_t n = 0;
    int depth = 0;
    for (std::size_t i = operand_field(line, st).first; i < at; ++i) {
        char c = line[i];
        if (class_of(c) & quote)
            i = past_quote(line, i) - 1;
        else if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0)
            ++n;
    }
    return n;
}

// Whether the name w of a call of the program's macro `op` is an argument
// that its body only pastes (J&CC): no symbol of the program, neither
// renamed nor told.
bool pasted_argument(string_view line, const statement &st, string_view op, const field &w)
{
    if (input.pasted_only.empty())
        return false;
    auto m = input.pasted_only.find(upper(op));
    if (m == input.pasted_only.end())
        return false;
    std::size_t n = argument_number(line, st, w.at);
    return n < m->second.size() && m->second[n];
}

// A name joined to another by & (J&CC): what only the expansion makes.
bool pasted(string_view line, const field &w)
{
    return (w.at > 0 && line[w.at - 1] == '&') || (w.at + w.len < line.size() && line[w.at + w.len] == '&');
}

// The arguments of a call in <...> that read as a statement (<JMP X>):
// where each opens and closes.
std::vector<std::pair<std::size_t, std::size_t>> statement_spans(string_view line, const statement &st)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    auto [from, to] = operand_field(line, st);
    for (std::size_t i = from; i < to; ++i) {
        if (class_of(line[i]) & quote) {
            i = past_quote(line, i) - 1;
            continue;
        }
        if (line[i] != '<')
            continue;
        std::size_t w = skip_blanks(line, i + 1), e = w, close = line.find('>', i);
        while (e < to && is_name_char(line[e]))
            ++e;
        const word_info *row = word_lookup(line.substr(w, e - w));
        if (row && row->is(i8080 | foreign | z80lib) && close != string_view::npos && close < to) {
            spans.emplace_back(i, close);
            i = close;
        }
    }
    return spans;
}

// A pasted name whose first piece may make an 8080 mnemonic that needs a
// new name (J&CC may be JZ): told under -w.
void warn_pasted(string_view line, const field &w)
{
    if (w.at > 0 && line[w.at - 1] == '&')
        return;
    std::size_t end = w.at;
    while (end < line.size() && (is_name_char(line[end]) || line[end] == '&'))
        ++end;
    string piece = upper(w.of(line));
    bool may = false;
    for_each_word([&](const word_info &row) {
        may |= row.is(i8080) && row.is(foreign) && row.name.size() > piece.size() && row.name.substr(0, piece.size()) == piece;
    });
    if (may)
        warn_here(warning_kind::expansion, string(line.substr(w.at, end - w.at)) +
                                            " pastes a name that may be an 8080 mnemonic; kov cannot translate what "
                                            "only the macro's expansion makes");
}

// The macro bodies: MACRO, REPT, IRP and IRPC begin one (with the names of
// its parameters: all the operands of MACRO, the first of IRP and IRPC),
// LOCAL names more, ENDM ends it.
// The parameters or LOCAL names of a body (the first `count` names of the
// statement) that are spelled like reserved words or registers (C, M),
// which Z80 assemblers reject there: told under -w, under -r renamed here
// and in the body.
void reserved_parameters(string_view line, const line_fields &f, const statement &st, std::size_t count,
                         const char *what)
{
    if ((!options.warnings && !options.rename) || target().dotted_macros)
        return;  // (GNU as reads \P: any name serves)
    std::vector<string> told, to;
    std::size_t n = 0;
    for (const operand_name *w = f.begin(st); w != f.end(st) && n < count; ++w, ++n) {
        string_view name = w->of(line);
        const word_info *row = word_lookup(name);
        if (!reserved_symbol(name) && !(row && row->is(reg8080) && !same_word(name, "PSW")))
            continue;
        // the first suffix that names no symbol and no parameter of the body
        string key = upper(name), suffix = "_";
        auto in_body = [](const string &n) {
            auto p = input.body_names.find(n);
            return p != input.body_names.end() && p->second.places.back().first + 1 == input.parameters.size();
        };
        for (unsigned k = 1; is_symbol(key + suffix) || in_body(key + suffix); ++k)
            suffix = "_" + std::to_string(k);
        told.emplace_back(name);
        to.push_back(string(name) + suffix);
        if (options.rename) {
            change(w->at + w->len, 0, suffix);
            input.body_names[key].renames.push_back(input.parameter_renames.size());
            input.parameter_renames.push_back({input.parameters.size(), std::move(key), std::move(suffix)});
        }
    }
    if (told.empty() || !options.warnings)
        return;
    bool one = told.size() == 1;
    warn_here(warning_kind::parameter,
              joined(told) + (one ? " is a " : " are ") + what + (one ? "" : "s") +
                  " spelled like a Z80 register or reserved word, which pasmo rejects there" +
                  (options.rename ? ": renamed " + joined(to) + " in the body" : one ? "; -r renames it" : "; -r renames them"));
}

// How a MACRO body that ends used each of its parameters, from the last
// uses of each name: only its first place counts for a name given twice.
void body_uses(kov_input::macro_body &m)
{
    const auto &names = input.parameters[m.depth - 1];
    for (std::size_t i = 0; i < m.uses.size(); ++i) {
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
            names.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        const auto &u = input.body_names.find(names[i])->second;
        m.uses[i] = (u.whole > m.opened ? whole_use : 0) | (u.pasted > m.opened ? pasted_use : 0);
    }
}

void follow_bodies(string_view line, const line_fields &f, const statement &st, string_view op)
{
    auto names_of = [&](std::size_t count) {
        std::vector<string> names;
        for (const operand_name *w = f.begin(st); w != f.end(st) && names.size() < count; ++w)
            names.push_back(upper(w->of(line)));
        return names;
    };
    if (opens_body(op)) {
        const std::size_t count = same_word(op, "MACRO") ? ~std::size_t(0) : same_word(op, "REPT") ? 0 : 1;
        input.parameters.push_back(names_of(count));
        place_parameters(0);
        input.body_kinds.emplace_back(same_word(op, "MACRO") ? 'M' : same_word(op, "REPT") ? 'R' : 'I',
                                      input.parameters.back().size());
        ++input.bodies;
        reserved_parameters(line, f, st, count, "macro parameter");
        if (same_word(op, "MACRO") && st.label.len && (options.warnings || options.rename))
            input.macro_bodies.push_back({input.parameters.size(), upper(st.label.of(line)),
                                          std::vector<unsigned char>(input.parameters.back().size()),
                                          input.name_uses});
    } else if (same_word(op, "LOCAL") && input.bodies) {
        const std::size_t from = input.parameters.back().size();
        for (string &n : names_of(~std::size_t(0)))
            input.parameters.back().push_back(std::move(n));
        place_parameters(from);
        reserved_parameters(line, f, st, ~std::size_t(0), "LOCAL name");
    } else if (same_word(op, "ENDM") && input.bodies) {
        while (!input.parameter_renames.empty() && input.parameter_renames.back().depth == input.parameters.size()) {
            input.body_names[input.parameter_renames.back().key].renames.pop_back();
            input.parameter_renames.pop_back();
        }
        auto &macros = input.macro_bodies;
        if (!macros.empty() && macros.back().depth == input.parameters.size()) {
            body_uses(macros.back());
            std::vector<bool> only(macros.back().uses.size());
            for (std::size_t i = 0; i < only.size(); ++i)
                only[i] = macros.back().uses[i] == pasted_use;
            if (std::find(only.begin(), only.end(), true) != only.end())
                input.pasted_only[macros.back().name] = std::move(only);
            else
                input.pasted_only.erase(macros.back().name);
            macros.pop_back();
        }
        unplace_parameters();
        input.parameters.pop_back();
        input.closed_kind = input.body_kinds.back().first;
        input.body_kinds.pop_back();
        --input.bodies;
    }
}

// What -r writes for a name of the line, and a reserved symbol noted for
// the warnings.
void rename_name(string_view line, const field &w, bool symbol)
{
    string_view name = w.of(line);
    if (symbol) {
        bool reserved_name = reserved_symbol(name);
        if (reserved_name && (options.warnings || options.rename))
            symbols.emplace_back(w, renamed(name));
        string past = reserved_name && options.warnings ? renamed_past_clash(name) : string();
        if (!past.empty() && first_told(name))
            warn_here(warning_kind::clash, symbol_key(name) + "_ is a symbol of the program too: " + string(name) +
                                               " is renamed " + past);
        if (options.warnings && !options.rename && !input.told_dollar_names && name.find('$') != string_view::npos) {
            input.told_dollar_names = true;
            warn_here(warning_kind::dollar_names,
                      "names with $ inside, such as " + string(name) +
                          ": the CP/M assemblers ignore the $, Z80 assemblers read such names otherwise; -r drops it");
        }
    }
    const bool one_case = target().symbols_in_one_case;
    if (!options.rename && !one_case)
        return;
    string r = options.rename ? renamed(name) : string();
    if (one_case) {
        r = one_case_symbol(r.empty() ? name : string_view(r));
        if (r == name)
            r.clear();
    }
    if (!r.empty())
        change(w.at, w.len, std::move(r));
}

// A statement left as written: under -r its symbols still get their new
// names (and under -w are told), so that the program's names stay one;
// not those in the spans given, which are written anew.
void rename_symbols(string_view line, const line_fields &f, const statement &st,
                    const std::vector<std::pair<std::size_t, std::size_t>> &spans = {})
{
    if (!options.warnings && !options.rename && !target().symbols_in_one_case)
        return;
    if (st.label.len)
        rename_name(line, st.label, is_symbol(st.label.of(line)));
    for (const operand_name *w = f.begin(st); w != f.end(st); ++w) {
        bool inside = std::any_of(spans.begin(), spans.end(), [&](const auto &s) {
            return w->at > s.first && w->at < s.second;
        });
        if (!inside && is_symbol(w->of(line)) && !pasted_argument(line, st, st.op.of(line), *w))
            rename_name(line, *w, true);
    }
}

// A macro argument <...> (from open to close) that reads as a statement,
// translated on its own by the scanner, its symbols renamed under -r.  An
// argument with a register, an instruction name or an alias where a value
// stands, or in a form no 8080 assembler takes, is left as written and told:
// kov reads no value in a macro argument.
void translate_argument(string_view line, std::size_t open, std::size_t close)
{
    string text = "\t" + string(line.substr(open + 1, close - open - 1));
    line_fields g;
    split_line(text, g);
    const statement &st = g.statements.front();
    const word_info *op = word_lookup(st.op.of(text));
    bool safe = op && g.statements.size() == 1 && !(op->is(i8080) && st.operands > op->operands());
    std::vector<std::pair<const operand_name *, string>> renames;
    for (const operand_name *w = g.begin(st); safe && w != g.end(st); ++w) {
        string_view name = w->of(text);
        string to = options.rename ? renamed(name) : string();
        if (!to.empty())
            renames.emplace_back(w, to);
        if (is_symbol(name)) {
            const word_info *row = word_lookup(name);
            if (row && row->z80_reserved() && (options.warnings || options.rename))
                symbols.emplace_back(field{open + w->at, w->len}, renamed(name));
            continue;
        }
        const word_info *row = word_lookup(name);
        safe = !alias_of(name) && !(row && row->is(reg8080 | i8080) && op->has_values() &&
                                    !op->names_register(w->operand));
    }
    if (!safe) {
        if (options.warnings)
            warn_here(warning_kind::expansion, string(line.substr(open, close + 1 - open)) +
                                                   " is a statement in a macro argument that kov cannot translate "
                                                   "(a value in it): left as written, translate it by hand");
        return;
    }
    for (auto r = renames.rbegin(); r != renames.rend(); ++r)
        text.replace(r->first->at, r->first->len, r->second);
    string out = input.translate(text + "\n");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || is_blank(out.back())))
        out.pop_back();
    std::size_t first = out.find_first_not_of(" \t");
    out.erase(0, first == string::npos ? out.size() : first);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (class_of(out[i]) & quote)
            i = past_quote(out, i) - 1;
        else if (out[i] == '\t')
            out[i] = ' ';
    }
    change(open + 1, close - open - 1, std::move(out));
}

// The register pair of LXI, INX, DCX, DAD, PUSH and POP as MAC reads it:
// the number of a register, which must be even: B, D, H, and 6, which M
// and SP are, and PSW in PUSH and POP.  M is written as the pair it is
// there (SP, or PSW in PUSH and POP); a register with an odd number (C, E,
// L, A), which MAC flags, is left as written and told.  Whether the
// statement is to be left as written.
bool register_pair(string_view line, const line_fields &f, const statement &st, std::size_t k)
{
    string_view op = st.op.of(line);
    if (!pair_mnemonic(op) || f.begin(st) == f.end(st) || f.begin(st)->operand != 0)
        return false;
    const operand_name &w = *f.begin(st);
    auto [from, to] = operand_field(line, st);
    std::size_t comma = line.substr(from, to - from).find(',');
    std::size_t end = comma == string_view::npos ? to : from + comma;
    while (end > from && is_blank(line[end - 1]))
        --end;
    if (w.at != from || w.at + w.len != end)
        return false;
    const bool stack = same_word(op, "PUSH") || same_word(op, "POP");
    const word_info *r = word_lookup(w.of(line));
    if (!r || !r->is(reg8080))
        return false;
    string name = upper(w.of(line));
    // PUSH A and POP A are PUSH PSW and POP PSW in the CP/M assemblers
    const bool odd = r->value % 2 == 1 && !(stack && name == "A");
    if ((name != "M" && !odd) || is_symbol(name) || alias_of(name) || (input.bodies && is_parameter(name)))
        return false;
    if (name == "M") {
        string pair = stack ? "PSW" : "SP";
        if (options.warnings)
            warn_here(warning_kind::register_value, "M as a register pair is " + pair + " in " + upper(op) +
                                                        ", as MAC reads it (6): written " + pair);
        change(w.at, w.len, own_case(pair, op));
        return false;
    }
    changes.shape[k] = written::verbatim;
    if (options.warnings)
        warn_here(warning_kind::operand_form, name + " is no register pair (" + upper(op) + " takes B, D, H or " +
                                                  (stack ? "PSW or A" : "SP") + "), which MAC flags: left as written");
    return true;
}

// The fields where every Z80 assembler looks for them:
//   - a name that EQU, SET or MACRO defines from the first column, without
//     a colon (the M80 dialect takes no colon there, GNU as reads an
//     indented one as an instruction);
//   - a label alone on its line with a colon (the M80 dialect needs it);
//   - a statement in the first column (an 8080 mnemonic, END START, a
//     first-column if) after a tab;
//   - a quote right after the opcode (DB'text') after a tab, so that the
//     statement is read as with a blank there.
void fields_in_place(string_view line, const statement &st, const word_info *row, std::size_t k)
{
    string_view op = st.op.of(line);
    const std::size_t label_end = st.label.at + st.label.len;
    if (st.label.len && (same_word(op, "EQU") || same_word(op, "SET") || same_word(op, "MACRO"))) {
        if (k == 0 && st.label.at > 0)
            edits.push_back({0, st.label.at, ""});
        if (st.colon) {
            std::size_t after = label_end;
            while (after < line.size() && line[after] == ':')
                ++after;
            // (the opcode right after the colon gets its tab below)
            bool apart = after >= line.size() || (class_of(line[after]) & (blank | name_begin));
            edits.push_back({label_end, after - label_end, apart ? "" : "\t"});
        }
    } else if (st.label.len && !st.colon && op.empty() && !st.operands && st.label.at == 0 &&
               (class_of(line[0]) & name_begin) && std::all_of(line.begin(), line.begin() + label_end, is_name_char) &&
               !is_macro(st.label.of(line))) {
        edits.push_back({label_end, 0, ":"});
    } else if (st.label.len && !st.colon && !op.empty() && directive_label(st.label.of(line))) {
        edits.push_back({label_end, 0, ":"});  // LIST DB 0: the target reads LIST as its directive
    }
    if (st.op.at == 0 && st.op.len && row && (row->is(i8080) || (row->is(directive) && !same_word(op, "MACLIB"))))
        edits.push_back({0, 0, "\t"});
    const std::size_t op_end = st.op.at + st.op.len;
    if (row && row->has_values() && op_end < line.size() && (class_of(line[op_end]) & quote))
        edits.push_back({op_end, 0, "\t"});
}

// A PUBLIC or EXTRN statement: the names in it that -r renames change
// the module's interface, told under -w.
void warn_interface(string_view line, const line_fields &f, const statement &st, string_view op)
{
    string names, to;
    unsigned n = 0;
    for (const operand_name *w = f.begin(st); w != f.end(st); ++w) {
        string_view name = w->of(line);
        if (!reserved_symbol(name))
            continue;
        names += (n ? ", " : "") + string(name);
        to += (n++ ? ", " : "") + renamed(name);
    }
    if (!n)
        return;
    warn_here(warning_kind::interface,
              upper(op) + " " + names +
                  (options.rename ? ": renamed " + to + ", which changes the module's interface"
                                  : ": -r renames " + string(n == 1 ? "it" : "them") +
                                        ", which changes the module's interface") +
                  "; rename " + (n == 1 ? "it" : "them") + " so in every module that links with this one");
}

// An ORG, for a target that moves none back: one below an earlier ORG told.
void warn_org_back(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    unsigned v;
    if (!evaluate(line.substr(from, to - from), v))
        return;
    if (input.any_org && v < input.highest_org)
        warn_here(warning_kind::operand_form, string(line.substr(st.op.at, to - st.op.at)) + " is below an earlier ORG (" +
                                                  hex_number(input.highest_org) + "), and " + string(target().name) +
                                                  " moves no ORG back: assemble that part on its own");
    input.highest_org = std::max(input.highest_org, v);
    input.any_org = true;
}

// An ORG of a relocatable module, for a target that takes none there:
// whether it is ORG 0, which changes nothing and goes; another is told.
bool module_origin(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    unsigned v;
    if (evaluate(line.substr(from, to - from), v) && v == 0)
        return true;
    if (options.warnings) {
        string org(line.substr(st.op.at, to - st.op.at));
        warn_here(warning_kind::operand_form, org + " in a relocatable module, which " + string(target().name) +
                                                  " rejects there: what follows goes at the segment's start plus "
                                                  "its value; fill up to there with DS by hand");
    }
    return false;
}

// A macro body's first line, its LOCAL and ENDM lines, for a target that
// writes them as GNU as does; whether the statement is written so.
bool dotted_body_statement(string_view line, const line_fields &f, const statement &st, string_view op, std::size_t k)
{
    auto [from, to] = operand_field(line, st);
    auto dotted = [&](const char *word) { return own_case(word, op); };
    if (same_word(op, "MACRO")) {
        if (!st.label.len || definitions(st.label.of(line)) > 1 || std::any_of(line.begin() + static_cast<std::ptrdiff_t>(from),
                                         line.begin() + static_cast<std::ptrdiff_t>(to),
                                         [](char c) { return c == '<' || c == '%' || c == '\''; }))
            return false;
        // .macro NAME P1,P2: the name and the parameters as the body writes them
        string r = "\t" + dotted(".macro") + "\t" + one_case_symbol(st.label.of(line));
        const std::size_t begin = st.begin, end = from;
        edits.erase(std::remove_if(edits.begin(), edits.end(),
                                   [begin, end](const edit &x) { return x.at >= begin && x.at < end; }),
                    edits.end());
        change(st.label.at, from - st.label.at, r + (from < to ? " " : ""));
        for (const operand_name *w = f.begin(st); w != f.end(st); ++w)
            change(w->at, w->len, one_case_symbol(w->of(line)));
        return true;
    }
    if (same_word(op, "REPT")) {
        change(st.op.at, st.op.len, dotted(".rept"));
        return true;
    }
    if (same_word(op, "IRP") || same_word(op, "IRPC")) {
        // .irp P,a,b: no <...> around the list
        std::size_t open = line.find('<', from), close = line.rfind('>', to);
        if (same_word(op, "IRP") && (open == string_view::npos || close == string_view::npos || close < open))
            return false;
        change(st.op.at, st.op.len, dotted(same_word(op, "IRP") ? ".irp" : ".irpc"));
        if (f.begin(st) != f.end(st))
            change(f.begin(st)->at, f.begin(st)->len, one_case_symbol(f.begin(st)->of(line)));
        if (same_word(op, "IRP"))  // and those around its items (<<R1>,<R2>>)
            for (std::size_t i = open; i <= close; ++i)
                if (line[i] == '<' || line[i] == '>')
                    change(i, 1, "");
        return true;
    }
    if (same_word(op, "ENDM")) {
        change(st.op.at, st.op.len, dotted(input.closed_kind == 'M' ? ".endm" : ".endr"));
        return true;
    }
    if (same_word(op, "EXITM")) {
        change(st.op.at, st.op.len, dotted(".exitm"));
        return true;
    }
    if (same_word(op, "LOCAL")) {
        shape[k] = written::comment;  // its names are written NAME_\@ in the body
        return true;
    }
    return false;
}

// A directive that the target spells otherwise (CSEG .text), and the
// macro bodies as it writes them; one it cannot take told.
void target_spelling(string_view line, const line_fields &f, const statement &st, string_view op, std::size_t k)
{
    string_view d = target_directive(op);
    if (!d.empty())
        change(st.op.at, st.op.len, string(d));
    if (!target().dotted_macros ||
        !(opens_body(op) || same_word(op, "ENDM") || same_word(op, "EXITM") || same_word(op, "LOCAL")))
        return;
    if (!dotted_body_statement(line, f, st, op, k) && options.warnings)
        warn_here(warning_kind::expansion, string(line.substr(st.op.at, operand_field(line, st).second - st.op.at)) +
                                               " is left as the CP/M assemblers write it (a macro defined again, "
                                               "<...>, %, a quote), which " +
                                               string(target().name) + " does not take: write it by hand");
}

// A call of the program's macro, for a target that parts macro arguments
// at blanks (GNU as): an argument of quoted text with a blank in it told.
void warn_blank_argument(string_view line, const statement &st)
{
    auto [from, to] = operand_field(line, st);
    for (std::size_t i = from; i < to; ++i) {
        if (!(class_of(line[i]) & quote))
            continue;
        std::size_t end = past_quote(line, i);
        string_view text = line.substr(i, end - i);
        if (text.find(' ') != string_view::npos || text.find('\t') != string_view::npos) {
            warn_here(warning_kind::expansion, string(text) + ": " + string(target().name) +
                                                   " parts a macro's arguments at blanks, quoted text too: "
                                                   "write the call by hand");
            return;
        }
        i = end - 1;
    }
}

// One operand name of a statement whose opcode is `op` (its row; null for
// none).  Whether the statement needs kov's look at its output for an
// instruction name left as a value.
bool take_name(string_view line, const operand_name &w, const word_info *op, string_view op_word, bool call)
{
    static const char numbers[] = "01234567";
    string_view name = w.of(line);
    const word_info *row = word_lookup(name);
    // most names are none of kov's words, no alias, and need no look
    if (!row && !options.warnings && !options.rename && target().quick_lines &&
        (input.aliases.empty() || !alias_of(name)))
        return false;
    if (input.bodies && (is_parameter(name) || pasted(line, w))) {
        if (options.warnings && pasted(line, w))
            warn_pasted(line, w);
        else if (options.warnings && op && op->is(i8080 | foreign) && op->names_register(w.operand))
            warn_here(warning_kind::expansion, upper(op->name) + " names a register with the macro's parameter " +
                                                   string(name) + ": kov cannot translate what only the expansion makes");
        return false;
    }
    bool register_place = op && op->names_register(w.operand);
    if (register_place && row && row->is(reg8080 | pair_name))
        return false;
    if (is_symbol(name)) {
        rename_name(line, w, true);
        return false;
    }
    if (const string *r = alias_of(name)) {
        const word_info *ri = word_lookup(*r);
        change(w.at, w.len, register_place ? own_case(*r, op_word) : string(numbers + ri->value, 1));
        return false;
    }
    if (!row || !target().symbols_in_one_case)
        rename_name(line, w, false);  // (a word of kov's is no symbol: the table's case serves)
    if (!row || register_place)
        return false;
    if (!call && op && op->has_values()) {
        if (row->is(reg8080)) {
            string number(numbers + row->value, 1);
            if (options.warnings)
                warn_here(warning_kind::register_value,
                          "register name used as a value: " + string(name) + " is " + number + " here");
            change(w.at, w.len, std::move(number));
            return false;
        }
        if (row->is(i8080)) {
            change(w.at, w.len, own_case(hex_number(row->value), op_word));
            return false;
        }
    }
    if (options.warnings && row->z80_reserved() && !row->is(i8080 | operator_word) && (call || (op && op->has_values())))
        warn_here(warning_kind::undefined_reserved,
                  string(name) + " is a Z80 reserved word that this program does not define: -r leaves it");
    return !call && row->is(i8080);
}

} // namespace

// One statement of the line; whether it changes.
bool take_statement(string_view line, const line_fields &f, std::size_t k)
{
    const statement &st = f.statements[k];
    if (st.comment_bang && options.warnings)
        warn_here(warning_kind::comment_bang, "a ! ends the comment, as the CP/M assemblers read it: what follows is "
                                              "translated as a statement");
    if (!st.code)
        return false;
    string_view op = st.op.of(line);
    const word_info *row = op.empty() ? nullptr : word_lookup(op);
    std::size_t edits_before = edits.size();
    // TDL's SET b,r is an instruction, and its relative jumps count from
    // the statement's own address
    const bool tdl = options.from == source_dialect::tdl;
    if (tdl && !st.label.len && same_word(op, "SET"))
        return false;
    if (alias_definition(line, f, st, reg)) {
        take_alias(st.label.of(line), reg);
        if (options.warnings)
            note_alias(st.label.of(line), reg);
        shape[k] = written::comment;
        return true;
    }
    if (listing_statement(line, st, row)) {
        shape[k] = written::comment;
        return true;
    }
    if (row && options.warnings && target().org_forward_only && same_word(op, "ORG") && !input.bodies)
        warn_org_back(line, st);
    if (row && input.module && target().module_without_org && same_word(op, "ORG") && module_origin(line, st)) {
        shape[k] = written::comment;
        return true;
    }
    // a call of the program's own macro, whatever its name but an 8080
    // mnemonic or a directive (BIT and R may be the program's macros)
    const bool call = input.any_macro && !(row && row->is(i8080 | directive)) && is_macro(op);
    const bool outside_bodies = !input.bodies;
    if (row && row->is(directive))
        follow_bodies(line, f, st, op);
    // the operands of an 8080 mnemonic in a form no 8080 assembler takes
    // (IN (2),A): left as written
    bool with_parameter = input.bodies && std::any_of(f.begin(st), f.end(st), [&](const operand_name &w) {
        return is_parameter(w.of(line));
    });
    if (row && row->is(i8080) && st.operands > row->operands() && !with_parameter) {
        shape[k] = written::verbatim;
        if (options.warnings)
            warn_here(warning_kind::operand_form,
                      string(line.substr(st.op.at, operand_field(line, st).second - st.op.at)) +
                          " is no 8080 statement (" + upper(op) + " takes " + std::to_string(row->operands()) +
                          " operand" + (row->operands() == 1 ? "" : "s") + "): left as written");
        rename_symbols(line, f, st);
        return true;
    }
    if (row && row->is(i8080) && register_pair(line, f, st, k)) {
        rename_symbols(line, f, st);
        return true;
    }
    // a call with a statement as an argument: the argument translated, the
    // rest left as written; so too every call of a macro named like a Z80
    // word, which the scanner would read as that word
    if (call || (!row && st.op.len)) {
        auto spans = statement_spans(line, st);
        if (!spans.empty() || (call && row)) {
            shape[k] = written::verbatim;
            for (auto [open, close] : spans)
                translate_argument(line, open, close);
            rename_symbols(line, f, st, spans);
            if (call)
                rename_name(line, st.op, true);
            return true;
        }
    }
    fields_in_place(line, st, row, k);
    // a statement right after a label's colon: a tab before it (a
    // MACLIB line is written whole as a comment, and keeps its bytes)
    if (st.colon && st.op.len && st.op.at > 0 && line[st.op.at - 1] == ':' &&
        (class_of(line[st.op.at]) & name_begin) && !same_word(op, "MACLIB"))
        edits.push_back({st.op.at, 0, "\t"});
    if (row && same_word(op, "MACLIB"))
        library(line, st);
    if (row && row->is(relative) && !tdl)
        relative_target(line, st);
    if ((options.warnings || options.rename || target().symbols_in_one_case) && st.label.len &&
        !is_parameter(st.label.of(line)))
        rename_name(line, st.label, is_symbol(st.label.of(line)));
    if (call || (!row && op.find('$') != string_view::npos))
        rename_name(line, st.op, call);
    if (options.warnings && input.bodies && st.op.len && pasted(line, st.op))
        warn_pasted(line, st.op);
    if (options.warnings && call && target().dotted_macros)
        warn_blank_argument(line, st);
    if (options.warnings && st.label.len && same_word(op, "SET") && st.operands == 1 && st.last == st.first + 1) {
        string_view r = f.begin(st)->of(line);
        if (!(input.bodies && is_parameter(r)) && (word_is(r, reg8080) || alias_of(r)))
            warn_here(warning_kind::alias, string(st.label.of(line)) + " SET " + string(r) +
                                               " names a register, which kov takes as an alias only from EQU: " +
                                               string(st.label.of(line)) + " is a number here");
    }
    bool values = false;
    for (const operand_name *w = f.begin(st); w != f.end(st); ++w)
        if (!call || !pasted_argument(line, st, op, *w))
            values |= take_name(line, *w, row, op, call);
    if (options.warnings && row && (same_word(op, "PUBLIC") || same_word(op, "EXTRN")))
        warn_interface(line, f, st, op);
    if (row && same_word(op, "IF"))
        condition(line, st);
    if (row && !call && row->has_values() && !same_word(op, "IF"))
        portable_operands(line, st, same_word(op, "DB"), row->is(relative) && !tdl);
    if (row && row->is(directive))
        target_spelling(line, f, st, op, k);
    if (shape[k] == written::comment)
        return true;  // (a LOCAL line as a comment)
    if (st.label.len && outside_bodies && (same_word(op, "EQU") || same_word(op, "SET"))) {
        auto [from, to] = operand_field(line, st);
        set_value(st.label.of(line), line.substr(from, to - from));
    }
    bool foreign_op = options.warnings && row && row->is(foreign);
    if (foreign_op || (options.warnings && values))
        look_at_output(k, input.source_lines, foreign_op ? op : string_view(), values);
    return edits.size() != edits_before;
}

void note_parameter_uses(string_view line, const line_fields &f)
{
    for_each_code_name(line, f, [&](std::size_t w, std::size_t e, bool joined) {
        // (a name of no body open: no body's parameter it could be)
        auto n = input.body_names.find(upper(line.substr(w, e - w)));
        if (n != input.body_names.end())
            (joined ? n->second.pasted : n->second.whole) = ++input.name_uses;
    });
}

void rename_parameters(string_view line, const line_fields &f)
{
    for_each_code_name(line, f, [&](std::size_t w, std::size_t e, bool) {
        auto r = input.body_names.find(upper(line.substr(w, e - w)));
        if (r != input.body_names.end() && !r->second.renames.empty())
            changes.change(e, 0, input.parameter_renames[r->second.renames.back()].suffix);
    });
}

void warn_parameter_paste(string_view line, const line_fields &f)
{
    bool told = false;
    for_each_code_name(line, f, [&](std::size_t w, std::size_t e, bool) {
        string_view name = line.substr(w, e - w);
        if (told || e >= line.size() || line[e] != '&' || !is_parameter(name))
            return;
        told = true;
        warn_here(warning_kind::parameter, string(name) + "& pastes text after the parameter " + string(name) +
                                               ", which the M80 dialect does not (only text&" + string(name) +
                                               "): write the name so by hand");
    });
}

void dotted_body_names(string_view line, const line_fields &f)
{
    // GNU as substitutes a parameter in "..." only: '&C' is written "\C"
    for (const statement &st : f.statements)
        for (std::size_t i = st.begin; i < st.code_end; ++i) {
            if (!(class_of(line[i]) & quote))
                continue;
            std::size_t end = past_quote(line, i);
            string_view text = line.substr(i, end - i);
            if (line[i] == '\'' && text.size() > 2 && text.back() == '\'' && text.find('&') != string_view::npos &&
                text.find('"') == string_view::npos && text.substr(1, text.size() - 2).find('\'') == string_view::npos) {
                changes.change(i, 1, "\"");
                changes.change(end - 1, 1, "\"");
            }
            i = end - 1;
        }
    for_each_code_name(line, f, [&](std::size_t w, std::size_t e, bool) {
        std::size_t body, at;
        if (!find_parameter(line.substr(w, e - w), body, at))
            return;
        const bool local = at >= input.body_kinds[body].second;
        // the & before it goes, \P taking its place; one after it goes too
        // when a name it is pasted to follows, \() ending the parameter
        std::size_t from = w > 0 && line[w - 1] == '&' ? w - 1 : w, to = e;
        string r = local ? one_case_symbol(line.substr(w, e - w)) + "_\\@" : "\\" + one_case_symbol(line.substr(w, e - w));
        if (!local && to + 1 < line.size() && line[to] == '&' && is_name_char(line[to + 1])) {
            std::size_t n = to + 1;
            while (n < line.size() && is_name_char(line[n]))
                ++n;
            if (!is_parameter(line.substr(to + 1, n - to - 1))) {
                ++to;
                r += "\\()";
            }
        }
        changes.change(from, to - from, std::move(r));
    });
}
