/*
 * Turns the text of an operand into a tree of terms and operators, then computes from that tree or
 * writes it anew. The parser fills an expression whose nodes hold offsets into the text and
 * indices of their operands, so the same text must be handed in again with the tree. From there
 * three walks part ways: value_of computes a 16-bit value, edits_of collects small changes that
 * leave the rest of the text alone, and c_form writes the whole operand again in C's operators.
 * The walks recurse down the tree, which is why parsing bounds its depth.
 */
#include "expression.h"

#include <algorithm>
#include <cstring>

#include "symbols.h"
#include "target.h"
#include "words.h"

using std::string;
using std::string_view;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The word operators, by name.
expr_op word_operator(string_view w)
{
    struct named { const char *name; expr_op op; };
    static const named words[] = {
        {"OR", expr_op::or_}, {"XOR", expr_op::xor_}, {"AND", expr_op::and_}, {"NOT", expr_op::not_},
        {"HIGH", expr_op::high}, {"LOW", expr_op::low}, {"EQ", expr_op::eq}, {"NE", expr_op::ne},
        {"LT", expr_op::lt}, {"LE", expr_op::le}, {"GT", expr_op::gt}, {"GE", expr_op::ge},
        {"MOD", expr_op::mod}, {"SHL", expr_op::shl}, {"SHR", expr_op::shr},
    };
    // The operators in the table have two (OR) to four letters (HIGH), so other words are turned
    // away without a search; a longer operator in the table would need a wider bound here.
    if (w.size() < 2 || w.size() > 4)
        return expr_op::none;
    for (const named &n : words)
        if (same_word(w, n.name))
            return n.op;
    return expr_op::none;
}

// The characters of a quoted text (its doubled quotes single); false when
// it is not closed.
bool quoted_chars(string_view text, std::size_t at, std::size_t end, string &chars)
{
    // text[at] must be the opening quote, and the closing one must be the last character before
    // end: 'A'B is refused. Two quotes together count as one character, so '''' gives a single
    // quote, while '' gives true with chars empty, which callers must allow for.
    char q = text[at];
    chars.clear();
    for (std::size_t i = at + 1; i < end; ++i) {
        if (text[i] == q) {
            if (i + 1 < end && text[i + 1] == q) {
                chars += q;
                ++i;
                continue;
            }
            return i + 1 == end;
        }
        chars += text[i];
    }
    return false;
}

// The value of a number as MAC reads it ($ ignored, H O Q B D suffixes).
bool number_value(string_view token, unsigned &v)
{
    string digits;
    for (char c : token)
        if (c != '$')
            digits += upper(c);
    if (digits.empty())
        return false;
    // The last character alone decides the base, so 1B is binary 1 and 0BH is 11. Without a suffix
    // a D is added, so that the pop_back below has a letter to drop in each case.
    unsigned base = 10;
    switch (digits.back()) {
    case 'H': base = 16; break;
    case 'O': case 'Q': base = 8; break;
    case 'B': base = 2; break;
    case 'D': base = 10; break;
    default: digits += 'D';
    }
    digits.pop_back();
    // v is built up as the digits are read, so a false return can leave a part of the number in
    // it: 12X leaves 12.
    v = 0;
    for (char c : digits) {
        unsigned d = is_digit(c) ? unsigned(c - '0') : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : 99;
        if (d >= base)
            return false;
        // The mask at each step makes a number too large wrap round: 10001H becomes 1.
        v = (v * base + d) & 0xFFFF;
    }
    return !digits.empty();
}

// Recursive descent with a method for each level of precedence, from alternatives (lowest) to
// primary. A method takes its text from `at` on and returns the index of its node, or -1 on
// failure. Operands are held by index, since adding a node may move the vector's storage. An
// operand's node is made before the operator's, so the root comes last.
class parser {
    string_view text;
    expression &e;
    std::size_t at = 0;
    bool failed = false;

