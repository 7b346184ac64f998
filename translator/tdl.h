// TDL's Z80 dialect (--from=tdl), read into the CP/M assemblers' own, which
// the rest of kov translates: line for line, so that every line keeps its
// number, after readings of the whole input for its names, their values
// and its blocks.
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
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The values given for TDL's =\ prompts (-D NAME=VALUE).
struct tdl_value {
    std::string name, value;
};

// TDL's input read a line at a time, for a stage that reads its input more
// than once: the readings before the writing (`readings` of the whole
// input, each line given to prepare(), next_reading() after each), then the
// writing of each line in MAC's dialect from the first.  To write it again,
// write_again(), and the last reading before the writing made again (each
// line to prepare(), then next_reading()).  What it cannot translate it
// tells (told) when it first writes it.
class tdl_reading {
public:
    explicit tdl_reading(const std::vector<tdl_value> &given);
    ~tdl_reading();
    tdl_reading(const tdl_reading &) = delete;
    tdl_reading &operator=(const tdl_reading &) = delete;

    static constexpr int readings = 3;
    void prepare(std::string_view line);  // a line, its line end apart
    void next_reading();
    void write_again();
    std::string write(std::string_view line);

    std::vector<std::pair<std::size_t, std::string>> told;  // line from 1, text

private:
    struct state;
    std::unique_ptr<state> s;
};
