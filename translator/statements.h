// The statements stage: between the reader and the scanner, the scanner's
// input (YY_INPUT).  It reads the input twice: first for the names the
// program defines (its symbols, macros and register aliases), then line by
// line, giving the scanner one statement at a time, each ending with the
// line end of its own line, so that every rule sees a statement after a !
// as at a line start:
//   - a ! outside quotes separates two statements, and so does one in a
//     comment that a statement follows; one that separates nothing (!!, a
//     ! at the line end or before a comment) is dropped, and the statement
//     after a ! is written after one tab, or from the first column when it
//     begins with a label or names a symbol; a line of more statements
//     than one run holds is split and written a run at a time, the line
//     waiting in the carry;
//   - each statement gets what the CP/M assemblers read into it (dialect.h:
//     values, symbols, aliases, conditions, listing lines, relative jumps,
//     macros), and under -w every line is handed to the warnings.
// A line with nothing for it to do (a quick look tells) reaches the scanner
// where the reader put it, in the scanner's own buffer, without a copy.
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

// Off (KOV_NO_QUIET set in the environment), every line goes through the
// stage, none past it after a quick look: the tests compare both ways.
extern bool quiet_enabled;

// Fills buf with up to max bytes of statements; 0 at the end of the input.
std::size_t statements_input(FILE *in, char *buf, std::size_t max);

// The register that an alias name stands for (the aliases defined so far);
// null for a name that is none.
const std::string *alias_of(std::string_view name);