    void blanks()
    {
        while (at < text.size() && is_blank(text[at]))
            ++at;
    }
    // The word at the current place (name characters), not taken.
    string_view peek_word()
    {
        // Blanks are skipped for good even though the word is not taken, so after a peek `at`
        // stands at the first character of what follows.
        blanks();
        std::size_t w = at;
        while (w < text.size() && is_name_char(text[w]))
            ++w;
        return text.substr(at, w - at);
    }
    expr_op peek_operator()
    {
        string_view w = peek_word();
        return w.empty() || is_digit(w[0]) ? expr_op::none : word_operator(w);
    }
    bool take(char c)
    {
        blanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    int fail()
    {
        // The flag stays set for the rest of the parse: primary then returns at once, and the
        // loops above it end once they find no further operator to take.
        failed = true;
        return -1;
    }
    int node(expr_node::kind_t kind, std::size_t from, std::size_t to, expr_op op = expr_op::none, int a = -1,
             int b = -1)
    {
        // A leaf has depth 1 and an operator one more than its deeper operand. The check is needed
        // besides the parser's nesting count, because a chain read by a loop nests the tree and
        // not the parser: 499 ORs in a row give depth 500 and pass, one more is refused.
        unsigned depth = 1;
        for (int k : {a, b})
            if (k >= 0)
                depth = std::max(depth, e.nodes[static_cast<std::size_t>(k)].depth + 1);
        if (depth > expression_depth)
            return deep();
        e.nodes.push_back({kind, op, depth, from, to, a, b});
        return static_cast<int>(e.nodes.size() - 1);
    }
    int deep()
    {
        e.too_deep = true;
        return fail();
    }
    // the parser's own descent: as deep as the tree it makes, so bounded alike
    unsigned nesting = 0;
    int binary(expr_op op, int a, int b)
    {
        // A failed operand is -1 and must be caught before it is used as an index.
        if (a < 0 || b < 0)
            return fail();
        return node(expr_node::binary, e.nodes[a].at, e.nodes[b].end, op, a, b);
    }

    int primary()
    {
        blanks();
        if (failed || at >= text.size())
            return fail();
        // Counts this call only while it lasts, so terms side by side do not add up, but
        // parentheses and signs within one another do.
        const descent d(nesting);
        if (d.deep())
            return deep();
        const std::size_t from = at;
        char c = text[at];
        if (take('(')) {
            int inner = alternatives();
            if (!take(')') || inner < 0)
                return fail();
            return node(expr_node::group, from, at, expr_op::none, inner);
        }
        if (c == '-' || c == '+') {
            // The sign takes just the next primary and so binds tighter than * and /: -2/2 is
            // (-2)/2, which is 0FFFEH/2 or 7FFFH.
            ++at;
            int a = primary();
            if (a < 0)
                return fail();
            return node(expr_node::unary, from, e.nodes[a].end, c == '-' ? expr_op::neg : expr_op::pos, a);
        }
        if (class_of(c) & quote) {
            std::size_t end = at + 1;
            // A closing quote with the same quote right after it is a doubled one inside the text,
            // so the search goes on behind the pair.
            for (;;) {
                std::size_t close = text.find(c, end);
                if (close == string_view::npos)
                    return fail();
                end = close + 1;
                if (end < text.size() && text[end] == c)
                    ++end;
                else
                    break;
            }
            at = end;
            return node(expr_node::text, from, end);
        }
        expr_op op = peek_operator();
        // HIGH, LOW and NOT may stand where a term is expected and still take a whole sum or
        // relation: 2*HIGH 1234H+1 is 2*(HIGH 1235H), 24H.
        if (op == expr_op::not_ || op == expr_op::high || op == expr_op::low)
            return negations();
        string_view w = peek_word();
        if (w.empty())
            return fail();
        at += w.size();
        if (is_digit(w[0]))
            return node(expr_node::number, from, at);
        // Only a $ by itself stands for the current address; a longer word with a $ in front goes
        // on to be a name.
        if (w == "$")
            return node(expr_node::here, from, at);
        if (same_word(w, "NUL")) {
            // NUL takes the rest of the text, whatever it is
            e.has_nul = true;
            std::size_t end = text.size();
            while (end > at && is_blank(text[end - 1]))
                --end;
            // With nothing left to read, the loops of the callers stop by themselves.
            at = text.size();
            return node(expr_node::nul, from, end);
        }
        if (!(class_of(w[0]) & name_begin) && w[0] != '$')
            return fail();
        // An operator's word where a term is due, as in 1+MOD, is an error and not a symbol's
        // name.
        if (op != expr_op::none)
            return fail();
        return node(expr_node::name, from, at);
    }
    int products()
    {
        int v = primary();
        for (;;) {
            // The word operator is looked up before the signs are tried, and a sign then
            // overwrites op. Each round makes the result so far the left operand, so operators of
            // this level group from the left: 16/4*2 is 8.
            expr_op op = peek_operator();
            if (take('*'))
                op = expr_op::mul;
            else if (take('/'))
                op = expr_op::div;
            else if (op == expr_op::mod || op == expr_op::shl || op == expr_op::shr)
                at += peek_word().size();
            else
                return v;
            v = binary(op, v, primary());
        }
    }
    int sums()
    {
        int v = products();
        for (;;) {
            if (take('+'))
                v = binary(expr_op::add, v, products());
            else if (take('-'))
                v = binary(expr_op::sub, v, products());
            else
                return v;
        }
    }
    // the relations, by word or by sign (= < > <= >= <>)
    expr_op take_relation()
    {
        expr_op op = peek_operator();
        // This counts on eq to ge standing together in expr_op, as relation and the table of MAC's
        // words do.
        if (op >= expr_op::eq && op <= expr_op::ge) {
            at += peek_word().size();
            return op;
        }
        blanks();
        if (at >= text.size())
            return expr_op::none;
        char c = text[at], d = at + 1 < text.size() ? text[at + 1] : 0;
        if (c == '=')
            return ++at, expr_op::eq;
        // The signs of two characters must be tried before < and > alone, or A<=B would be read as
        // A<B with a stray = after it.
        if (c == '<' && d == '>')
            return at += 2, expr_op::ne;
        if (c == '<' && d == '=')
            return at += 2, expr_op::le;
        if (c == '>' && d == '=')
            return at += 2, expr_op::ge;
        if (c == '<')
            return ++at, expr_op::lt;
        if (c == '>')
            return ++at, expr_op::gt;
        return expr_op::none;
    }
    int comparisons()
    {
        int v = sums();
        // Relations in a row group from the left and compare the earlier result: 1 EQ 1 EQ 1 is
        // 0FFFFH EQ 1, which is 0.
        for (expr_op op; (op = take_relation()) != expr_op::none;)
            v = binary(op, v, sums());
        return v;
    }
    int negations()
    {
        expr_op op = peek_operator();
        if (op != expr_op::not_ && op != expr_op::high && op != expr_op::low)
            return comparisons();
        // peek_operator has already skipped the blanks, so the node begins at the operator's word.
        const std::size_t from = at;
        at += peek_word().size();
        const descent d(nesting);
        if (d.deep())
            return deep();
        // Calling itself allows NOT NOT A, and the operand reaches as far as a relation but not
        // past an AND: NOT A EQ B AND C is (NOT (A EQ B)) AND C.
        int a = negations();
        if (a < 0)
            return fail();
        return node(expr_node::unary, from, e.nodes[a].end, op, a);
    }
    int conjunctions()
    {
        int v = negations();
        while (peek_operator() == expr_op::and_) {
            at += peek_word().size();
            v = binary(expr_op::and_, v, negations());
        }
        return v;
    }
    int alternatives()
    {
        int v = conjunctions();
        for (;;) {
            // OR and XOR share one level and are taken from left to right: 1 OR 2 XOR 3 is 3 XOR
            // 3, which is 0.
            expr_op op = peek_operator();
            if (op != expr_op::or_ && op != expr_op::xor_)
                return v;
            at += peek_word().size();
            v = binary(op, v, conjunctions());
        }
    }

public:
    parser(string_view t, expression &x) : text(t), e(x) {}
    bool parse()
    {
        // The expression is cleared first, so a caller may use the same one for several texts.
        e.nodes.clear();
        e.has_nul = e.too_deep = false;
        e.root = alternatives();
        blanks();
        // Text left over makes the parse fail, yet root may then still point at the part that was
        // read, as for 1 2. Callers must go by the result returned here and not by root alone.
        return !failed && e.root >= 0 && at == text.size();
    }
};

// The value of node n; its names' values from `names`, or the symbols'
// known so far (known_value) without it.
bool value_of(string_view text, const expression &e, int n, unsigned &v, const name_values *names = nullptr)
{
    const expr_node &x = e.nodes[n];
    unsigned a = 0, b = 0;
    switch (x.kind) {
    case expr_node::number:
        return number_value(text.substr(x.at, x.end - x.at), v);
    case expr_node::text: {
        string chars;
        if (!quoted_chars(text, x.at, x.end, chars) || chars.empty() || chars.size() > 2)
            return false;
        // the first character in the low byte
        v = static_cast<unsigned char>(chars[0]);
        // 'AB' is 41H in the low byte and 42H in the high one, 4241H.
        if (chars.size() == 2)
            v |= static_cast<unsigned>(static_cast<unsigned char>(chars[1])) << 8;
        return true;
    }
    case expr_node::name:
        return names ? (*names)(text.substr(x.at, x.end - x.at), v) : known_value(text.substr(x.at, x.end - x.at), v);
    // Neither the current address nor what follows a NUL is known here, so an expression that
    // holds one has no value.
    case expr_node::here:
    case expr_node::nul:
        return false;
    case expr_node::group:
        return value_of(text, e, x.a, v, names);
    case expr_node::unary:
        if (!value_of(text, e, x.a, a, names))
            return false;
        switch (x.op) {
        case expr_op::neg: v = (0 - a) & 0xFFFF; break;
        case expr_op::not_: v = ~a & 0xFFFF; break;
        case expr_op::high: v = a >> 8 & 0xFF; break;
        case expr_op::low: v = a & 0xFF; break;
        default: v = a;
        }
        return true;
    case expr_node::binary:
        break;
    }
    if (!value_of(text, e, x.a, a, names) || !value_of(text, e, x.b, b, names))
        return false;
    // True is all sixteen bits set, which lets AND, OR, XOR and NOT work on truths bit by bit.
    auto truth = [](bool t) { return t ? 0xFFFFu : 0u; };
    switch (x.op) {
    case expr_op::or_: v = a | b; break;
    case expr_op::xor_: v = a ^ b; break;
    case expr_op::and_: v = a & b; break;
    case expr_op::eq: v = truth(a == b); break;
    case expr_op::ne: v = truth(a != b); break;
    case expr_op::lt: v = truth(a < b); break;
    case expr_op::le: v = truth(a <= b); break;
    case expr_op::gt: v = truth(a > b); break;
    case expr_op::ge: v = truth(a >= b); break;
    case expr_op::add: v = (a + b) & 0xFFFF; break;
    case expr_op::sub: v = (a - b) & 0xFFFF; break;
    case expr_op::mul: v = (a * b) & 0xFFFF; break;
    // A zero divisor gives no value, here and for MOD, instead of a division that C++ leaves
    // undefined.
    case expr_op::div: if (!b) return false; v = a / b; break;
    case expr_op::mod: if (!b) return false; v = a % b; break;
    // A count above 15 has moved all sixteen bits out. The test also keeps a count such as -1,
    // which is 0FFFFH here, from reaching C++'s shift, where it is undefined.
    case expr_op::shl: v = b > 15 ? 0 : (a << b) & 0xFFFF; break;
    case expr_op::shr: v = b > 15 ? 0 : a >> b; break;
    default: return false;
    }
    return true;
}

bool relation(const expr_node &x) { return x.kind == expr_node::binary && x.op >= expr_op::eq && x.op <= expr_op::ge; }

bool truth_of(const expression &e, int n)
{
    // Bitwise operators on values of 0 and 0FFFFH give one of those two again, while arithmetic
    // need not: minus 0FFFFH is 1. Both operands must qualify, since (A EQ B) AND 1 can be 1.
    const expr_node &x = e.nodes[n];
    switch (x.kind) {
    case expr_node::nul: return true;
    case expr_node::group: return truth_of(e, x.a);
    case expr_node::unary: return x.op == expr_op::not_ && truth_of(e, x.a);
    case expr_node::binary:
        if (relation(x))
            return true;
        if (x.op == expr_op::and_ || x.op == expr_op::or_ || x.op == expr_op::xor_)
            return truth_of(e, x.a) && truth_of(e, x.b);
        return false;
    default: return false;
    }
}

bool shift(const expr_node &x) { return x.kind == expr_node::binary && (x.op == expr_op::shl || x.op == expr_op::shr); }

// A number without the $ inside it, which MAC ignores (1$1 is 11).
string without_dollars(string_view number)
{
    string r;
    for (char c : number)
        if (c != '$')
            r += c;
    return r;
}

// One character as a value every assembler reads alike.
string character(unsigned char c)
{
    // Quotes are written as numbers because assemblers differ on a quote inside a quoted
    // character: an apostrophe becomes 39.
    if (c >= 0x20 && c < 0x7F && c != '\'' && c != '"')
        return string("'") + static_cast<char>(c) + "'";
    return std::to_string(c);
}

// Two characters as the 16-bit value MAC gives them, the first in the low
// byte: 'A'+'B'*256.
string two_characters(const string &chars)
{
    return character(static_cast<unsigned char>(chars[0])) + "+" + character(static_cast<unsigned char>(chars[1])) +
           "*256";
}

// MAC's words for the relations, by expr_op from eq on.
constexpr const char *relation_words[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};

// Walks the tree and appends edits to out, with places that all refer to the unchanged text. A
// node's own edits come before those of its operands, so the list is not in the order of the text.
// For 1+2 SHL 3 it holds an opening parenthesis at 2 and a closing one at 9.
struct edits_of {
    string_view text;
    const expression &e;
    bool text_item, rename;
    std::vector<expr_edit> &out;
    // Set once, while still empty, so the caller must hand in an empty view; it points into the
    // text and lasts no longer than that does.
    string_view &dollar_number;
    const target_row &t = target();

