// How the CP/M assemblers read a statement, written so that a Z80
// assembler reads it alike: the changes that the statements stage makes to
// a line, one statement at a time.  A register or an 8080 instruction name
// where a value stands becomes its number, the program's own symbols stay
// (under -r with their new names), a register alias becomes a comment and
// its uses the register, IF tests bit 0, a listing line becomes a comment,
// a $ in a Z80.LIB relative jump's target becomes ($+1), a macro body keeps
// its parameters and pasted words, a macro argument that reads as a
// statement is translated on its own, and a statement in a form no 8080
// assembler takes is left as written; -w is told what needs the user's eye.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fields.h"

// A change to a line: len characters at `at` become text.
struct edit {
    std::size_t at, len;
    std::string_view text;
};

// What a statement of the line becomes besides its edits: itself, a comment
// (an alias, a listing line), or a statement the scanner is to leave as it
// is (after the reader's escape byte and the mark 0xC2).
enum class written { as_is, comment, verbatim };

// The changes to the line the stage is on.
struct line_changes {
    std::vector<edit> edits;
    std::deque<std::string> made;  // the new texts of the edits
    // the symbols of the line that a Z80 assembler reserves, and what -r
    // writes for each
    std::vector<std::pair<field, std::string>> symbols;
    std::vector<written> shape;  // of each statement

    void begin(std::size_t statements);  // a new line of so many statements
    void change(std::size_t at, std::size_t len, std::string text);
};
extern line_changes changes;

// Whether an 8080 mnemonic's first operand is a register pair that MAC
// reads as a register's number (LXI, INX, DCX, DAD, PUSH, POP).
bool pair_mnemonic(std::string_view op);

// Whether a statement defines a register alias: a name as its label (a
// colon or not), EQU, and a register or an alias as its whole operand
// field.  Gives the register it stands for.
bool alias_definition(std::string_view line, const line_fields &f, const statement &st, std::string &reg);
// An alias: its uses from here on are the register.
void take_alias(std::string_view name, const std::string &reg);

// Statement k of the line: its changes made; whether there are any.
bool take_statement(std::string_view line, const line_fields &f, std::size_t k);

// Under -w or -r, a line within a MACRO body: how it uses the macro's
// parameters (pasted, whole), for the macro's calls.
void note_parameter_uses(std::string_view line, const line_fields &f);
// Under -r, a line within a body whose parameters or LOCAL names are
// spelled like reserved words: their new names.
void rename_parameters(std::string_view line, const line_fields &f);
// A line within a body, for a target with dotted_macros: its parameters
// as \P, its LOCAL names as NAME_\@.
void dotted_body_names(std::string_view line, const line_fields &f);
// Under -w, a line within a body, for a target that pastes only text&param:
// a param&text told.
void warn_parameter_paste(std::string_view line, const line_fields &f);
