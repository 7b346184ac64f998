// The program's own names: its labels, the names of its EQU, SET and MACRO
// statements, its EXTRN and PUBLIC names.  The statements stage learns them
// in a first pass over the whole input, so that a name is a symbol of the
// program also where it is used before its definition: such a name is
// never a register, an alias or an instruction value, whatever it is
// spelled like.  Under -r each symbol that a Z80 assembler reserves gets
// its new name here, the first one that no symbol of the program has.
//
// The CP/M assemblers compare names in upper case and without the $ they
// may hold (CON$OUT is CONOUT); so do these.
//
// And the values of the symbols known so far, from an EQU or a SET that
// the second pass has met, for the conditions (IF).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A name as the CP/M assemblers compare it: upper case, no $.
std::string symbol_key(std::string_view name);

// Whether a name of the program is one that a Z80 assembler reserves, so
// that -r renames it: a word of the table's (words.h: z80_reserved), or a
// lone ?.
bool reserved_symbol(std::string_view name);

// The first pass met a definition: a label or an EQU, SET, MACRO, EXTRN
// or PUBLIC name (macro: it names a macro; once: it may hold one value).
void define_symbol(std::string_view name, bool macro);
// The same with the name's hash made ahead (by the survey's threads):
// symbol_hash(name); and
std::uint64_t symbol_hash(std::string_view name);
// `times` times.
void define_symbol(std::string_view name, bool macro, std::uint64_t hash, unsigned times = 1);
// The first pass is over: under -r, the new names are chosen.
void symbols_learnt();

bool is_symbol(std::string_view name);
bool is_macro(std::string_view name);
// How often the program defines the name (a macro defined again: 2).
unsigned definitions(std::string_view name);

// What -r writes for a name: the name without its $ and, for a symbol that
// a Z80 assembler reserves, with its suffix (_, _1 ...).  Empty when it is
// written as it is.
std::string renamed(std::string_view name);
// The new name of a reserved symbol when the first choice was taken
// (BIT_ is a symbol too: BIT_1); empty for none.
std::string renamed_past_clash(std::string_view name);

// Whether this is the first time a clash of the symbol is told.
bool first_told(std::string_view name);

// NAME EQU expr, NAME SET expr met in the second pass: NAME's value, when
// the expression has one that kov can tell and NAME is defined only there.
void set_value(std::string_view name, std::string_view expr);
// A symbol's value known so far; false when kov cannot tell it.
bool known_value(std::string_view name, unsigned &v);