    void wrap(const expr_node &x, const char *open = "(", const char *close = ")")
    {
        // Both edits have length 0 and only insert, so what lies between them can still get edits
        // of its own.
        out.push_back({x.at, 0, open});
        out.push_back({x.end, 0, close});
    }
    // A relation written by its sign (= < > <= >= <>): MAC's word instead,
    // with blanks around it.
    void relation_word(const expr_node &x)
    {
        // Between the two operands stand only blanks and the operator. One written as a word meets
        // no sign here and is left as it is.
        std::size_t i = e.nodes[x.a].end, end = e.nodes[x.b].at;
        while (i < end && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= end || !std::strchr("=<>", text[i]))
            return;
        // The sign is two characters for <>, <= and >=, and one otherwise. Blanks are added only
        // where there are none: A<=B becomes A LE B.
        std::size_t n = i + 1 < end && std::strchr("=>", text[i + 1]) && text[i] != '=' ? 2 : 1;
        string w = relation_words[static_cast<int>(x.op) - static_cast<int>(expr_op::eq)];
        bool before = i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t');
        bool after = i + n < text.size() && (text[i + n] == ' ' || text[i + n] == '\t');
        out.push_back({i, n, (before ? "" : " ") + w + (after ? "" : " ")});
    }
    // The left operand of / MOD SHR where the target divides and shifts
    // signed: masked to 16 bits, unless it is a number or its value is
    // known to have bit 15 clear.
    void unsigned_operand(int a)
    {
        const expr_node &x = e.nodes[a];
        // v has a value only after value_of returns true, so the order of the tests matters.
        unsigned v;
        if (x.kind == expr_node::number || x.kind == expr_node::text || (value_of(text, e, a, v) && v < 0x8000))
            return;
        // A group brings its own parentheses: (A-B)/2 becomes ((A-B) AND 0FFFFH)/2. Any other
        // operand gets a pair, so that AND cannot split it.
        if (x.kind == expr_node::group)
            wrap(x, "(", " AND 0FFFFH)");
        else
            wrap(x, "((", ") AND 0FFFFH)");
    }
    // n's parent is `parent` (-1 for none); `truth`: only whether n is 0
    // counts (an IF's value, or AND, OR, XOR of such)
    void walk(int n, int parent, bool truth = false)
    {
        const expr_node &x = e.nodes[n];
        const expr_node *p = parent < 0 ? nullptr : &e.nodes[parent];
        switch (x.kind) {
        case expr_node::number: {
            string_view w = text.substr(x.at, x.end - x.at);
            if (w.find('$') == string_view::npos)
                return;
            if (dollar_number.empty())
                dollar_number = w;
            // Without rename the number is only reported through dollar_number and stays as
            // written.
            if (rename) {
                out.push_back({x.at, w.size(), without_dollars(w)});
            }
            return;
        }
        case expr_node::text: {
            string chars;
            if (!quoted_chars(text, x.at, x.end, chars) || chars.size() != 2 || (p == nullptr && text_item))
                return;
            string v = two_characters(chars);
            // The sum needs parentheses under an operator: 2*'AB' becomes 2*('A'+'B'*256). At the
            // root or directly inside a group there is nothing that could split it.
            out.push_back({x.at, x.end - x.at, p && p->kind != expr_node::group ? "(" + v + ")" : v});
            return;
        }
        case expr_node::unary:
            // These three take the whole operation in MAC, but only its first term in some
            // assemblers, so an operation below them is put in parentheses. One already in a group
            // has a group node here and needs none.
            if ((x.op == expr_op::high || x.op == expr_op::low || x.op == expr_op::not_) &&
                e.nodes[x.a].kind == expr_node::binary)
                wrap(e.nodes[x.a]);
            walk(x.a, n);
            return;
        case expr_node::group:
            walk(x.a, n, truth);
            return;
        case expr_node::binary: {
            // A shift below any other operator is put in parentheses; a shift of a shift keeps its
            // order from left to right and is left alone.
            for (int c : {x.a, x.b})
                if (shift(e.nodes[c]) && !shift(x))
                    wrap(e.nodes[c]);
            if (relation(x) && t.relation_words)
                relation_word(x);
            if (relation(x) && t.relation_is_one && !truth) {
                // Where the target gives 1 for true, 0-(1) is 0FFFFH, MAC's true. The outer pair
                // is left out where nothing surrounds the relation or a group already does, which
                // also keeps the operand from beginning with a parenthesis.
                const bool alone = !p || p->kind == expr_node::group;
                wrap(x, alone ? "0-(" : "(0-(", alone ? ")" : "))");
            }
            if (t.signed_arithmetic && (x.op == expr_op::div || x.op == expr_op::mod || x.op == expr_op::shr))
                unsigned_operand(x.a);
            const bool bits = truth && (x.op == expr_op::and_ || x.op == expr_op::or_ || x.op == expr_op::xor_);
            walk(x.a, n, bits);
            walk(x.b, n, bits);
            return;
        }
        default:
            return;
        }
    }
};

// The C form of node n (c_expression).
struct c_form {
    string_view text;
    const expression &e;
    bool relative;
    const std::function<string(std::size_t, std::size_t)> &name;
    bool nul = false;

