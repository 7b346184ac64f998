// The symbols of a statement that are spelled like Z80 reserved words: -w
// tells them, -r writes them with _ after them.  A word counts where it
// stands as a symbol: in the label field (the stage sees to it), or as an
// operand name, except a register name where the statement names a
// register (INX HL) and a register alias, which never reaches the
// assembler.
#pragma once

#include <string_view>
#include <vector>

#include "fields.h"

struct word_info;

// Whether an operand name of a statement is one; `name` is its row in the
// table of words (null for none).
bool reserved_operand(std::string_view line, const statement &st, const operand_name &w, const word_info *name);
