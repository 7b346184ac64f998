// The symbols of a statement that are spelled like Z80 reserved words: -w
// tells them, -r writes them with _ after them.  A word counts where it
// stands as a symbol: in the label field, or as an operand name, except a
// register name where the statement names a register (INX HL) and a
// register alias, which never reaches the assembler.
#pragma once

#include <string_view>
#include <vector>

#include "fields.h"

void reserved_symbols(std::string_view line, const line_fields &f, const statement &st,
                      std::vector<field> &found);