    // Whether node n may be below 0 where MAC's value is 8000H and up: it
    // holds a subtraction, a negation or a NOT, or a symbol known to be
    // 8000H and up (defined so from a subtraction, perhaps).  Only such a
    // value is masked before a division, a shift right or a relation,
    // since GNU as masks no address (it keeps addresses relocatable until
    // ld).
    bool may_be_negative(int n) const
    {
        const expr_node &x = e.nodes[n];
        if (x.op == expr_op::sub || x.op == expr_op::neg || x.op == expr_op::not_)
            return true;
        unsigned v;
        if (x.kind == expr_node::name && value_of(text, e, n, v) && v >= 0x8000)
            return true;
        return (x.a >= 0 && may_be_negative(x.a)) || (x.b >= 0 && may_be_negative(x.b));
    }
    string masked(int n)
    {
        if (!may_be_negative(n))
            return of(n);
        return "(" + of(n) + "&0FFFFH)";
    }
    string of(int n, bool root = false)
    {
        // Each operation puts itself in parentheses, so the precedence of the assembler that reads
        // it no longer matters. `root` makes a difference only for a $ that is the whole operand.
        const expr_node &x = e.nodes[n];
        switch (x.kind) {
        case expr_node::number: {
            string r = without_dollars(text.substr(x.at, x.end - x.at));
            if (!r.empty() && (r.back() == 'b'))
                r.back() = 'B';  // 0101b reads as a local label's name
            return r;
        }
        case expr_node::text: {
            string chars;
            if (!quoted_chars(text, x.at, x.end, chars) || chars.empty() || chars.size() > 2)
                return string(text.substr(x.at, x.end - x.at));
            return chars.size() == 1 ? character(static_cast<unsigned char>(chars[0])) : "(" + two_characters(chars) + ")";
        }
        case expr_node::name: return name(x.at, x.end);
        // In a relative jump $+5 becomes ($+1)+5 within the sum's own parentheses, while a lone $
        // can do without any.
        case expr_node::here: return !relative ? "$" : root ? "$+1" : "($+1)";
        case expr_node::nul: nul = true; return string();
        case expr_node::group: return "(" + of(x.a) + ")";
        case expr_node::unary:
            switch (x.op) {
            case expr_op::not_: return "(~" + of(x.a) + "&0FFFFH)";  // MAC's NOT 0FFFFH is 0
            case expr_op::high: return "(" + masked(x.a) + ">>8)";  // (a DB or an 8-bit operand keeps its low byte)
            case expr_op::low: return "(" + of(x.a) + "&0FFH)";
            case expr_op::neg: return "(-" + of(x.a) + ")";
            default: return of(x.a);
            }
        case expr_node::binary: {
            // Indexed by the number of the expr_op, with empty places for the operators of one
            // operand, so a change in the order of the enum must be made here too.
            static const char *const ops[] = {"", "|", "^", "&", "", "", "", "==", "!=", "<", "<=", ">",
                                              ">=", "+", "-", "*", "/", "%", "<<", ">>"};
            const char *op = ops[static_cast<int>(x.op)];
            const bool unsigned16 = x.op == expr_op::div || x.op == expr_op::mod || relation(x);
            if (unsigned16)
                return "(" + masked(x.a) + op + masked(x.b) + ")";
            // Only the value shifted is masked; the right operand is just the count.
            if (x.op == expr_op::shr)
                return "(" + masked(x.a) + op + of(x.b) + ")";
            // The low 16 bits of these results depend only on the low 16 bits of the values they
            // work on, so no operand has to be masked first.
            return "(" + of(x.a) + op + of(x.b) + ")";
        }
        }
        return string();
    }
};

} // namespace

