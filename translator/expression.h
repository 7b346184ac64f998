// An operand expression as the CP/M assemblers read it, parsed once: its
// terms and operators as a tree over the text, with MAC's precedence (from
// the lowest: OR XOR; AND; NOT HIGH LOW; EQ LT LE GT GE NE; + -; * / MOD
// SHL SHR; the unary + -), its value in MAC's 16-bit unsigned arithmetic,
// and the changes that make every Z80 assembler read it as MAC does:
//   - parentheses where one of them binds otherwise: SHL and SHR bind
//     tighter than + in MAC and pasmo, looser in zmac (1+2 SHL 3 is
//     written 1+(2 SHL 3)); HIGH, LOW and NOT take a whole sum in MAC, only
//     the next term in the M80 dialect and zmac (HIGH (1234H+1));
//   - a quoted text of two characters that stands as a value ('AB', the
//     first character in the low byte) written 'A'+'B'*256;
//   - under -r the $ inside a number dropped (1$1 is 11), as MAC ignores it.
// NUL takes the rest of the text, as in MAC: its operand is never read.
// The conditions (IF) and the values known for them read it too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class expr_op : unsigned char {
    none, or_, xor_, and_, not_, high, low, eq, ne, lt, le, gt, ge, add, sub, mul, div, mod, shl, shr, neg, pos
};

struct expr_node {
    enum kind_t : unsigned char { number, text, name, here, nul, unary, binary, group } kind;
    expr_op op = expr_op::none;
    unsigned depth = 1;           // the levels of the tree from here down
    std::size_t at = 0, end = 0;  // its text, blanks around it apart
    int a = -1, b = -1;           // its operands (nodes), -1 for none
};

struct expression {
    std::vector<expr_node> nodes;
    int root = -1;
    bool has_nul = false;
    bool too_deep = false;  // it nests deeper than expression_depth
};

// The deepest expression kov reads: every reading of the tree walks it
// level by level, and a deeper one (a line of some 20,000 ORs) would take
// more stack than there is.
constexpr unsigned expression_depth = 500;

// A parser's descent into one more level (a parenthesis, a sign, NOT),
// counted in `n` while it lasts: deep() once it is past expression_depth.
struct descent {
    unsigned &n;
    explicit descent(unsigned &k) : n(++k) {}
    ~descent() { --n; }
    descent(const descent &) = delete;
    descent &operator=(const descent &) = delete;
    bool deep() const { return n > expression_depth; }
};

// Parses text whole as one expression; false when it is none that kov reads
// (a macro's pasted words, a stray character ..., one deeper than
// expression_depth).
bool parse_expression(std::string_view text, expression &e);

// Its value as MAC computes it, from numbers, quoted characters and the
// symbols of known value; false when kov cannot tell it.
bool expression_value(std::string_view text, const expression &e, unsigned &v);
// Whether its value is always 0 or 0FFFFH: a relation (EQ NE LT LE GT GE),
// NUL, or NOT, AND, OR, XOR of such.
bool always_truth(const expression &e);

// A change to the text: len characters at `at` become text.
struct expr_edit {
    std::size_t at, len;
    std::string text;
};
// The changes that make every Z80 assembler read the expression as MAC
// does, and the target's assembler too (target.h: relations written by
// sign, relations that are 1 when true, signed division and shifts);
// `text_item` says that a quoted text standing alone keeps its bytes (a
// DB item), `truth` that only whether the value is 0 counts (IF).
// number_with_dollar is set to the first number with a $ inside, whose $
// goes under `rename`.
void portable_edits(std::string_view text, const expression &e, bool text_item, bool truth, bool rename,
                    std::vector<expr_edit> &edits, std::string_view &number_with_dollar);

// For a target that has c_expressions: the expression written whole in C's
// operators, each operation in parentheses, computed as MAC does in 16
// bits (division, MOD, SHR and the relations on the 16-bit values); its
// names as `name` gives each (text[at..end)), a $ that is a term of a
// relative jump's target as $+1 (`relative`); masked to 16 bits where
// only whether it is 0 counts (`truth`, IF).  Never begins with a
// parenthesis, which would read as memory.  False for one with NUL.
bool c_expression(std::string_view text, const expression &e, bool relative, bool truth,
                  const std::function<std::string(std::size_t, std::size_t)> &name, std::string &out);

// A quoted text standing as DB items, for an assembler that reads no
// doubled quote in it: runs of its characters in '...', each quote and
// backslash as its number ('it''s' is 'it',39,'s'); false when it needs
// no such writing.
bool text_as_items(std::string_view quoted, std::string &out);

// The value of an expression of numbers, quoted characters and symbols of
// known value; false when kov cannot tell it.
bool evaluate(std::string_view text, unsigned &v);
// The same with the values of its names from `names` (false for a name of
// no known value), not from the program's symbols.
using name_values = std::function<bool(std::string_view name, unsigned &v)>;
bool evaluate(std::string_view text, unsigned &v, const name_values &names);
