// What kov tells under -w: every statement that needs the user's eye.  The
// statements stage hands over each source line with its fields; the output
// is watched line by line as it is written (the writer's tap), for what kov
// left as 8080 or Z80.LIB and for instruction names left as values.  The
// warnings of an input are written when it ends, in the order of its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"

// A source line (its line end removed), the symbols in it that are
// spelled like Z80 reserved words, and whether an 8080 instruction name
// stands in an operand (kov's output of the line is then looked at for
// names left as values; the scanner writes no such name of its own).
void warn_source_line(std::string_view line, const line_fields &f, const std::vector<field> &symbols,
                      bool values);
// A register alias: what kov writes for it.
void note_alias(std::string_view name, const std::string &reg);
// Output as it is written, and the end of the input.
void warnings_output(const char *text, std::size_t n);
void warnings_end();
