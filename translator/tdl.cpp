#include "tdl.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>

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

std::size_t skip(string_view s, std::size_t i)
{
    while (i < s.size() && tdl_blank(s[i]))
        ++i;
    return i;
}

// A quoted text from i (at its quote): the index past its closing quote,
// or the end.
std::size_t past_quoted(string_view s, std::size_t i)
{
    char q = s[i];
    for (++i; i < s.size(); ++i)
        if (s[i] == q)
            return i + 1;
    return s.size();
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

    static string key_of(string_view w) { return upper(w.substr(0, 6)); }
    string local_key(string_view w) const { return std::to_string(scope) + ":" + key_of(w); }

    void met(string_view w)
    {
        if (w.size() >= 2 && w[0] == '.' && w[1] == '.')
            return;
        spellings[key_of(w)].insert(upper(w));
    }

    // What kov writes for a name as it stands here.
    const string &written(string_view w)
    {
        bool local = w.size() >= 2 && w[0] == '.' && w[1] == '.';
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
        return out.emplace(key, name).first->second;
    }
};

// ---- expressions -----------------------------------------------------

struct node {
    enum kind { leaf, paren, unary, binary } k = leaf;
    string text;  // a leaf's, an operator's
    std::unique_ptr<node> a, b;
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
                i = past_quoted(s, i) - 1;
            else if (std::strchr("@&!^#<>", c))
                plain = false;
        }
        if (plain)
            return in_place(out);
        i = 0;
        std::unique_ptr<node> n = sum();
        if (!n || skip(s, i) != s.size())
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
                std::size_t e = past_quoted(s, p);
                out += quoted(s.substr(p, e - p));
                p = e;
            } else if (tdl_digit(c) || tdl_begin(c)) {
                std::size_t e = p + 1;
                while (e < s.size() && tdl_char(s[e]))
                    ++e;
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
        string body(q.substr(1, q.size() >= 2 && q.back() == '"' ? q.size() - 2 : q.size() - 1));
        string r = "'";
        for (char c : body)
            r += c == '\'' ? string("''") : string(1, c);
        return r + "'";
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
        if (w.back() == '#')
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

    void blanks() { i = skip(s, i); }

    std::unique_ptr<node> bin(string op, std::unique_ptr<node> a, std::unique_ptr<node> b)
    {
        if (!a || !b)
            return nullptr;
        auto n = std::make_unique<node>();
        n->k = node::binary;
        n->text = std::move(op);
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // TDL's levels, from the loosest: + -; @; * /; & ! ^; < >; the unary
    // operators and the radix.
    std::unique_ptr<node> sum()
    {
        auto a = remainder();
        for (blanks(); a && i < s.size() && (s[i] == '+' || s[i] == '-'); blanks()) {
            string op(1, s[i++]);
            a = bin(op, std::move(a), remainder());
        }
        return a;
    }
    std::unique_ptr<node> remainder()
    {
        auto a = product();
        for (blanks(); a && i < s.size() && s[i] == '@'; blanks()) {
            ++i;
            a = bin("MOD", std::move(a), product());
        }
        return a;
    }
    std::unique_ptr<node> product()
    {
        auto a = logical();
        for (blanks(); a && i < s.size() && (s[i] == '*' || s[i] == '/'); blanks()) {
            string op(1, s[i++]);
            a = bin(op, std::move(a), logical());
        }
        return a;
    }
    std::unique_ptr<node> logical()
    {
        auto a = shift();
        for (blanks(); a && i < s.size() && (s[i] == '&' || s[i] == '!' || s[i] == '^'); blanks()) {
            char c = s[i++];
            a = bin(c == '&' ? "AND" : c == '!' ? "OR" : "XOR", std::move(a), shift());
        }
        return a;
    }
    std::unique_ptr<node> shift()
    {
        auto a = primary();
        for (blanks(); a && i < s.size() && (s[i] == '<' || s[i] == '>'); blanks()) {
            char c = s[i++];
            a = bin(c == '<' ? "SHL" : "SHR", std::move(a), primary());
        }
        return a;
    }
    std::unique_ptr<node> primary()
    {
        blanks();
        if (i >= s.size())
            return nullptr;
        char c = s[i];
        auto n = std::make_unique<node>();
        if (c == '+' || c == '-' || c == '#') {
            ++i;
            n->k = node::unary;
            n->text = c == '#' ? "NOT" : string(1, c);
            n->a = primary();
            return n->a ? std::move(n) : nullptr;
        }
        if (c == '^' && i + 1 < s.size()) {
            char r = upper(s[i + 1]);
            int base = r == 'H' ? 16 : r == 'D' ? 10 : r == 'O' || r == 'Q' ? 8 : r == 'B' ? 2 : 0;
            if (!base)
                return nullptr;
            i += 2;
            blanks();
            std::size_t e = i;
            while (e < s.size() && tdl_char(s[e]))
                ++e;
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
            ++i;
            return n;
        }
        if (c == '\'' || c == '"') {
            std::size_t e = past_quoted(s, i);
            n->text = quoted(s.substr(i, e - i));
            i = e;
            return n;
        }
        if (tdl_digit(c) || tdl_begin(c)) {
            std::size_t e = i + 1;
            while (e < s.size() && tdl_char(s[e]))
                ++e;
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

// The operands of a statement, cut at the commas outside quotes and
// parentheses.
std::vector<string_view> operands_of(string_view s)
{
    std::vector<string_view> ops;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'' || c == '"')
            i = past_quoted(s, i) - 1;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            ops.push_back(s.substr(from, i - from));
            from = i + 1;
        }
    }
    ops.push_back(s.substr(from));
    return ops;
}

string_view trim(string_view s)
{
    std::size_t a = skip(s, 0), b = s.size();
    while (b > a && tdl_blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

class reader {
public:
    reader(const std::vector<tdl_value> &given, std::vector<std::pair<std::size_t, string>> &told)
        : given(given), told(told)
    {
    }

    names nm;

    // The names of a line, for the first look (all of them, and where a
    // global label begins a scope).
    void look(string_view line)
    {
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ';')
                return;
            if (c == '\'' || c == '"') {
                i = past_quoted(line, i);
                continue;
            }
            if (tdl_begin(c)) {
                std::size_t e = i + 1;
                while (e < line.size() && tdl_char(line[e]))
                    ++e;
                string_view w = line.substr(i, e - i);
                if (w[0] != '.' || (w.size() > 1 && w[1] == '.'))
                    nm.met(w);
                i = e;
                continue;
            }
            ++i;
        }
    }

    // One line (its line end apart) in MAC's dialect.
    string line(string_view text, std::size_t number)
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
        if (define_depth || same_word(upper(trim(text)).substr(0, 7), ".DEFINE")) {
            // a macro kov does not translate: its lines as comments
            std::size_t i = 0;
            if (!define_depth) {
                string_view t = trim(text);
                tell(string(t.substr(0, t.find_first_of(" \t[=", 8))) +
                     " is a TDL macro, which kov does not translate: its lines are written as comments");
                // the body begins after the = (the parameters' brackets before it)
                i = text.find('=');
                if (i == string_view::npos)
                    i = text.size();
            }
            for (; i < text.size(); ++i) {
                if (text[i] == '[')
                    ++define_depth;
                else if (text[i] == ']' && define_depth && --define_depth == 0)
                    break;
            }
            string r = ";" + string(text.substr(0, i < text.size() ? i + 1 : i));
            if (i + 1 < text.size() && !trim(text.substr(i + 1)).empty()) {
                lead_text.clear();
                pieces(text.substr(i + 1));
                string more = joined("\t");
                return more + (more.empty() ? "" : "\t") + r;
            }
            return r;
        }
        // the leading blanks of the line stay before its first statement
        std::size_t lead = skip(text, 0);
        string_view rest = text.substr(lead);
        lead_text = string(text.substr(0, lead));
        pieces(rest);
        return joined(lead_text);
    }

private:
    const std::vector<tdl_value> &given;
    std::vector<std::pair<std::size_t, string>> &told;
    std::size_t at = 0;
    int radix = 10;
    std::vector<string> stmts;
    string comment, lead_text;
    // the .IFx blocks open, and a .DEFINE being dropped (its depth)
    std::vector<int> blocks;  // 0: an IF block, 1: a .DEFINE
    int define_depth = 0;     // the brackets open in a .DEFINE
    bool ended = false;       // past .END
    bool ascii_open = false;  // a .ASCII text runs on
    char ascii_delim = 0;
    string ascii_op;

    void tell(string text) { told.emplace_back(at, std::move(text)); }

    string joined(const string &lead)
    {
        string r;
        for (std::size_t k = 0; k < stmts.size(); ++k) {
            if (k == 0) {
                r = stmts[k];
            } else {
                r += "\t! ";
                string_view st = stmts[k];
                r += string(trim(st));
            }
        }
        if (!stmts.empty() && !lead.empty() && r.compare(0, lead.size(), lead) != 0)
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
                    i = past_quoted(s, i) - 1;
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
                if (c == '[' && !in_comment)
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
                close_block(s.substr(cut + 1), s);
                std::size_t n = skip(s, cut + 1);
                if (n < s.size() && s[n] == '[') {
                    s = s.substr(n + 1);
                    continue;
                }
            }
            s = s.substr(cut + 1);
        }
    }

    static std::size_t past_brackets(string_view s, std::size_t i)
    {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '[')
                ++depth;
            else if (s[i] == ']' && --depth == 0)
                return i + 1;
        }
        return s.size();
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
        string v;
        bool read = expression(arg, v);
        string a = atomic(v);
        string cond;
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
            bool defined = nm.spellings.count(names::key_of(arg)) > 0 && defined_names.count(names::key_of(arg));
            cond = (defined == (op == ".IFDEF")) ? "1" : "0";
            read = true;
        } else if (op == ".IF1") {
            cond = "0";
            read = true;
        } else if (op == ".IF2") {
            cond = "1";
            read = true;
        } else {
            read = false;
        }
        if (!read) {
            tell(string(h) + ",[ is a block kov cannot read: left as written");
            stmts.push_back(string(head) + "[");
            blocks.push_back(2);
            return;
        }
        stmts.push_back("\tIF\t" + cond);
        blocks.push_back(0);
    }

    void close_block(string_view after, string_view)
    {
        int kind = blocks.back();
        std::size_t n = skip(after, 0);
        bool otherwise = n < after.size() && after[n] == '[';
        if (kind == 0) {
            stmts.push_back(otherwise ? "\tELSE" : "\tENDIF");
            if (otherwise)
                return;
        }
        if (kind == 2)
            stmts.push_back("]");
        blocks.pop_back();
    }

