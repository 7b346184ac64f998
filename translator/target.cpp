/*
 * Keeps one table row of output differences per target assembler and answers the translator's
 * questions from the selected row. take_target turns a name into an index stored in the shared
 * options.target, and target() reads that index at each call, so lookups made before the option is
 * taken use whatever target was set until then. The directive and label lookups scan the selected
 * row's own word lists.
 */
#include "target.h"

#include "input.h"
#include "words.h"

namespace {

// The M80 dialect reads these as directives in the first column, a label
// only with a colon after it.
constexpr std::string_view m80_directives[] = {
    "ASEG",  "CSEG",   "DSEG",  "COMMON", "DB",     "DC",     "DEFB",  "DEFM",   "DEFS",  "DEFW",  "DS",
    "DW",    "ELSE",   "END",   "ENDIF",  "ENDM",   "ENTRY",  "EQU",   "EXITM",  "EXT",   "EXTRN", "GLOBAL",
    "IF",    "IF1",    "IF2",   "IFB",    "IFDEF",  "IFDIF",  "IFE",   "IFF",    "IFIDN", "IFNB",  "IFNDEF",
    "IFT",   "INCLUDE", "IRP",  "IRPC",   "LIST",   "LOCAL",  "MACLIB", "MACRO", "NAME",  "ORG",   "PAGE",
    "PUBLIC", "RADIX", "REPT",  "SET",    "SUBTTL", "TITLE",  "DEFL",  "ASET",   "BYTE",  "WORD",
};

// GNU as's spellings of the directives it spells otherwise.
constexpr std::string_view gas_directives[][2] = {
    {"CSEG", ".text"}, {"DSEG", ".data"}, {"PUBLIC", ".globl"}, {"EXTRN", ".extern"},
};

// The rows stand in the order of the target_name enumerators, since an enumerator's value is the
// index here: m80 is 2 and must stay the third row. The initializers are positional, so a field
// added to or moved in target_row must change in each row alike.
const target_row rows[] = {
    {"pasmo", "", false, false, false, false, false, false, nullptr, 0, true, false, false, false, "(", ") AND 1",
     nullptr, 0, "", "", false, false, "the default: the forms that every Z80 assembler reads alike"},
    {"zmac", "", false, true, true, true, false, true, nullptr, 0, false, false, false, false, "(", ") AND 1", nullptr,
     0, "", "", false, false,
     "relations used as numbers written 0-(...), as zmac's are 1 when true; / and SHR of a value with bit 15 set "
     "as MAC's unsigned ones; DB items kept to a byte; no ORG 0 in a module"},
    {"m80", ".Z80", true, false, false, false, true, false, m80_directives, sizeof m80_directives / sizeof *m80_directives,
     false, false, false, false, "(", ") AND 1", nullptr, 0, "", "", false, false,
     ".Z80 first; = < > written EQ LT GT; a colon after a label spelled like a directive; a param&text paste told"},
    {"gas", "", false, false, false, false, false, false, nullptr, 0, false, true, true, true, "((", ")&1)",
     gas_directives, sizeof gas_directives / sizeof *gas_directives, ".include \"", "\"", true, true,
     "expressions in C's operators, fully parenthesized and in MAC's 16 bits; symbols in one case, ? and @ "
     "written _Q_ and _A_; DJNZ $+1; CSEG DSEG PUBLIC EXTRN as .text .data .globl .extern; .include; "
     ".macro \\P .endm, .rept .irp .endr"},
};

} // namespace

const target_row &target() { return rows[static_cast<std::size_t>(options.target)]; }

// The name must match exactly, case included; on failure options.target keeps its earlier value.
bool take_target(std::string_view name)
{
    for (std::size_t i = 0; i < sizeof rows / sizeof *rows; ++i)
        if (rows[i].name == name) {
            options.target = static_cast<target_name>(i);
            return true;
        }
    return false;
}

std::string_view target_names()
{
    // Built at the first call and kept for the whole run, so the returned view stays valid and its
    // data ends in a NUL.
    static const std::string names = [] {
        std::string r;
        for (const target_row &row : rows)
            r += (r.empty() ? "" : "|") + std::string(row.name);
        return r;
    }();
    return names;
}

std::string_view target_directive(std::string_view word)
{
    const target_row &t = target();
    // A row without a list has a null pointer and a count of 0, so the pointer is never read.
    for (std::size_t i = 0; i < t.directive_count; ++i)
        if (same_word(word, t.directives[i][0]))
            return t.directives[i][1];
    return {};
}

std::string one_case_symbol(std::string_view name)
{
    std::string r;
    for (char c : name) {
        if (c == '$')
            continue;
        // One character grows to three here, so Con$Out? becomes CONOUT_Q_.
        if (c == '?' || c == '@')
            r += c == '?' ? "_Q_" : "_A_";
        else
            r += upper(c);
    }
    return r;
}

bool directive_label(std::string_view word)
{
    const target_row &t = target();
    // Only m80 has such a list; for the others the count is 0 and the answer is false.
    for (std::size_t i = 0; i < t.directive_label_count; ++i)
        if (same_word(word, t.directive_labels[i]))
            return true;
    return false;
}
