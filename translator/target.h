// The Z80 assemblers kov writes for (--target), and what differs between
// them: one row each, and nothing about an assembler decided elsewhere.
// The units that write a form read the row of the target given: the
// statements stage (the first line, labels, macro bodies), the expression
// writer (operators, values), the scanner (its rule table is the same for
// all).
//
// What every one of them reads alike is written so for all (expression.h:
// the parentheses of HIGH and SHL, two characters as 'A'+'B'*256; NUL
// never wrapped; INCLUDE NAME.LIB; names from the first column).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class target_name { pasmo, zmac, m80, gas };

struct target_row {
    std::string_view name;
    std::string_view first_line;  // written before an input's first line, empty for none
    // the relational signs (= < > <= >= <>) written as MAC's words (EQ LT GT LE GE NE)
    bool relation_words;
    // a relation is 1 when true, not 0FFFFH: one whose value is used as a
    // number (in arithmetic, under NOT, AND, OR, XOR) is written 0-(...)
    bool relation_is_one;
    // / and SHR read a value with bit 15 set as negative: their left
    // operand is written ((...) AND 0FFFFH), so that they compute MAC's
    // 16-bit unsigned result
    bool signed_arithmetic;
    // a DB item beyond a byte is an error, not its low byte: an item whose
    // value kov cannot tell is 0 to 0FFH is written (...) AND 0FFH
    bool byte_items;
    // & pastes only text&param: a param&text in a macro body is told
    bool pastes_before_parameter_only;
    // a relocatable module takes no ORG: an ORG 0 there (its code from the
    // segment's start, as without it) is written as a comment, another told
    bool module_without_org;
    // the words it reads as directives in the first column without a
    // colon (LIST DB 0): a label so spelled gets its colon
    const std::string_view *directive_labels;
    std::size_t directive_label_count;
    // whether the stage's quick look at a line serves it: for pasmo, a
    // line with none of the forms the stage writes passes as it is
    bool quick_lines;
    // expressions written whole in C's operators, each operation in
    // parentheses, as MAC computes them in 16 bits (GNU as: its & | ^ bind
    // tighter than +, it has no HIGH or LOW, it divides signed); a number
    // with a binary suffix in upper case
    bool c_expressions;
    // symbols in one case, with no $ and no ? or @ (which it rejects), as
    // MAC compares them: each written as symbol_key gives it, ? as _Q_, @
    // as _A_
    bool symbols_in_one_case;
    // the target of DJNZ and JR: $ and its offset as written, $+1 not in
    // parentheses
    bool relative_unparenthesized;
    // IF tests bit 0: what goes around its value
    std::string_view bit0_open, bit0_close;
    // the directives it spells otherwise: each 8080 directive, and its
    // spelling (CSEG .text); and how it includes a file ("" for INCLUDE)
    const std::string_view (*directives)[2];
    std::size_t directive_count;
    std::string_view include_open, include_close;
    // macros written as GNU as writes them: .macro NAME P1,P2 ... .endm,
    // .rept and .irp(c) ... .endr, .exitm, a parameter as \P in the body
    // (\P\() before text it is pasted to), a LOCAL name as NAME_\@
    bool dotted_macros;
    // an ORG never moves back: one below an earlier ORG is told
    bool org_forward_only;
    // what --help and the manual say it changes
    std::string_view changes;
};

// The row of the target given (pasmo unless told).
const target_row &target();
// --target=NAME: false for no such target.
bool take_target(std::string_view name);
// The names of the targets, "pasmo|zmac|m80|gas" (null-terminated).
std::string_view target_names();
// Whether the target reads a first-column word so spelled (any case) as a
// directive, when no colon follows it.
bool directive_label(std::string_view word);
// The target's spelling of an 8080 directive, empty when it is the same.
std::string_view target_directive(std::string_view word);
// A symbol as a target that has symbols_in_one_case writes it.
std::string one_case_symbol(std::string_view name);
