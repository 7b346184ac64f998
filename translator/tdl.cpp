#include "tdl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "dialect.h"
#include "expression.h"
#include "filter.h"
#include "words.h"

using std::string;
using std::string_view;

namespace {

bool tdl_begin(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' || c == '%' || c == '.';
}
bool tdl_char(char c) { return tdl_begin(c) || (c >= '0' && c <= '9'); }
bool tdl_digit(char c) { return c >= '0' && c <= '9'; }
bool tdl_blank(char c) { return c == ' ' || c == '\t'; }

// The end of the name (TDL's name characters) that goes on at i.
std::size_t name_end(string_view s, std::size_t i)
{
    while (i < s.size() && tdl_char(s[i]))
        ++i;
    return i;
}

// What TDL reads a character at a time takes the reader's escapes as one
// character each (filter.h: escapes).
using escapes::character_end;

// Where the character c (a byte, or an escape) comes next in s from i;
// npos for none.
std::size_t find_character(string_view s, string_view c, std::size_t i)
{
    for (std::size_t e; i < s.size(); i = e) {
        e = character_end(s, i);
        if (s.substr(i, e - i) == c)
            return i;
    }
    return string_view::npos;
}

// A ..local label.
bool is_local(string_view w) { return w.size() >= 2 && w[0] == '.' && w[1] == '.'; }

// A text in MAC's quotes, a quote in it doubled.
string mac_text(string_view t)
{
    string r = "'";
    for (char c : t)
        r += c == '\'' ? string("''") : string(1, c);
    return r + "'";
}

// TDL's registers, by the number TDL gives each as a value; X and Y are
// the index registers.
int register_number(string_view w)
{
    static const char *const names[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
    for (int k = 0; k < 8; ++k)
        if (same_word(w, names[k]))
            return k;
    return -1;
}
bool tdl_register(string_view w)
{
    return register_number(w) >= 0 || same_word(w, "X") || same_word(w, "Y") || same_word(w, "SP") ||
           same_word(w, "PSW");
}

// The pseudo-ops that shape only the listing or the object file: comments.
bool listing_op(string_view w)
{
    static const char *const ops[] = {
        ".PABS", ".PREL", ".PHEX", ".PBIN", ".LINK", ".XLINK", ".LADDR", ".XADDR", ".LIST", ".XLIST", ".SALL",
        ".LALL", ".XALL", ".LCTL", ".XCTL", ".LIMAGE", ".XIMAGE", ".LSYM", ".XSYM", ".PSYM", ".XPSYM", ".SLIST",
        ".RLIST", ".Z80", ".I8080", ".TITLE", ".SBTTL", ".PAGE", ".IDENT", ".PRNTX", ".REMARK", ".RADIX"};
    for (const char *op : ops)
        if (same_word(w, op))
            return true;
    return false;
}

// ---- the names -------------------------------------------------------

// The program's names and what kov writes for each: a global name by its
// first six characters (TDL tells no more apart), a ..local by its scope
// too.
struct names {
    std::map<string, string> out;           // key -> the name written
    std::map<string, std::set<string>> spellings;  // key -> the spellings met
    std::set<string> taken;                 // the names written
    std::size_t scope = 0;
    // the names marked external (sym#): all, and those met on this line
    // for the first time, which an EXTRN declares
    std::set<string> externals;
    std::vector<string> declare;
    // the names written anew since the last line, for -w
    struct rename {
        string from, to;
        bool word;  // one MAC reads as its own
    };
    std::vector<rename> renamed;
    void external(const string &name)
    {
        if (externals.insert(upper(name)).second)
            declare.push_back(name);
    }

    static string key_of(string_view w) { return upper(w.substr(0, 6)); }
    string local_key(string_view w) const { return std::to_string(scope) + ":" + key_of(w); }

    void met(string_view w)
    {
        if (is_local(w))
            return;
        spellings[key_of(w)].insert(upper(w));
    }

    // What kov writes for a name as it stands here.
    const string &written(string_view w)
    {
        bool local = is_local(w);
        string key = local ? local_key(w) : key_of(w);
        auto it = out.find(key);
        if (it != out.end())
            return it->second;
        string base;
        bool plain = !local;
        for (char c : local ? w.substr(2) : w) {
            if (c == '.' || c == '$' || c == '%') {
                plain = false;
                base += '_';
            } else {
                base += c;
            }
        }
        auto sp = spellings.find(key_of(w));
        if (!local && sp != spellings.end() && sp->second.size() > 1) {
            plain = false;
            base = base.substr(0, 6);
        }
        if (local)
            base = "L" + std::to_string(scope) + "_" + base;
        if (base.empty() || tdl_digit(base[0]))
            base = "_" + base;
        // a name that MAC reads as its own word (END, ORG, IF, AND ...)
        const word_info *row = word_lookup(w);
        if (row && row->is(directive | operator_word)) {
            plain = false;
            base += "_";
        }
        string name = plain ? string(w) : base;
        for (int n = 2; !plain && taken.count(upper(name)); ++n)
            name = base + "_" + std::to_string(n);
        taken.insert(upper(name));
        // (not a name kov made for a % parameter: % and five digits)
        bool made = w.size() == 6 && w[0] == '%' && std::all_of(w.begin() + 1, w.end(), tdl_digit);
        if (!plain && !local && !made)
            renamed.push_back({string(w), name, row && row->is(directive | operator_word)});
        return out.emplace(key, name).first->second;
    }
};

// ---- expressions -----------------------------------------------------

struct node {
    enum kind { leaf, paren, unary, binary } k = leaf;
    string text;  // a leaf's, an operator's
    std::unique_ptr<node> a, b;
    unsigned depth = 1;  // the levels of the tree from here down
};

// MAC's binding of an operator, the higher the tighter.
int mac_level(const node &n)
{
    if (n.k == node::leaf || n.k == node::paren)
        return 9;
    if (n.k == node::unary)
        return n.text == "NOT" ? 3 : 7;
    const string &o = n.text;
    if (o == "OR" || o == "XOR")
        return 1;
    if (o == "AND")
        return 2;
    if (o == "+" || o == "-")
        return 5;
    return 6;  // * / MOD SHL SHR
}

string print(const node &n, int at_least)
{
    string s;
    switch (n.k) {
    case node::leaf: return n.text;
    case node::paren: return "(" + print(*n.a, 0) + ")";
    case node::unary:
        s = n.text == "NOT" ? "NOT " + print(*n.a, 9) : n.text + print(*n.a, 7);
        break;
    case node::binary: {
        int l = mac_level(n);
        bool word = std::isalpha(static_cast<unsigned char>(n.text[0]));
        s = print(*n.a, l) + (word ? " " + n.text + " " : n.text) + print(*n.b, l + 1);
        break;
    }
    }
    return mac_level(n) < at_least ? "(" + s + ")" : s;
}

class expression_reader {
public:
    expression_reader(string_view text, names &nm, int radix, bool registers_as_numbers)
        : s(text), nm(nm), radix(radix), reg_numbers(registers_as_numbers)
    {
    }

    // The expression in MAC's words; false when TDL would not read it so.
    bool read(string &out)
    {
        // only + - * / and the unary signs: MAC binds them alike, and the
        // text keeps its spacing
        bool plain = true;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\'' || c == '"')
                i = past_quote(s, i) - 1;
            else if (std::strchr("@&!^#<>", c))
                plain = false;
        }
        if (plain)
            return in_place(out);
        i = 0;
        std::unique_ptr<node> n = sum();
        if (!n || skip_blanks(s, i) != s.size())
            return false;
        out = print(*n, 0);
        return ok;
    }

private:
    string_view s;
    names &nm;
    int radix;
    bool reg_numbers;
    std::size_t i = 0;
    bool ok = true;

