// kov's options, and the state of the input being translated: one struct,
// started afresh when an input begins, so that a process that translates
// several inputs (several files, a fuzz target) gives each what it would
// give alone.
#pragma once

#include "filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fields.h"
#include "memo.h"
#include "survey.h"
#include "target.h"
#include "tdl.h"

// The case of the words kov writes itself (--case): each statement's in
// the case of its mnemonic, or all upper or lower case.
enum class letter_case { source, upper, lower };
// What stands between the fields of a statement kov translates (--layout):
// what the rule table writes, one tab, or one space.
enum class line_layout { keep, tab, space };

// The dialect of the input (--from): Intel's 8080 mnemonics with Z80.LIB
// and the CP/M assemblers' forms, or TDL's Z80 dialect.
enum class source_dialect { intel, tdl };

struct kov_options {
    bool warnings = false;  // -w
    bool rename = false;    // -r
    bool any_case = false;  // -i: the scanner takes mnemonics in any case
    letter_case letters = letter_case::source;
    line_layout layout = line_layout::keep;
    unsigned comment_column = 0;  // --comment-column, counted from 1; 0 for none
    target_name target = target_name::pasmo;  // --target
    source_dialect from = source_dialect::intel;  // --from
    std::vector<tdl_value> given;  // -D NAME=VALUE, for TDL's =\ prompts
    FILE *to = stderr;      // where the warnings go
    // When set (the page sets it), the source line of each output line, in
    // order: its number from 1, or 0 for a line of kov's own (the target's
    // first line)
    std::vector<std::size_t> *line_sources = nullptr;
};
extern kov_options options;

// -D NAME=VALUE: the value given for TDL's prompt NAME =\ added to the
// options; false, and nothing added, without a name or a value.
bool add_given(std::string_view name_value);

enum class warning_kind {
    alias, untranslated, operand_form, reserved_word, undefined_reserved, clash, register_value, value,
    relative, comment_bang, expansion, dollar_names, lower_case, library, parameter, interface, tdl
};

struct warning {
    std::size_t line;
    warning_kind what;
    std::string text;
};

struct kov_input {
    std::string name;  // as given, "-" for standard input

    // The first pass: whether it is over.  The input is read more than
    // once; when it cannot be read again (a pipe), the first reading keeps
    // it (keeping), and the later ones read what it kept (held).
    bool learnt = false, keeping = false, held = false;
    kept_input piped;  // a pipe's, as it came
    // a regular file's second reading, read ahead by a thread of its own
    std::unique_ptr<read_ahead> ahead;
    // TDL's input: its reading, and the lines it is read in (source_lines
    // in statements.cpp), for each pass written into MAC's dialect a line
    // at a time (tdl_text, of which tdl_text_at is given).
    std::unique_ptr<tdl_reading> tdl;
    std::string tdl_lines;
    std::size_t tdl_lines_at = 0;
    bool tdl_lines_end = false;
    std::string tdl_text;
    std::size_t tdl_text_at = 0;
    // LOCAL lines that do not follow their body's first line (MACRO, REPT,
    // IRP, IRPC) at once, which the M80 dialect requires: the first pass
    // finds them (the lines it has read, the bodies it is in: each one's
    // first line, the line where a LOCAL may stay and the lines past it),
    // and the second writes them right after that first line (first line
    // -> each LOCAL line and its text) and drops them where they were
    // (their lines, in order, and the next to drop).  A LOCAL within an IF
    // of its body, or whose names a line before it holds, stays.
    std::size_t learnt_lines = 0;
    std::size_t longest_line = 0;  // in bytes, its line end counted
    bool first_crlf = false;  // the first line ends in CRLF
    struct body_begun {
        std::size_t line, next;
        std::size_t from;  // where its lines past its first begin in learnt_log
        bool long_body;    // too long to keep them
    };
    std::vector<body_begun> learnt_bodies;
    // the lines of those bodies, kept once for all: each body's lines past
    // its first are the log from its `from` on
    std::string learnt_log;
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, std::string>>> locals_moved;
    std::vector<std::size_t> locals_left;
    std::size_t locals_left_at = 0;
    // The program's names (symbol_key -> what it is), and under -r the
    // suffix of each reserved one; the values known so far.
    struct symbol {
        unsigned definitions = 0;
        bool macro = false, known = false, told = false;
        unsigned value = 0;
        std::string suffix;
    };
    // They are looked up most often, by a name as written (symbols.cpp):
    // each in a slot of its own, its key and the hash of it kept there.
    struct symbol_slot {
        bool used = false;
        std::uint64_t hash = 0;
        std::string key;
        symbol value;
    };
    struct symbol_table {
        std::vector<symbol_slot> slots;
        std::size_t count = 0;
        bool empty() const { return count == 0; }
    } symbols;
    bool any_macro = false;
    bool module = false;  // it has PUBLIC or EXTRN: a relocatable module
    unsigned highest_org = 0;  // the highest ORG value the stage has met
    bool any_org = false;
    // The macro bodies (MACRO, REPT, IRP, IRPC to ENDM) the stage is in,
    // and the names of their parameters (and LOCAL names), upper case.
    unsigned bodies = 0;
    std::vector<std::vector<std::string>> parameters;
    // Each of those names (a name is looked up once, not in each body):
    //   - the bodies that have it and its first place in each, the
    //     innermost last;
    //   - the count name_uses had when it was last met whole and last met
    //     pasted, which tell a MACRO body at its ENDM how its parameters
    //     were used;
    //   - its renames under -r (in parameter_renames), the innermost last.
    struct body_name {
        std::vector<std::pair<std::size_t, std::size_t>> places;
        std::size_t whole = 0, pasted = 0;
        std::vector<std::size_t> renames;
    };
    std::map<std::string, body_name> body_names;
    // of each body: its kind (M for MACRO, R for REPT, I for IRP and IRPC)
    // and where its LOCAL names begin in its parameters; the kind of the
    // body the last ENDM closed
    std::vector<std::pair<char, std::size_t>> body_kinds;
    char closed_kind = 0;
    // Under -w or -r, the MACRO bodies the stage is in (each at its depth
    // in parameters): how each parameter is used there (a bit each:
    // pasted, whole); and the macros with a parameter only pasted (J&CC):
    // upper-case name -> whether each parameter is so.  An argument for
    // such a parameter names no symbol of the program.
    struct macro_body {
        std::size_t depth;
        std::string name;
        std::vector<unsigned char> uses;  // of each of its parameters, the first names of its body
        std::size_t opened;               // name_uses when it began
    };
    std::vector<macro_body> macro_bodies;
    std::size_t name_uses = 0;  // the uses of body names met within MACRO bodies
    // Under -r, the parameters and LOCAL names of the bodies the stage is
    // in that are spelled like reserved words: each at its body's depth in
    // parameters, upper case, and the suffix it gets.
    struct parameter_rename {
        std::size_t depth;
        std::string key, suffix;
    };
    std::vector<parameter_rename> parameter_renames;
    std::unordered_map<std::string, std::vector<bool>> pasted_only;

