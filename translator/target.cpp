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
    "PUBLIC", "RADIX", "REPT",  "SET",    "SUBTTL", "TITLE",  "DEFL",  "ASET",   "BYTE",  "WORD",  "EXT",
};

const target_row rows[] = {
    {"pasmo", "", false, false, false, false, false, false, nullptr, 0, true,
     "the default: the forms that every Z80 assembler reads alike"},
    {"zmac", "", false, true, true, true, false, true, nullptr, 0, false,
     "relations used as numbers written 0-(...), as zmac's are 1 when true; / and SHR of a value with bit 15 set "
     "as MAC's unsigned ones; DB items kept to a byte; no ORG 0 in a module"},
    {"m80", ".Z80", true, false, false, false, true, false, m80_directives, sizeof m80_directives / sizeof *m80_directives,
     false,
     ".Z80 first; = < > written EQ LT GT; a colon after a label spelled like a directive; a param&text paste told"},
};

} // namespace

const target_row &target() { return rows[static_cast<std::size_t>(options.target)]; }

bool take_target(std::string_view name)
{
    for (std::size_t i = 0; i < sizeof rows / sizeof *rows; ++i)
        if (rows[i].name == name) {
            options.target = static_cast<target_name>(i);
            return true;
        }
    return false;
}

std::string_view target_names() { return "pasmo|zmac|m80"; }

bool directive_label(std::string_view word)
{
    const target_row &t = target();
    for (std::size_t i = 0; i < t.directive_label_count; ++i)
        if (same_word(word, t.directive_labels[i]))
            return true;
    return false;
}