    // The expression with each term written anew and all else as it is.
    bool in_place(string &out)
    {
        out.clear();
        for (std::size_t p = 0; p < s.size();) {
            char c = s[p];
            if (c == '\'' || c == '"') {
                std::size_t e = past_quote(s, p);
                out += quoted(s.substr(p, e - p));
                p = e;
            } else if (tdl_digit(c) || tdl_begin(c)) {
                std::size_t e = name_end(s, p + 1);
                if (!tdl_digit(c) && e < s.size() && s[e] == '#')
                    ++e;  // sym#: an external
                string t;
                if (!term(s.substr(p, e - p), t))
                    return false;
                out += t;
                p = e;
            } else {
                out += c;
                ++p;
            }
        }
        return ok;
    }

    static string quoted(string_view q)
    {
        if (q[0] == '\'')
            return string(q);
        return mac_text(q.substr(1, q.size() >= 2 && q.back() == '"' ? q.size() - 2 : q.size() - 1));
    }

    // A number, a name or . as MAC reads it.
    bool term(string_view w, string &t)
    {
        if (tdl_digit(w[0]))
            return number(w, radix, t);
        if (w == ".") {
            t = "$";
            return true;
        }
        bool marked = w.back() == '#';
        if (marked)
            w.remove_suffix(1);
        int r = register_number(w);
        if (reg_numbers && r >= 0 && w.size() == 1) {
            t = std::to_string(r);
            return true;
        }
        if (tdl_register(w)) {
            t = string(w);
            return true;
        }
        t = nm.written(w);
        if (marked)
            nm.external(t);
        return true;
    }

    // A number in TDL's radix r (or its own suffix), with the suffix that
    // MAC reads it by.
    static bool number(string_view w, int r, string &t)
    {
        char last = upper(w.back());
        string_view digits = w;
        int base = r;
        if (last == '.') {
            base = 10;
            digits.remove_suffix(1);
        } else if (last == 'H') {
            base = 16;
            digits.remove_suffix(1);
        } else if (last == 'O' || last == 'Q') {
            base = 8;
            digits.remove_suffix(1);
        } else if (r <= 10 && last == 'B') {
            base = 2;
            digits.remove_suffix(1);
        } else if (r <= 10 && last == 'D') {
            base = 10;
            digits.remove_suffix(1);
        }
        if (digits.empty())
            return false;
        for (char c : digits) {
            int v = tdl_digit(c) ? c - '0' : upper(c) >= 'A' && upper(c) <= 'F' ? upper(c) - 'A' + 10 : 99;
            if (v >= base)
                return false;
        }
        static const char suffix[17] = {0, 0, 'B', 0, 0, 0, 0, 0, 'Q', 0, 0, 0, 0, 0, 0, 0, 'H'};
        t = base == 10 ? string(digits) : (tdl_digit(digits[0]) ? "" : "0") + string(digits) + suffix[base];
        return true;
    }

    void blanks() { i = skip_blanks(s, i); }

    std::unique_ptr<node> bin(string op, std::unique_ptr<node> a, std::unique_ptr<node> b)
    {
        if (!a || !b)
            return nullptr;
        const unsigned depth = std::max(a->depth, b->depth) + 1;
        if (depth > expression_depth)
            return nullptr;  // its printing and its end walk it level by level
        auto n = std::make_unique<node>();
        n->k = node::binary;
        n->text = std::move(op);
        n->a = std::move(a);
        n->b = std::move(b);
        n->depth = depth;
        return n;
    }
    // the reader's own descent into a parenthesis or a sign: bounded alike
    unsigned nesting = 0;

    // TDL's binary operators by level, from the loosest: + -; @; * /;
    // & ! ^; < >; then the unary operators and the radix (primary).  Each
    // with MAC's word for it.
    struct level_operators {
        const char *signs;
        const char *mac[3];
    };
    static constexpr level_operators levels[] = {
        {"+-", {"+", "-"}}, {"@", {"MOD"}}, {"*/", {"*", "/"}}, {"&!^", {"AND", "OR", "XOR"}}, {"<>", {"SHL", "SHR"}}};

    std::unique_ptr<node> sum() { return level(0); }
    std::unique_ptr<node> level(std::size_t k)
    {
        if (k == std::size(levels))
            return primary();
        auto a = level(k + 1);
        for (blanks(); a && i < s.size() && s[i] && std::strchr(levels[k].signs, s[i]); blanks()) {
            const char *mac = levels[k].mac[std::strchr(levels[k].signs, s[i++]) - levels[k].signs];
            a = bin(mac, std::move(a), level(k + 1));
        }
        return a;
    }
    std::unique_ptr<node> primary()
    {
        blanks();
        const descent d(nesting);
        if (i >= s.size() || d.deep())
            return nullptr;
        char c = s[i];
        auto n = std::make_unique<node>();
        if (c == '+' || c == '-' || c == '#') {
            ++i;
            n->k = node::unary;
            n->text = c == '#' ? "NOT" : string(1, c);
            n->a = primary();
            if (n->a)
                n->depth = n->a->depth + 1;
            return n->a ? std::move(n) : nullptr;
        }
        if (c == '^' && i + 1 < s.size()) {
            char r = upper(s[i + 1]);
            int base = r == 'H' ? 16 : r == 'D' ? 10 : r == 'O' || r == 'Q' ? 8 : r == 'B' ? 2 : 0;
            if (!base)
                return nullptr;
            i += 2;
            blanks();
            std::size_t e = name_end(s, i);
            if (e == i || !number(s.substr(i, e - i), base, n->text))
                return nullptr;
            i = e;
            return n;
        }
        if (c == '(') {
            ++i;
            n->k = node::paren;
            n->a = sum();
            blanks();
            if (!n->a || i >= s.size() || s[i] != ')')
                return nullptr;
            n->depth = n->a->depth + 1;
            ++i;
            return n;
        }
        if (c == '\'' || c == '"') {
            std::size_t e = past_quote(s, i);
            n->text = quoted(s.substr(i, e - i));
            i = e;
            return n;
        }
        if (tdl_digit(c) || tdl_begin(c)) {
            std::size_t e = name_end(s, i + 1);
            if (e < s.size() && s[e] == '#')
                ++e;
            if (!term(s.substr(i, e - i), n->text))
                return nullptr;
            i = e;
            return n;
        }
        return nullptr;
    }
};

