// The statements stage: between the reader and the scanner, the scanner's
// input (YY_INPUT).  It takes the source line by line and gives the
// scanner one statement at a time, each ending with the line end of its own
// line, so that every rule sees a statement after a ! as at a line start:
//   - a ! outside quotes and comments separates two statements; one that
//     separates nothing (!!, a ! at the line end or before a comment) is
//     dropped, and the statement after a ! is written after one tab, or
//     from the first column when it begins with a label or names a symbol;
//   - a label that ends in a colon may stand in any column, and a
//     statement right after its colon gets a tab before it;
//   - a register alias (NAME EQU r, in any column) becomes a comment, and
//     its later uses the register, or the register's number where it
//     stands as a value;
//   - under -r the symbols spelled like Z80 reserved words get a _, and
//     under -w every line is handed to the warnings.
// A line with nothing for it to do reaches the scanner where the reader
// put it, in the scanner's own buffer, without a copy.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Fills buf with up to max bytes of statements; 0 at the end of the input.
std::size_t statements_input(FILE *in, char *buf, std::size_t max);

// The register that an alias name stands for (the aliases defined so far);
// null for a name that is none.
const std::string *alias_of(std::string_view name);
