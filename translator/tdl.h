// TDL's Z80 dialect (--from=tdl), read into the CP/M assemblers' own, which
// the rest of kov translates: the whole input at once, before the first
// pass, line for line, so that every line keeps its number.
//   - TDL's syntax becomes MAC's: == and = are EQU and SET, lab:: and ==:
//     add a PUBLIC, sym# is an EXTRN, . is $, the pseudo-ops (.BYTE .WORD
//     .BLKB .BLKW .ASCII .ASCIS .ASCIZ .LOC .END) their directives, the
//     listing and object-format ones comments, and an .IFx arg,[...] block
//     an IF, ELSE and ENDIF, its brackets counted over its lines as TDL
//     counts them (in comments too), the statements of one line joined
//     with !;
//   - each expression is read with TDL's operators and precedence (its
//     logical operators and shifts bind tighter than * and /) and radix,
//     and written with MAC's operators, in the parentheses that keep its
//     meaning; a number in another radix than ten gets its suffix;
//   - names: a ..local label gets a name of its own scope, and a name that
//     holds TDL's symbol characters $ % . one that a Z80 assembler reads
//     alike, as does a name that TDL reads by its first six characters
//     where the program spells it more than one way;
//   - TDL's instructions (d(X) operands, JMPR, JO, DADX X, SET b,r ...) stay
//     as written, their expressions read as above, for the rule table's TDL
//     family; a register in a displacement becomes its number, as TDL reads
//     it.
//   - a .DEFINE macro is written as comments, and each call of it expanded
//     where it stands, as TDL puts its arguments in (as text); a block
//     whose truth the reading needs (around a .DEFINE or a .SYN, an
//     .IFDEF) is decided from the values given before it, as TDL's passes
//     see them; .SYN OP,NAME writes OP for NAME.
// What kov cannot know (a prompt =\ without -D, .RELOC) is left and told.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The values given for TDL's =\ prompts (-D NAME=VALUE).
struct tdl_value {
    std::string name, value;
};

// The whole TDL input text in MAC's dialect, as many lines as it had; the
// warnings (line from 1, text) of what it cannot translate.
std::string tdl_read(std::string_view text, const std::vector<tdl_value> &given,
                     std::vector<std::pair<std::size_t, std::string>> &told);