// ---- statements ------------------------------------------------------

// A text cut at its commas outside quotes and a pair of brackets (open,
// close); a quote within the brackets counts only when quotes_inside.
std::vector<string_view> cut_at_commas(string_view s, char open, char close, bool quotes_inside)
{
    std::vector<string_view> parts;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if ((c == '\'' || c == '"') && (quotes_inside || depth == 0))
            i = past_quote(s, i) - 1;
        else if (c == open)
            ++depth;
        else if (c == close)
            --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(s.substr(from, i - from));
            from = i + 1;
        }
    }
    parts.push_back(s.substr(from));
    return parts;
}

// The operands of a statement, cut at the commas outside quotes and
// parentheses.
std::vector<string_view> operands_of(string_view s) { return cut_at_commas(s, '(', ')', true); }

string_view trim(string_view s)
{
    std::size_t a = skip_blanks(s, 0), b = s.size();
    while (b > a && tdl_blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

class reader {
public:
    reader(const std::vector<tdl_value> &given, std::vector<std::pair<std::size_t, string>> &told)
        : given(given), told(&told)
    {
    }

    // Where what it tells goes from here on.
    void tell_to(std::vector<std::pair<std::size_t, string>> &to) { told = &to; }

    names nm;

    // The names of a line, for the first look: all of them, for the names
    // spelled more ways within their first six characters.
    void look(string_view line)
    {
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ';')
                return;
            if (c == '\'' || c == '"') {
                i = past_quote(line, i);
                continue;
            }
            if (tdl_begin(c)) {
                std::size_t e = name_end(line, i + 1);
                string_view w = line.substr(i, e - i);
                if (w[0] != '.' || (w.size() > 1 && w[1] == '.'))
                    nm.met(w);
                i = e;
                continue;
            }
            ++i;
        }
    }

    // One line (its line end apart) in MAC's dialect; under -w the names it
    // writes anew told.
    string line(string_view text, std::size_t number)
    {
        string r = read_line(text, number);
        for (const names::rename &n : nm.renamed)
            tell(n.from + " is written " + n.to +
                 (n.word ? ": the CP/M assemblers read " + upper(n.from) + " as their own word"
                         : n.from.find_first_of("$%.") != string::npos
                               ? ": TDL's $ % . in a name are no Z80 assembler's"
                               : ": TDL reads a name by its first six characters, and the program spells this "
                                 "one more than one way"));
        nm.renamed.clear();
        return r;
    }

    string read_line(string_view text, std::size_t number)
    {
        at = number;
        stmts.clear();
        comment.clear();
        if (ascii_open) {
            ascii_run(text, "");
            return joined("");
        }
        if (ended)
            return text.empty() ? string() : ";" + string(text);  // TDL reads no further
        if (defining || same_word(upper(trim(text)).substr(0, 7), ".DEFINE")) {
            // a macro: its lines as comments, each call of it expanded
            std::size_t i = 0;
            if (!defining) {
                defining = true;
                define_text.clear();
                // the body begins after the = (the parameters' brackets before it)
                i = text.find('=');
                i = i == string_view::npos ? text.size() : i + 1;
                define_text = string(text.substr(0, i));
                body_open = false;
            }
            std::size_t from = i;
            for (; i < text.size(); ++i) {
                if (text[i] == '[') {
                    if (!body_open) {
                        body_open = true;
                        from = i + 1;
                        define_text += '\x01';  // where the body begins
                        continue;
                    }
                    ++define_depth;
                } else if (text[i] == ']' && body_open) {
                    if (define_depth == 0)
                        break;
                    --define_depth;
                }
            }
            if (body_open)
                define_text += string(text.substr(from, (i < text.size() ? i : text.size()) - from));
            if (i >= text.size()) {
                if (body_open)
                    define_text += '\n';
                return ";" + string(text);
            }
            defining = false;
            if (active())
                define(define_text);
            string r = ";" + string(text.substr(0, i + 1));
            if (!trim(text.substr(i + 1)).empty()) {
                lead_text.clear();
                pieces(text.substr(i + 1));
                string more = joined("\t");
                return more + (more.empty() ? "" : "\t") + r;
            }
            return r;
        }
        // the leading blanks of the line stay before its first statement
        std::size_t lead = skip_blanks(text, 0);
        if (lead == text.size())
            return string(text);  // blanks alone pass as they are
        string_view rest = text.substr(lead);
        lead_text = string(text.substr(0, lead));
        pieces(rest);
        return joined(lead_text);
    }

private:
    const std::vector<tdl_value> &given;
    std::vector<std::pair<std::size_t, string>> *told;
    std::size_t at = 0;
    int radix = 10;
    std::vector<string> stmts;
    string comment, lead_text;
    // the .IFx blocks open: what each is written as (an IF; left as
    // written; within an expansion, a block whose truth the reading knows,
    // written as its branch alone), and whether kov knows it true (1),
    // false (0) or not (-1)
    enum class block_kind { condition, left, decided };
    struct block {
        block_kind kind;
        int truth;
        string undefined;  // .IFNDEF NAME: the key of NAME
    };
    std::vector<block> blocks;
    // what the blocks open tell together, kept as they open and close (a
    // statement looks at no block, however deep they nest): how many are
    // false, how many of those decided, how many not known true; the
    // .IFNDEF names among them
    struct blocks_told {
        std::size_t false_ = 0, dropped = 0, unsure = 0;
        std::map<string, int> undefined;
    } told_blocks;
    void count_block(const block &b, int by)
    {
        auto add = [by](std::size_t &n, bool yes) {
            if (yes)
                n = by > 0 ? n + 1 : n - 1;
        };
        add(told_blocks.false_, b.truth == 0);
        add(told_blocks.dropped, b.kind == block_kind::decided && b.truth == 0);
        add(told_blocks.unsure, b.truth != 1);
        int &named = told_blocks.undefined[b.undefined];
        named += by;
        if (named == 0)
            told_blocks.undefined.erase(b.undefined);
    }
    void push_block(block b)
    {
        count_block(b, 1);
        blocks.push_back(std::move(b));
    }
    void pop_block()
    {
        count_block(blocks.back(), -1);
        blocks.pop_back();
    }
    void set_innermost_truth(int t)
    {
        count_block(blocks.back(), -1);
        blocks.back().truth = t;
        count_block(blocks.back(), 1);
    }
    // whether every block around is true or unknown: a .DEFINE or a .SYN
    // counts there
    bool active() const { return told_blocks.false_ == 0; }
    std::map<string, string> synonyms;  // .SYN OP,NAME: NAME -> OP
    // whether a decided block around is false: its statements are dropped
    bool dropped() const { return told_blocks.dropped != 0; }
    // a .DEFINE being read: its text so far (its head, then \x01 and its
    // body), whether its body's [ has come, the brackets open in the body
    bool defining = false, body_open = false;
    string define_text;
    int define_depth = 0;
    // the macros: name -> parameters and body; how deep an expansion is,
    // and how much all of them made
    struct parameter {
        string name, given;  // given: the default, NAME(default)
    };
    struct macro {
        std::vector<parameter> parameters;
        string body;
    };
    std::map<string, macro> macros;
    int expanding = 0;
    std::size_t expanded = 0;
    unsigned made_names = 0;
    bool ended = false;       // past .END
    // after a .LOC (until a .RELOC), and the name that keeps the counter
    // .RELOC goes back to
    bool located = false;
    string reloc_name;
    bool ascii_open = false;  // a .ASCII text runs on
    string ascii_delim;       // its delimiter: a byte, or an escape
    string ascii_op;

    void tell(string text) { told->emplace_back(at, std::move(text)); }

    // A statement of kov's own that goes in the first column (a name it
    // defines) begins with this mark.
    static constexpr char first_column = '\x02';

    string joined(const string &lead)
    {
        string r;
        bool own = !stmts.empty() && !stmts[0].empty() && stmts[0][0] == first_column;
        for (string &st : stmts)
            if (!st.empty() && st[0] == first_column)
                st.erase(0, 1);
        for (std::size_t k = 0; k < stmts.size(); ++k) {
            if (k == 0) {
                r = stmts[k];
            } else {
                r += "\t! ";
                string_view st = stmts[k];
                r += string(trim(st));
            }
        }
        if (!stmts.empty() && !own && !lead.empty() && r.compare(0, lead.size(), lead) != 0)
            r = lead + r;
        if (!comment.empty())
            r += (r.empty() ? lead : r.back() == ' ' || r.back() == '\t' ? "" : "\t") + comment;
        return r;
    }

    // The text of a line, cut at its block brackets: each piece one
    // statement, each bracket an IF, ELSE or ENDIF.
    void pieces(string_view s)
    {
        while (true) {
            // the first structural bracket: a ] of an open block (in a
            // comment too), or the [ that opens a .IFx's block
            std::size_t cut = string_view::npos;
            bool in_comment = false;
            for (std::size_t i = 0; i < s.size(); ++i) {
                char c = s[i];
                if (!in_comment && (c == '\'' || c == '"')) {
                    i = past_quote(s, i) - 1;
                    continue;
                }
                if (c == ';')
                    in_comment = true;
                if (c == ']' && !blocks.empty()) {
                    cut = i;
                    break;
                }
                if (c == '[' && !in_comment && opens_block(s.substr(0, i))) {
                    cut = i;
                    break;
                }
                // a [ that opens no block: up to its ] (in a comment too,
                // as TDL counts them: ;[RDIGIT] closes nothing)
                if (c == '[')
                    i = past_brackets(s, i) - 1;
            }
            if (cut == string_view::npos) {
                statement(s);
                return;
            }
            string_view head = s.substr(0, cut);
            if (s[cut] == '[') {
                open_block(head);
            } else {
                statement(head);
                if (blocks.empty()) {
                    // the statement (a macro's expansion) closed the block
                    // this ] was to close: it closes nothing now
                    s = s.substr(cut);
                    continue;
                }
                close_block(s.substr(cut + 1));
                std::size_t n = skip_blanks(s, cut + 1);
                if (n < s.size() && s[n] == '[') {
                    s = s.substr(n + 1);
                    continue;
                }
            }
            s = s.substr(cut + 1);
        }
    }

    static std::size_t past_brackets(string_view s, std::size_t i, bool *closed = nullptr)
    {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '[')
                ++depth;
            else if (s[i] == ']' && --depth == 0) {
                if (closed)
                    *closed = true;
                return i + 1;
            }
        }
        if (closed)
            *closed = false;
        return s.size();
    }
    // The text within the brackets that open at i (to the end of s when no
    // ] closes them: its last byte may end an escape), and where they end.
    static std::pair<string_view, std::size_t> within_brackets(string_view s, std::size_t i)
    {
        bool closed;
        const std::size_t e = past_brackets(s, i, &closed);
        return {s.substr(i + 1, e - i - 1 - (closed ? 1 : 0)), e};
    }

    // Whether the text before a [ is an .IFx with its argument and comma.
    static bool opens_block(string_view head)
    {
        string_view h = trim(head);
        return h.size() > 3 && h.back() == ',' && same_word(h.substr(0, 3), ".IF");
    }

    void open_block(string_view head)
    {
        string_view h = trim(head);
        h.remove_suffix(1);  // the comma
        std::size_t e = 0;
        while (e < h.size() && !tdl_blank(h[e]))
            ++e;
        string op = upper(h.substr(0, e));
        string_view arg = trim(h.substr(e));
        string undefined;
        string v, a, cond;
        bool read = false;
        const bool value_test = op == ".IFE" || op == ".IFN" || op == ".IFG" || op == ".IFGE" || op == ".IFL" ||
                                op == ".IFLE";
        if (value_test) {
            read = expression(arg, v);
            a = atomic(v);
        }
        if (op == ".IFE")
            cond = a + " EQ 0";
        else if (op == ".IFN")
            cond = a + " NE 0";
        else if (op == ".IFG")
            cond = "(" + a + " NE 0) AND (" + a + " LT 8000H)";
        else if (op == ".IFGE")
            cond = a + " LT 8000H";
        else if (op == ".IFL")
            cond = a + " GE 8000H";
        else if (op == ".IFLE")
            cond = "(" + a + " EQ 0) OR (" + a + " GE 8000H)";
        else if (op == ".IFDEF" || op == ".IFNDEF") {
            // defined where TDL's second pass reads it: by a definition
            // that the program keeps (in no false block, and not the
            // default an .IFNDEF of its own gives), as the first reading
            // found; in that first reading, defined before this line
            string key = names::key_of(arg);
            bool defined = second ? live.count(key) > 0 : defined_here.count(key) > 0;
            undefined = op == ".IFNDEF" ? key : string();
            cond = (defined == (op == ".IFDEF")) ? "1" : "0";
            read = true;
        } else if (op == ".IFB" || op == ".IFNB" || op == ".IFIDN" || op == ".IFDIF") {
            // the text of arguments, known when the macro is expanded
            std::vector<string> groups;
            for (std::size_t k = 0; k < arg.size(); ++k)
                if (arg[k] == '[') {
                    auto [text, close] = within_brackets(arg, k);
                    groups.emplace_back(unquoted(trim(text)));
                    k = close - 1;
                }
            if (groups.empty())
                groups.emplace_back(arg);
            bool empty = groups[0].empty();
            bool same = groups.size() > 1 && upper(groups[0]) == upper(groups[1]);
            bool yes = op == ".IFB" ? empty : op == ".IFNB" ? !empty : op == ".IFIDN" ? same : !same;
            cond = yes ? "1" : "0";
            read = true;
        } else if (op == ".IF1") {
            cond = "0";
            read = true;
        } else if (op == ".IF2") {
            cond = "1";
            read = true;
        }
        // its truth, where the reading knows the value (an answer of -D, a
        // name given a number before)
        int truth = -1;
        unsigned n = 0;
        if (cond == "1" || cond == "0")
            truth = cond == "1";
        else if (value_test && read && mac_value(v, n)) {
            bool negative = n >= 0x8000;
            truth = op == ".IFE" ? n == 0 : op == ".IFN" ? n != 0 : op == ".IFG" ? n != 0 && !negative
                  : op == ".IFGE" ? !negative : op == ".IFL" ? negative : n == 0 || negative;
        }
        if (expanding && (truth >= 0 || dropped())) {
            push_block({block_kind::decided, dropped() ? 0 : truth, undefined});
            return;
        }
        if (!read) {
            tell(string(h) + ",[ is a block kov cannot read: left as written");
            stmts.push_back(string(head) + "[");
            push_block({block_kind::left, -1, string()});
            return;
        }
        stmts.push_back("\tIF\t" + cond);
        push_block({block_kind::condition, truth, undefined});
    }

    void close_block(string_view after)
    {
        block_kind kind = blocks.back().kind;
        std::size_t n = skip_blanks(after, 0);
        bool otherwise = n < after.size() && after[n] == '[';
        if (kind == block_kind::decided) {
            if (otherwise) {
                // the other branch, unless a block around is dropped
                block b = blocks.back();
                pop_block();
                b.truth = dropped() ? 0 : 1 - b.truth;
                push_block(std::move(b));
            } else {
                pop_block();
            }
            return;
        }
        if (kind == block_kind::condition) {
            stmts.push_back(otherwise ? "\tELSE" : "\tENDIF");
            if (otherwise) {
                const int t = blocks.back().truth;
                set_innermost_truth(t < 0 ? -1 : 1 - t);
                return;
            }
        }
        if (kind == block_kind::left)
            stmts.push_back("]");
        pop_block();
    }