    // The statements stage.  What it has read and not yet given the
    // scanner: carried input (its whole lines up to carry_whole, then part
    // of a line), and the statements it has written anew.
    std::string carry;
    std::size_t carry_at = 0, carry_whole = 0;
    std::size_t carry_pass = 0, carry_skip = 0;  // of the carried lines: to give as they are, then to skip
    // A line of more statements than one run holds is taken a run at a
    // time, the line itself waiting in the carry (the lines to skip):
    // where its next run begins, 0 when no line is in progress.
    std::size_t run_from = 0;
    std::string rewritten;
    std::size_t rewritten_at = 0;
    line_fields fields;  // of the line the stage is on
    // the register aliases defined so far: upper-case name -> register; and
    // where a look for their uses stops: the first letters of their names in
    // either case, quotes, a comment, the line end
    std::unordered_map<std::string, std::string> aliases;
    bool alias_stop[256] = {};

    // The counters: the source lines the stage has taken, and the lines it
    // has given the scanner (one for each statement), which are the lines
    // of the output.
    std::size_t source_lines = 0, scanner_lines = 0;

    // The warnings (-w): the output lines to look at (the scanner's line,
    // the source line, the statement's opcode when it is foreign, and
    // whether to look for values), the output lines done and the one being
    // written when it is looked at, and what is told, written in line order
    // when the input ends.
    struct output_look {
        std::size_t line, source;
        char op[7];  // no foreign name is longer (PUSHIX)
        unsigned char op_len;
        bool values;
    };
    std::vector<output_look> looks;
    std::size_t looks_at = 0;  // the first not yet met
    std::size_t out_lines = 0;
    std::string out_line;
    std::vector<warning> warnings;
    // The symbols spelled like reserved words: each told once, at its
    // first use (symbol_key -> its uses so far), and the warnings that tell
    // them, given their counts when the input ends.
    std::unordered_map<std::string, unsigned> reserved_uses;
    struct reserved_note {
        std::size_t warning;  // in warnings
        std::vector<std::string> names, keys, renamed;
    };
    std::vector<reserved_note> reserved_notes;

    // The scanner's translation of one statement on its own (set by the
    // scanner that scans the input), and where the text its rules write is
    // kept meanwhile (null: to the writer).
    std::string (*translate)(std::string_view statement) = nullptr;
    std::string *capture = nullptr;
    bool captured_own = false;  // kov wrote words of its own into the capture
    // The translations of quiet lines' codes, and the lines written from
    // them that the scanner has yet to write.
    translation_memo memo;

    // The output line being laid out (--layout, --comment-column), and
    // whether kov wrote words of its own in it.
    line_buffer laid;
    bool laid_own = false;
    bool told_lower_case = false, told_dollar_names = false, told_dollar_numbers = false;
};
extern kov_input input;

// A new input named `name` begins: everything of the last one is dropped.
void input_begin(const char *name);
