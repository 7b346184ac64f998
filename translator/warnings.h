// What kov tells under -w: every statement that needs the user's eye.  The
// statements stage hands over each source line with its fields, and says
// which lines of the output to look at as they are written (the writer's
// tap), for what kov left as 8080 or Z80.LIB and for instruction names left
// as values.  The
// warnings of an input are written when it ends, in the order of its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fields.h"
#include "input.h"

// Of the source line the stage is on (its line end removed): the symbols
// in it that are spelled like Z80 reserved words (one or more), each with
// what -r writes for it.
void warn_reserved(std::string_view line, const std::vector<std::pair<field, std::string>> &symbols);
// A warning of the source line the stage is on, or of a line given.
void warn_here(warning_kind what, std::string text);
void warn_line(std::size_t line, warning_kind what, std::string text);
// Names for a warning: "A, B, C".
template <class List> std::string joined(const List &names)
{
    std::string r;
    for (const auto &n : names)
        r += (r.empty() ? "" : ", ") + std::string(n);
    return r;
}
// kov's output line out_line, a statement of source_line, is to be looked
// at: for op, the statement's opcode when it is foreign (it may be left
// so), and for names left as values when an 8080 name stands in its
// operands.  Looks come in the order of their lines (the stage may set
// out_line once more, before the output reaches it).
void look_at_output(std::size_t out_line, std::size_t source_line, std::string_view op, bool values);
// Whether a look (for an opcode, not for values) at an output line may
// tell anything: whether the line's own opcode is foreign.  The line's
// statement tells it, not its comment: a look at a line written from a
// translation kept is needed only where it may tell.
bool look_tells(std::string_view line);
// The looks that the output has met are dropped when they are half of
// those kept; between two source lines, where the stage holds no place in
// them, and when more than a few are met.
void forget_looks_met();
// A register alias: what kov writes for it.
void note_alias(std::string_view name, const std::string &reg);
// Output as it is written, and the end of the input.
void warnings_output(const char *text, std::size_t n);
void warnings_end();