bool c_expression(string_view text, const expression &e, bool relative, bool truth,
                  const std::function<string(std::size_t, std::size_t)> &name, string &out)
{
    if (e.root < 0 || e.has_nul)
        return false;
    c_form f{text, e, relative, name};
    out = f.of(e.root, true);
    if (f.nul)
        return false;
    const expr_node &root = e.nodes[static_cast<std::size_t>(e.root)];
    // Only the value's being 0 counts here, so bits above the sixteenth must go. A number or a
    // name is passed on as it is, and NOT already masks its own result.
    if (truth && root.kind != expr_node::number && root.kind != expr_node::name &&
        !(root.kind == expr_node::unary && root.op == expr_op::not_))
        out = "(" + out + "&0FFFFH)";  // 0FFFFH+1 is 0 in MAC
    // A+1 comes out as (A+1), which would read as a memory operand; 0+ in front leaves the value
    // the same.
    if (!out.empty() && out[0] == '(')
        out.insert(0, "0+");
    return true;
}

bool parse_expression(string_view text, expression &e) { return parser(text, e).parse(); }

bool expression_value(string_view text, const expression &e, unsigned &v)
{
    return e.root >= 0 && value_of(text, e, e.root, v);
}

bool always_truth(const expression &e) { return e.root >= 0 && truth_of(e, e.root); }

