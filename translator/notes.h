// What kov cannot know, told and mended on request: -w writes a warning for
// every statement that needs the user's eye, -r renames the symbols that are
// spelled like Z80 reserved words.  And what kov must know by name: the
// register aliases of a source (NAME EQU r) and the values of the 8080
// instruction names.
//
// All of them look at whole source lines.  With -w or -r, or once an alias
// is defined, the scanner reads its input through notes_input(), which hands
// it the lines one by one (renamed under -r, aliases replaced) and checks
// each; the output is checked line by line as it is written (notes_output(),
// the writer's tap).  The warnings of a file are written when it ends
// (notes_end()), in the order of its lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "filter.h"

struct notes_options {
    bool warnings = false;  // -w
    bool rename = false;    // -r
    bool any_case = false;  // -i: the scanner takes mnemonics in any case
    FILE *to = stderr;      // where the warnings go
    bool aliases = false;   // a register alias is defined: its uses are replaced
};
extern notes_options notes;

inline bool notes_on() { return notes.warnings || notes.rename || notes.aliases; }

// A new input named `name` ("-" for standard input) begins.
void notes_begin(const char *name);
// The scanner starts on an input: no line read, no alias known.
void notes_start();
// The scanner met the first register alias (NAME EQU r, the n characters
// of line): from here on the input goes through the line step, beginning
// with the rest_n characters the scanner holds after the line.
void notes_alias_found(const char *line, std::size_t n, const char *rest, std::size_t rest_n);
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

// The value that the CP/M assemblers give an 8080 instruction name in an
// expression (its opcode with zeros in its register, pair and restart
// fields), written as a Z80 assembler reads a number: "0C3H" for JMP.
// Empty for a word that names no 8080 instruction.
std::string instruction_value(std::string_view word);
// The text with every 8080 instruction name in it, as a whole word outside
// quotes and before a comment, written as its value: the text itself when
// it names none, else the new text, kept in holder.
std::string_view with_values(std::string_view text, std::string &holder);