public:
    std::set<string> defined_names;
    // how often each name is given a value with = or ==: one given once
    // is written with EQU, which may be used before it
    std::map<string, int> assigned;

private:
    static string atomic(const string &v)
    {
        for (char c : v)
            if (!tdl_char(c) && c != '$')
                return "(" + v + ")";
        return v;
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
        // the comment
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\'' || c == '"') {
                // a .ASCII's delimiter may be a quote: its own reading
                // finds the comment
                if (ascii_statement(s))
                    return;
                i = past_quoted(s, i) - 1;
            } else if (c == ';') {
                if (ascii_statement(s))
                    return;
                comment += (comment.empty() ? "" : " ") + string(s.substr(i));
                s = s.substr(0, i);
                break;
            }
        }
        if (ascii_statement(s))
            return;
        code(s);
    }

    // The labels, then an assignment, a pseudo-op or an instruction.
    void code(string_view s)
    {
        std::size_t i = skip(s, 0);
        string out;
        std::vector<string> publics;
        // labels: name: or name::, several on a line; a global one begins
        // the scope of the ..locals after it
        bool scoped = false;
        while (i < s.size() && tdl_begin(s[i])) {
            std::size_t e = i + 1;
            while (e < s.size() && tdl_char(s[e]))
                ++e;
            if (e >= s.size() || s[e] != ':')
                break;
            string_view w = s.substr(i, e - i);
            if (w[0] != '.' || (w.size() > 1 && w[1] == '.')) {
                if (w[0] != '.' && !scoped) {
                    ++nm.scope;
                    scoped = true;
                }
                string name = nm.written(w);
                std::size_t c = e + 1;
                if (c < s.size() && s[c] == ':') {
                    ++c;
                    publics.push_back(name);
                }
                if (!out.empty())
                    out += "\t! ";
                out += name + ":";
                i = c;
                std::size_t b = skip(s, i);
                if (b == s.size())
                    break;
                out += string(s.substr(i, b - i));
                i = b;
                continue;
            }
            break;
        }
        string_view rest = s.substr(i);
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
        for (const string &p : publics)
            stmts.push_back("\tPUBLIC\t" + p);
    }

    // name == e, name = e, name =: e, name ==: e, name =\ "prompt".
    bool assignment(string_view s, string &st, std::vector<string> &publics)
    {
        std::size_t e = 0;
        if (!tdl_begin(s[0]))
            return false;
        while (e < s.size() && tdl_char(s[e]))
            ++e;
        std::size_t q = skip(s, e);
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
        std::size_t bs = skip(s, r);
        bool prompt = bs < s.size() && s[bs] == '\\';
        if (prompt)
            r = bs + 1;
        string written = nm.written(name);
        string blanks1(s.substr(e, q - e));
        if (blanks1.empty())
            blanks1 = "\t";
        std::size_t v = skip(s, r);
        string gap(s.substr(r, v - r));
        if (gap.empty())
            gap = "\t";
        if (prompt) {
            for (const tdl_value &g : given)
                if (same_word(g.name, names::key_of(name)) || same_word(g.name, name)) {
                    st = written + blanks1 + "EQU" + gap + g.value;
                    return true;
                }
            tell(string(name) + " =\\ asks its value at assembly time (" + string(trim(s.substr(r))) +
                 "): give it with -D " + string(name) + "=VALUE");
            st = ";" + string(s);
            return true;
        }
        string value;
        expression(s.substr(v), value);
        fixed |= assigned[names::key_of(name)] == 1;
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
        std::size_t o = skip(s, e);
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
        if (uop == ".LOC")
            return "ORG" + gap + values(ops) + tail;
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
    string operands(string_view ops, string_view)
    {
        if (trim(ops).empty())
            return string(ops);
        string r;
        bool first = true;
        for (string_view v : operands_of(ops)) {
            string_view t = trim(v);
            string x;
            if (t.size() > 3 && t.back() == ')') {
                std::size_t open = t.rfind('(');
                string_view reg = trim(t.substr(open + 1, t.size() - open - 2));
                if (open > 0 && (same_word(reg, "X") || same_word(reg, "Y"))) {
                    expression(t.substr(0, open), x, true);
                    x += "(" + string(reg) + ")";
                    r += (first ? "" : ",") + x;
                    first = false;
                    continue;
                }
            }
            if (t.size() == 3 && t[0] == '(' && (same_word(t.substr(1, 1), "X") || same_word(t.substr(1, 1), "Y")) &&
                t[2] == ')')
                tell(string(t) + " stands alone: TDL reads it as the value of " + string(t.substr(1, 1)) +
                     ", not as an indexed operand: left as written");
            if (tdl_register(t))
                x = string(t);
            else
                expression(t, x);
            r += (first ? "" : ",") + x;
            first = false;
        }
        return r;
    }

    // .ASCII, .ASCIS, .ASCIZ: a text between any two like characters,
    // [n] bytes, and a text that runs on to the next lines.
    bool ascii_statement(string_view s)
    {
        std::size_t i = skip(s, 0);
        // labels before it (their names written once it is a .ASCII)
        std::vector<string_view> before;
        while (i < s.size() && tdl_begin(s[i]) && (s[i] != '.' || (i + 1 < s.size() && s[i + 1] == '.'))) {
            std::size_t e = i + 1;
            while (e < s.size() && tdl_char(s[e]))
                ++e;
            if (e >= s.size() || s[e] != ':' || (e + 1 < s.size() && s[e + 1] == ':'))
                return false;
            before.push_back(s.substr(i, e - i));
            i = skip(s, e + 1);
        }
        std::size_t e = i;
        while (e < s.size() && !tdl_blank(s[e]))
            ++e;
        string op = upper(s.substr(i, e - i));
        if (op != ".ASCII" && op != ".ASCIS" && op != ".ASCIZ")
            return false;
        string labels;
        bool scoped = false;
        for (string_view w : before) {
            if (w[0] != '.' && !scoped) {
                ++nm.scope;
                scoped = true;
            }
            labels += nm.written(w) + ":";
        }
        if (!labels.empty())
            labels += "\t";
        ascii_op = op;
        ascii_run(s.substr(skip(s, e)), labels + "DB\t");
        if (!stmts.empty() && !lead_text.empty())
            stmts.back() = stmts.back();
        return true;
    }

    // The items of a .ASCII from s on; head goes before them.
    void ascii_run(string_view s, const string &head)
    {
        std::vector<string> items;
        std::size_t i = 0;
        if (ascii_open) {
            // the text that runs on: its line end is in it
            std::size_t close = s.find(ascii_delim);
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
            i = close + 1;
        }
        while (true) {
            i = skip(s, i);
            if (i >= s.size() || s[i] == ';')
                break;
            if (s[i] == '[') {
                std::size_t e = past_brackets(s, i);
                string v;
                expression(s.substr(i + 1, e - i - 2), v);
                items.push_back(v);
                i = e;
                continue;
            }
            char d = s[i];
            std::size_t close = s.find(d, i + 1);
            if (close == string_view::npos) {
                string_view text = s.substr(i + 1);
                if (!text.empty())
                    items.push_back(mac_text(text));
                items.push_back("0DH");
                items.push_back("0AH");
                ascii_open = true;
                ascii_delim = d;
                i = s.size();
                break;
            }
            if (close > i + 1)
                items.push_back(mac_text(s.substr(i + 1, close - i - 1)));
            i = close + 1;
        }
        if (i < s.size())
            comment += string(s.substr(i));
        if (!ascii_open && ascii_op == ".ASCIZ")
            items.push_back("0");
        if (!ascii_open && ascii_op == ".ASCIS" && !items.empty()) {
            string &last = items.back();
            if (last[0] == '\'') {
                // 'text' -> 'tex','t'+80H; a quote is written doubled
                string body = last.substr(1, last.size() - 2);
                std::size_t cut = body.size() >= 2 && body.compare(body.size() - 2, 2, "''") == 0 ? body.size() - 2
                                                                                               : body.size() - 1;
                string lastc = "'" + body.substr(cut) + "'+80H";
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

    static string mac_text(string_view t)
    {
        string r = "'";
        for (char c : t)
            r += c == '\'' ? string("''") : string(1, c);
        return r + "'";
    }
};

} // namespace

string tdl_read(string_view text, const std::vector<tdl_value> &given,
                std::vector<std::pair<std::size_t, string>> &told)
{
    reader rd(given, told);
    // the first look: the names, and which are defined
    auto lines = [&](auto each) {
        std::size_t n = 0;
        for (std::size_t p = 0; p < text.size();) {
            std::size_t nl = text.find('\n', p);
            std::size_t e = nl == string_view::npos ? text.size() : nl;
            std::size_t end = e > p && text[e - 1] == '\r' ? e - 1 : e;
            each(text.substr(p, end - p), text.substr(end, (nl == string_view::npos ? e : nl + 1) - end), ++n);
            p = nl == string_view::npos ? text.size() : nl + 1;
        }
    };
    lines([&](string_view line, string_view, std::size_t) {
        rd.look(line);
        std::size_t i = skip(line, 0), e = i;
        while (e < line.size() && tdl_char(line[e]))
            ++e;
        std::size_t q = skip(line, e);
        if (e > i && ((e < line.size() && line[e] == ':') || (q < line.size() && line[q] == '=')))
            rd.defined_names.insert(names::key_of(line.substr(i, e - i)));
        if (e > i && q < line.size() && line[q] == '=')
            ++rd.assigned[names::key_of(line.substr(i, e - i))];
    });
    rd.nm.scope = 0;
    string out;
    out.reserve(text.size() + text.size() / 4);
    lines([&](string_view line, string_view eol, std::size_t n) {
        out += rd.line(line, n);
        out += eol;
    });
    return out;
}
