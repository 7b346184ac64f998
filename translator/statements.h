// The statements stage: between the reader and the scanner, the scanner's
// input (YY_INPUT).  It reads the input twice: first for the names the
// program defines (its symbols, macros and register aliases), then line by
// line, giving the scanner one statement at a time, each ending with the
// line end of its own line, so that every rule sees a statement after a !
// as at a line start.  It knows each statement's fields and writes what
// the CP/M assemblers read into it:
//   - a ! outside quotes separates two statements, and so does one in a
//     comment that a statement follows; one that separates nothing (!!, a
//     ! at the line end or before a comment) is dropped, and the statement
//     after a ! is written after one tab, or from the first column when it
//     begins with a label or names a symbol;
//   - a label that ends in a colon may stand in any column, and a
//     statement right after its colon gets a tab before it; an 8080
//     mnemonic in the first column is a statement, after a tab;
//   - a register alias (NAME EQU r, in any column) becomes a comment, and
//     its uses the register, or the register's number where it stands as a
//     value; a register or an 8080 instruction name that stands as a value
//     is written as its number, unless the program defines the name;
//   - IF is written to test bit 0 of its value, listing lines become
//     comments, a $ in a Z80.LIB relative jump's target becomes ($+1), and
//     a statement in a form no 8080 assembler takes is marked for the
//     scanner to leave as it is;
//   - in a macro body its parameters and pasted words stay as written, and
//     a call's argument in <...> that reads as a statement is translated
//     on its own by the scanner (input.translate);
//   - under -r the symbols that a Z80 assembler reserves get their new
//     names and the $ in names goes, and under -w every line is handed to
//     the warnings.
// A line with nothing for it to do reaches the scanner where the reader
// put it, in the scanner's own buffer, without a copy.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// One statement to translate on its own (a macro argument's), and how much
// of it the scanner has read: its input instead of the stage's.
struct fragment {
    std::string_view text;
    std::size_t at = 0;
};
std::size_t fragment_input(fragment &f, char *buf, std::size_t max);

// Fills buf with up to max bytes of statements; 0 at the end of the input.
std::size_t statements_input(FILE *in, char *buf, std::size_t max);

// The register that an alias name stands for (the aliases defined so far);
// null for a name that is none.
const std::string *alias_of(std::string_view name);