public:
    std::set<string> defined_here;  // the names defined so far (their keys)
    // the names with a definition the program keeps, as this reading
    // finds them (kept) and as the first found them (live); whether this
    // is the second reading
    std::set<string> kept, live;
    bool second = false;
    bool relocates = false;  // the program has a .RELOC

    // A name defined here: known so far, and kept when the blocks around
    // it are (and it is not the default of an .IFNDEF of its own).
    void defined(string_view name)
    {
        string key = names::key_of(name);
        defined_here.insert(key);
        if (!active() || told_blocks.undefined.count(key))
            return;
        kept.insert(key);
    }
    // how often each name (as kov writes it) is given a value with = or
    // ==, as the first reading counted (assigned) and this one counts: one
    // given once is written with EQU, which may be used before it
    std::map<string, int> assigned, counted;
    // the values known so far (by the name kov writes), for the blocks
    // whose truth the reading itself needs (a .DEFINE or .SYN in them)
    std::map<string, unsigned> known;

private:
    static string atomic(const string &v)
    {
        for (char c : v)
            if (!tdl_char(c) && c != '$')
                return "(" + v + ")";
        return v;
    }

    // The value of an expression in MAC's words, when the reading knows it
    // here; of a TDL expression, read into them first.
    bool mac_value(const string &mac, unsigned &v)
    {
        return evaluate(mac, v, [this](string_view name, unsigned &x) {
            auto k = known.find(upper(name));
            if (k == known.end())
                return false;
            x = k->second;
            return true;
        });
    }
    bool value_of(string_view e, unsigned &v)
    {
        string mac;
        expression_reader r(trim(e), nm, radix, false);
        return r.read(mac) && mac_value(mac, v);
    }

    bool expression(string_view e, string &out, bool registers = false)
    {
        expression_reader r(trim(e), nm, radix, registers);
        if (!r.read(out)) {
            out = string(trim(e));
            tell(string(trim(e)) + " is an expression kov cannot read as TDL does: left as written");
            return false;
        }
        return true;
    }

    // One statement of TDL (no bracket in it): its MAC text into stmts, its
    // comment kept.
    void statement(string_view s)
    {
        if (dropped())
            return;
        // the comment
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\'' || c == '"') {
                // a .ASCII's delimiter may be a quote: its own reading
                // finds the comment
                if (ascii_statement(s))
                    return;
                i = past_quote(s, i) - 1;
            } else if (c == ';') {
                if (ascii_statement(s))
                    return;
                if (!expanding)
                    comment += (comment.empty() ? "" : " ") + string(s.substr(i));
                s = s.substr(0, i);
                break;
            }
        }
        if (ascii_statement(s))
            return;
        code(s);
    }

    // A .DEFINE read whole: its head (.DEFINE NAME [P1,%P2,P3(default)] =),
    // \x01, its body.
    void define(const string &text)
    {
        std::size_t body = text.find('\x01');
        string_view head(text.data(), body == string::npos ? text.size() : body);
        std::size_t i = skip_blanks(head, skip_blanks(head, 0) + 7), e = i;
        while (e < head.size() && !tdl_blank(head[e]) && head[e] != '[' && head[e] != '=')
            ++e;
        macro m;
        string name = upper(head.substr(i, e - i));
        std::size_t open = head.find('[', e), close = head.rfind(']');
        if (open != string_view::npos && close != string_view::npos && close > open)
            for (string_view p : operands_of(head.substr(open + 1, close - open - 1))) {
                p = trim(p);
                if (p.empty())
                    continue;
                std::size_t d = p.find('(');
                parameter q;
                q.name = upper(trim(p.substr(0, d)));
                if (d != string_view::npos && p.back() == ')')
                    q.given = string(p.substr(d + 1, p.size() - d - 2));
                m.parameters.push_back(q);
            }
        m.body = body == string::npos ? string() : text.substr(body + 1);
        if (!name.empty())
            macros[name] = std::move(m);
    }

    // A call of a .DEFINE macro: its body with the arguments put in as
    // TDL puts them, as text (in quotes too), and each of its lines read
    // as the input's; false when op is no macro.
    bool expand_call(string_view rest, const string &labels)
    {
        std::size_t e = 0;
        while (e < rest.size() && !tdl_blank(rest[e]))
            ++e;
        auto found = macros.find(upper(rest.substr(0, e)));
        if (found == macros.end())
            return false;
        const macro &m = found->second;
        std::vector<string> args;
        string_view text = trim(rest.substr(e));
        if (!text.empty())
            for (string_view a : arguments_of(text)) {
                a = trim(a);
                // TDL passes the text inside brackets
                if (a.size() >= 2 && a.front() == '[' && a.back() == ']')
                    a = a.substr(1, a.size() - 2);
                args.emplace_back(a);
            }
        std::map<string, string> value;
        for (std::size_t k = 0; k < m.parameters.size(); ++k) {
            const parameter &p = m.parameters[k];
            string v = k < args.size() ? args[k] : string();
            if (v.empty() && !p.given.empty())
                v = p.given;
            if (v.empty() && !p.name.empty() && p.name[0] == '%') {
                // a name of this expansion's own, of six characters
                char made[] = "%00000";
                for (unsigned k = ++made_names % 100000, d = 5; d > 0; k /= 10, --d)
                    made[d] = static_cast<char>('0' + k % 10);
                v = made;
            }
            value[p.name] = v;
        }
        // a quoted argument put inside the body's quotes ('A$') goes in
        // without its own quotes
        string body;
        char in_quote = 0;
        for (std::size_t i = 0; i < m.body.size();) {
            char c = m.body[i];
            if (tdl_begin(c)) {
                std::size_t w = i;
                i = name_end(m.body, i);
                auto v = value.find(upper(string_view(m.body).substr(w, i - w)));
                body += v == value.end() ? m.body.substr(w, i - w) : in_quote ? unquoted(v->second) : v->second;
            } else if (c == '\n') {
                in_quote = 0;
                body += c;
                ++i;
            } else if (c == '\'' || c == '"') {
                in_quote = in_quote == c ? 0 : in_quote ? in_quote : c;
                body += c;
                ++i;
            } else if (tdl_digit(c)) {
                std::size_t w = i;
                i = name_end(m.body, i);
                body += m.body.substr(w, i - w);
            } else {
                body += c;
                ++i;
            }
        }
        if (!labels.empty())
            stmts.push_back(labels);
        if (!expanding)
            comment = ";" + string(trim(rest)) + (comment.empty() ? "" : " " + comment);
        expanded += body.size();
        if (expanding >= 32 || expanded > (1u << 22)) {
            tell(string(rest.substr(0, e)) + " expands too deep or too much: the rest of it is left out");
            return true;
        }
        ++expanding;
        for (std::size_t p = 0; p <= body.size();) {
            std::size_t nl = body.find('\n', p);
            if (nl == string::npos)
                nl = body.size();
            string_view one(body.data() + p, nl - p);
            if (!trim(one).empty())
                pieces(one);
            p = nl + 1;
        }
        --expanding;
        return true;
    }

    // A text wholly in quotes without them; any other as it is.
    static string unquoted(string_view t)
    {
        if (t.size() >= 2 && (t[0] == '\'' || t[0] == '"') && past_quote(t, 0) == t.size() && t.back() == t[0])
            return string(t.substr(1, t.size() - 2));
        return string(t);
    }

    // The arguments of a call, cut at the commas outside quotes and
    // brackets.
    static std::vector<string_view> arguments_of(string_view s) { return cut_at_commas(s, '[', ']', false); }

    // The labels a statement begins with, from i (name: or name::, several
    // on a line, a ..local too): each with whether it is public (::) and
    // the blanks after it (none at the line's end); where the rest begins.
    struct label {
        string_view name, blanks;
        bool pub;
    };
    static std::size_t labels_of(string_view s, std::size_t i, std::vector<label> &labels)
    {
        while (i < s.size() && tdl_begin(s[i])) {
            std::size_t e = name_end(s, i + 1);
            string_view w = s.substr(i, e - i);
            if (e >= s.size() || s[e] != ':' || (w[0] == '.' && !is_local(w)))
                break;
            bool pub = e + 1 < s.size() && s[e + 1] == ':';
            std::size_t c = e + 1 + pub, b = skip_blanks(s, c);
            labels.push_back({w, b == s.size() ? string_view() : s.substr(c, b - c), pub});
            i = b;
        }
        return i;
    }

    // A label as kov writes it, and defined; the first global label of a
    // statement (scoped tells) begins the scope of the ..locals after it.
    string take_label(string_view w, bool &scoped)
    {
        if (w[0] != '.' && !scoped) {
            ++nm.scope;
            scoped = true;
        }
        string name = nm.written(w);
        defined(w);
        return name;
    }

    // The labels, then an assignment, a pseudo-op or an instruction.
    void code(string_view s)
    {
        std::vector<label> labels;
        std::size_t i = labels_of(s, skip_blanks(s, 0), labels);
        string out;
        std::vector<string> publics;
        bool scoped = false;
        for (const label &l : labels) {
            string name = take_label(l.name, scoped);
            if (l.pub)
                publics.push_back(name);
            out += (out.empty() ? "" : "\t! ") + name + ":" + string(l.blanks);
        }
        string_view rest = s.substr(i);
        if (trim(rest).empty() || !expand_call(trim(rest), out)) {
            if (!trim(rest).empty()) {
                string st;
                if (!assignment(rest, st, publics))
                    st = instruction(rest);
                if (!out.empty() && !st.empty() && st[0] != '\t' && st[0] != ' ' && out.back() == ':')
                    out += '\t';
                out += st;
            }
            if (!out.empty())
                stmts.push_back(out);
        }
        for (const string &p : publics)
            stmts.push_back("\tPUBLIC\t" + p);
        for (const string &x : nm.declare)
            stmts.push_back("\tEXTRN\t" + x);
        nm.declare.clear();
    }

    // name == e, name = e, name =: e, name ==: e, name =\ "prompt".
    bool assignment(string_view s, string &st, std::vector<string> &publics)
    {
        if (!tdl_begin(s[0]))
            return false;
        std::size_t e = name_end(s, 0);
        std::size_t q = skip_blanks(s, e);
        if (q >= s.size() || s[q] != '=')
            return false;
        string_view name = s.substr(0, e);
        std::size_t r = q + 1;
        bool fixed = r < s.size() && s[r] == '=';
        if (fixed)
            ++r;
        bool pub = r < s.size() && s[r] == ':';
        if (pub)
            ++r;
        // =\ "text": the value asked at assembly time (blanks may come first)
        std::size_t bs = skip_blanks(s, r);
        bool prompt = bs < s.size() && s[bs] == '\\';
        if (prompt)
            r = bs + 1;
        string written = nm.written(name);
        defined(name);
        string blanks1(s.substr(e, q - e));
        if (blanks1.empty())
            blanks1 = "\t";
        std::size_t v = skip_blanks(s, r);
        string gap(s.substr(r, v - r));
        if (gap.empty())
            gap = "\t";
        if (prompt) {
            for (const tdl_value &g : given)
                if (same_word(g.name, names::key_of(name)) || same_word(g.name, name)) {
                    unsigned n;
                    if (value_of(g.value, n))
                        known[upper(written)] = n;
                    st = written + blanks1 + "EQU" + gap + g.value;
                    return true;
                }
            tell(string(name) + " =\\ asks its value at assembly time (" + string(trim(s.substr(r))) +
                 "): give it with -D " + string(name) + "=VALUE");
            st = ";" + string(s);
            return true;
        }
        string value;
        bool read = expression(s.substr(v), value);
        // its value where the reading knows it: not from a false block,
        // and unknown after one it cannot tell
        unsigned n;
        const bool sure = told_blocks.unsure == 0;
        if (active() && sure && read && mac_value(value, n))
            known[upper(written)] = n;
        else if (active())
            known.erase(upper(written));
        ++counted[upper(written)];
        auto once = assigned.find(upper(written));
        fixed |= once != assigned.end() && once->second == 1;
        st = written + blanks1 + (fixed ? "EQU" : "SET") + gap + value;
        if (pub)
            publics.push_back(written);
        return true;
    }

    // A pseudo-op or an instruction, and its operands.
    string instruction(string_view s)
    {
        std::size_t e = 0;
        while (e < s.size() && !tdl_blank(s[e]))
            ++e;
        string_view op = s.substr(0, e);
        auto syn = synonyms.find(upper(op));
        string op_text;
        if (syn != synonyms.end()) {
            op_text = syn->second;
            op = op_text;
        }
        std::size_t o = skip_blanks(s, e);
        string gap(s.substr(e, o - e));
        string_view ops = s.substr(o);
        while (!ops.empty() && tdl_blank(ops.back()))
            ops.remove_suffix(1);
        string tail(s.substr(o + ops.size()));
        if (gap.empty() && !ops.empty())
            gap = "\t";
        if (op[0] != '.')
            return string(op) + gap + operands(ops, op) + tail;
        string uop = upper(op);
        if (listing_op(uop)) {
            if (uop == ".RADIX") {
                int r = std::atoi(string(trim(ops)).c_str());
                if (r == 2 || r == 8 || r == 10 || r == 16)
                    radix = r;
            }
            return ";" + string(s);
        }
        if (uop == ".SYN" || uop == ".OPSYN") {
            // NAME becomes another name of OP, from here on
            auto two = operands_of(ops);
            if (two.size() == 2 && active())
                synonyms[upper(trim(two[1]))] = string(trim(two[0]));
            return ";" + string(s);
        }
        if (uop == ".BYTE")
            return "DB" + gap + values(ops) + tail;
        if (uop == ".WORD")
            return "DW" + gap + values(ops) + tail;
        if (uop == ".BLKB")
            return "DS" + gap + values(ops) + tail;
        if (uop == ".BLKW") {
            string v;
            expression(ops, v);
            return "DS" + gap + "2*" + atomic(v) + tail;
        }
        if (uop == ".LOC") {
            // the relocatable counter is kept for .RELOC, at the first .LOC
            // after it
            string org = "ORG" + gap + values(ops) + tail;
            if (located || !relocates)
                return org;
            located = true;
            if (reloc_name.empty())
                reloc_name = nm.written("%RELOC");
            stmts.push_back(first_column + reloc_name + "\tDEFL\t$");
            return "\t" + org;
        }
        if (uop == ".RELOC") {
            if (!located)
                return ";" + string(s);  // already there
            located = false;
            return "ORG" + (gap.empty() ? string("\t") : gap) + reloc_name + tail;
        }
        if (uop == ".END") {
            ended = true;
            return "END" + gap + values(ops) + tail;
        }
        if (uop == ".INSERT")
            return "INCLUDE" + gap + string(ops) + tail;
        if (uop == ".INTERN" || uop == ".ENTRY")
            return "PUBLIC" + gap + values(ops) + tail;
        if (uop == ".EXTERN")
            return "EXTRN" + gap + values(ops) + tail;
        tell(string(op) + " is a TDL pseudo-op kov does not translate: left as written");
        return string(s);
    }

    string values(string_view ops)
    {
        string r;
        bool first = true;
        for (string_view v : operands_of(ops)) {
            string x;
            expression(v, x);
            r += (first ? "" : ",") + x;
            first = false;
        }
        return r;
    }

    // An instruction's operands: d(X) keeps its register, its displacement
    // read with registers as numbers; a register stays.
    string operands(string_view ops, string_view op)
    {
        if (trim(ops).empty())
            return string(ops);
        static const char *const register_names[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
        const unsigned positions = register_positions(op);
        string r;
        unsigned k = 0;
        for (string_view v : operands_of(ops)) {
            string_view t = trim(v);
            string x;
            bool named = k < 32 && (positions & (1u << k));  // (the 33rd operand of a statement names none)
            if (t.size() > 3 && t.back() == ')' && t.rfind('(') > 0) {
                std::size_t open = t.rfind('(');
                string_view reg = trim(t.substr(open + 1, t.size() - open - 2));
                if (same_word(reg, "X") || same_word(reg, "Y")) {
                    expression(t.substr(0, open), x, true);
                    x += "(" + string(reg) + ")";
                    r += (k++ ? "," : "") + x;
                    continue;
                }
                if (register_number(reg) >= 0)
                    tell(string(t) + " indexes " + string(reg) + ", which TDL's assembler writes with a stray 00 "
                                                                 "byte before the instruction: left as written");
            }
            if (t.size() == 3 && t[0] == '(' && same_word(t.substr(1, 1), "X") && t[2] == ')') {
                // a bare (X) is the value of X, 4: no indexed operand
                x = named ? "H" : "4";
            } else if (t.size() == 3 && t[0] == '(' && same_word(t.substr(1, 1), "Y") && t[2] == ')') {
                tell(string(t) + " stands alone: TDL reads it as the value of Y, not as an indexed operand: left "
                                 "as written");
                x = string(t);
            } else if (tdl_register(t)) {
                x = string(t);
            } else if (named) {
                // a register named by its number (MOV 1,2 is MOV C,D)
                unsigned n;
                if (value_of(t, n) && n <= 7) {
                    x = register_names[n];
                } else {
                    expression(t, x);
                    tell(string(t) + " names a register by a value kov does not know here: left as written");
                }
            } else {
                expression(t, x);
            }
            r += (k++ ? "," : "") + x;
        }
        return r;
    }

    // The operands (a bit each, from 0) in which an instruction names an
    // 8-bit register, M or an indexed operand: the word table's, TDL's SET
    // b,r as BIT (the table's SET is the directive), and none for a pair.
    static unsigned register_positions(string_view op)
    {
        if (same_word(op, "SET"))
            return 2;
        const word_info *row = word_lookup(op);
        if (!row || pair_mnemonic(op) || same_word(op, "LDAX") || same_word(op, "STAX") ||
            same_word(op, "DADX") || same_word(op, "DADY"))
            return 0;
        return row->registers;
    }

    // .ASCII, .ASCIS, .ASCIZ: a text between any two like characters,
    // [n] bytes, and a text that runs on to the next lines.
    bool ascii_statement(string_view s)
    {
        // labels before it (their names written once it is a .ASCII); a
        // public one is code()'s
        std::vector<label> before;
        std::size_t i = labels_of(s, skip_blanks(s, 0), before);
        if (std::any_of(before.begin(), before.end(), [](const label &l) { return l.pub; }))
            return false;
        std::size_t e = i;
        while (e < s.size() && !tdl_blank(s[e]))
            ++e;
        string op = upper(s.substr(i, e - i));
        if (op != ".ASCII" && op != ".ASCIS" && op != ".ASCIZ")
            return false;
        string labels;
        bool scoped = false;
        for (const label &l : before)
            labels += take_label(l.name, scoped) + ":";
        if (!labels.empty())
            labels += "\t";
        ascii_op = op;
        ascii_run(s.substr(skip_blanks(s, e)), labels + "DB\t");
        return true;
    }

    // The items of a .ASCII from s on; head goes before them.
    void ascii_run(string_view s, const string &head)
    {
        std::vector<string> items;
        std::size_t i = 0;
        if (ascii_open) {
            // the text that runs on: its line end is in it
            std::size_t close = find_character(s, ascii_delim, 0);
            string_view text = close == string_view::npos ? s : s.substr(0, close);
            if (!text.empty())
                items.push_back(mac_text(text));
            if (close == string_view::npos) {
                items.push_back("0DH");
                items.push_back("0AH");
                stmts.push_back("\tDB\t" + joined_items(items));
                return;
            }
            ascii_open = false;
            i = close + ascii_delim.size();
        }
        while (true) {
            i = skip_blanks(s, i);
            if (i >= s.size() || s[i] == ';')
                break;
            if (s[i] == '[') {
                auto [text, e] = within_brackets(s, i);
                string v;
                expression(text, v);
                items.push_back(v);
                i = e;
                continue;
            }
            const std::size_t from = character_end(s, i);
            const string d(s.substr(i, from - i));
            std::size_t close = find_character(s, d, from);
            if (close == string_view::npos) {
                string_view text = s.substr(from);
                if (!text.empty())
                    items.push_back(mac_text(text));
                items.push_back("0DH");
                items.push_back("0AH");
                ascii_open = true;
                ascii_delim = d;
                i = s.size();
                break;
            }
            if (close > from)
                items.push_back(mac_text(s.substr(from, close - from)));
            i = close + d.size();
        }
        if (i < s.size() && !expanding)
            comment += string(s.substr(i));
        if (!ascii_open && ascii_op == ".ASCIZ")
            items.push_back("0");
        if (!ascii_open && ascii_op == ".ASCIS" && !items.empty()) {
            string &last = items.back();
            if (last[0] == '\'') {
                // 'text' -> 'tex','t'+80H; a quote is written doubled, and
                // an escape is one character (a 0xFF stays 0FFH, the last
                // NUL of a run becomes 80H); a byte that has its high bit
                // already is written as its number, since 'c'+80H would run
                // past a byte
                string body = last.substr(1, last.size() - 2);
                std::size_t cut = 0;  // where its last character begins
                for (std::size_t k = 0; k < body.size();) {
                    cut = k;
                    k = body.compare(k, 2, "''") == 0 ? k + 2 : character_end(body, k);
                }
                string lastc;
                if (body[cut] == escapes::mark) {
                    const std::size_t nuls = escapes::run_length(string_view(body).substr(cut));
                    lastc = nuls ? "80H" : "0FFH";
                    if (nuls > 1) {
                        body.erase(cut);
                        escapes::append_run(body, nuls - 1);
                        cut = body.size();
                    }
                } else if (static_cast<unsigned char>(body[cut]) >= 0x80) {
                    lastc = hex_number(static_cast<unsigned char>(body[cut]));
                } else {
                    lastc = "'" + body.substr(cut) + "'+80H";
                }
                if (cut == 0)
                    last = lastc;
                else {
                    last = "'" + body.substr(0, cut) + "'";
                    items.push_back(lastc);
                }
            } else {
                last = "(" + last + ") OR 80H";
            }
        }
        if (items.empty()) {
            // no byte (a text that closes at the line's start): no DB
            if (!head.empty())
                stmts.push_back(head.substr(0, head.size() - 3));
            return;
        }
        string text = head.empty() ? "\tDB\t" : head;
        stmts.push_back(text + joined_items(items));
    }

    static string joined_items(const std::vector<string> &items)
    {
        string r;
        for (const string &it : items)
            r += (r.empty() ? "" : ",") + it;
        return r;
    }
};

} // namespace