void portable_edits(string_view text, const expression &e, bool text_item, bool truth, bool rename,
                    std::vector<expr_edit> &edits, string_view &number_with_dollar)
{
    // Nothing is added for a NUL, whose text is not to be touched. Edits already in the list are
    // kept, since the walk only appends.
    if (e.root < 0 || e.has_nul)
        return;
    edits_of{text, e, text_item, rename, edits, number_with_dollar}.walk(e.root, -1, truth);
}

bool evaluate(string_view text, unsigned &v)
{
    expression e;
    // The value is asked for only after a whole parse; on false v is not to be used.
    return parse_expression(text, e) && expression_value(text, e, v);
}

bool evaluate(string_view text, unsigned &v, const name_values &names)
{
    expression e;
    return parse_expression(text, e) && e.root >= 0 && value_of(text, e, e.root, v, &names);
}

bool text_as_items(string_view quoted, string &out)
{
    string chars;
    // The length is tested first because quoted_chars reads the opening quote unchecked. Each
    // false return leaves out as it was.
    if (quoted.size() < 2 || !quoted_chars(quoted, 0, quoted.size(), chars))
        return false;
    bool plain = quoted[0] == '\'' && chars.find('\'') == string::npos;
    if (plain || chars.empty())
        return false;
    out.clear();
    // `open` tells whether a quoted run is under way in out. A character written as its number
    // closes the run first, and the next ordinary one starts another: "A\B" gives 'A',92,'B'.
    bool open = false;
    for (char c : chars) {
        if (c == '\'' || c == '"' || c == '\\') {
            if (open)
                out += '\'';
            open = false;
            out += (out.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(c));
            continue;
        }
        // The comma goes in front of an item and only when out already holds one, so the list
        // neither begins nor ends with a comma.
        if (!open)
            out += out.empty() ? "'" : ",'";
        open = true;
        out += c;
    }
    // A text that ends in an ordinary character leaves its last run open, and it is closed here.
    if (open)
        out += '\'';
    return true;
}
