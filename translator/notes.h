// What kov cannot know, told and mended on request: -w writes a warning for
// every statement that needs the user's eye, -r renames the symbols that are
// spelled like Z80 reserved words.
//
// Both look at whole source lines.  With either option the scanner reads its
// input through notes_input(), which hands it the lines one by one (renamed
// under -r) and checks each; the output is checked line by line as it is
// written (notes_output(), the writer's tap).  The warnings of a file are
// written when it ends (notes_end()), in the order of its lines.
#pragma once

#include <cstddef>
#include <cstdio>

#include "filter.h"

struct notes_options {
    bool warnings = false;  // -w
    bool rename = false;    // -r
    bool any_case = false;  // -i: the scanner takes mnemonics in any case
    FILE *to = stderr;      // where the warnings go
};
extern notes_options notes;

inline bool notes_on() { return notes.warnings || notes.rename; }

// A new input named `name` ("-" for standard input) begins.
void notes_begin(const char *name);
// The input through the line step: fills buf with up to max bytes.
std::size_t notes_lines(FILE *in, char *buf, std::size_t max);
// The scanner's input: through the line step when an option needs it.
inline std::size_t notes_input(FILE *in, char *buf, std::size_t max)
{
    return notes_on() ? notes_lines(in, buf, max) : read_input(in, buf, max);
}
// The line end just written is a ! separator, not a line of the input.
void notes_separator();
// Output as it is written, and the end of the input.
void notes_output(const char *text, std::size_t n);
void notes_end();