// The reading is made twice: the first time for how often each name (a
// ..local in its scope, a name made in an expansion) is given a value, the
// second time to write; each time first looks at the names of every line,
// and whether there is a .RELOC.
struct tdl_reading::state {
    explicit state(const std::vector<tdl_value> &given) : given(given), first(given, scratch) {}
    const std::vector<tdl_value> &given;
    std::vector<std::pair<std::size_t, string>> scratch;  // what a reading tells that is not the writing's
    int reading = 0;
    std::size_t line = 0;
    reader first;
    std::optional<reader> second;
};

tdl_reading::tdl_reading(const std::vector<tdl_value> &given) : s(std::make_unique<state>(given)) {}
tdl_reading::~tdl_reading() = default;

void tdl_reading::prepare(string_view line)
{
    switch (s->reading) {
    case 0:
        s->first.look(line);
        break;
    case 1:
        s->first.line(line, ++s->line);
        break;
    default:
        s->second->look(line);
        s->second->relocates |= upper(line.substr(0, line.find(';'))).find(".RELOC") != string::npos;
    }
}

void tdl_reading::next_reading()
{
    if (++s->reading == 2) {
        // the second time, from what the first counted
        s->second.emplace(s->given, told);
        s->second->assigned = s->first.counted;
        s->second->live = s->first.kept;
        s->second->second = true;
    }
    s->line = 0;
}

void tdl_reading::write_again()
{
    s->reading = 1;
    s->scratch.clear();
    next_reading();
    s->second->tell_to(s->scratch);  // told at the first writing
}

string tdl_reading::write(string_view line) { return s->second->line(line, ++s->line); }
