#include "notes.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

notes_options notes;

namespace {

using std::string;
using std::string_view;

// ---- the words kov must know by name ----

// Every 8080 mnemonic, with the value the CP/M assemblers give its name in an
// expression: its opcode with zeros in its register, pair and restart fields.
const std::unordered_map<string_view, unsigned> i8080 = {
    {"ACI", 0xCE}, {"ADC", 0x88}, {"ADD", 0x80}, {"ADI", 0xC6}, {"ANA", 0xA0}, {"ANI", 0xE6},
    {"CALL", 0xCD}, {"CC", 0xDC}, {"CM", 0xFC}, {"CMA", 0x2F}, {"CMC", 0x3F}, {"CMP", 0xB8},
    {"CNC", 0xD4}, {"CNZ", 0xC4}, {"CP", 0xF4}, {"CPE", 0xEC}, {"CPI", 0xFE}, {"CPO", 0xE4},
    {"CZ", 0xCC}, {"DAA", 0x27}, {"DAD", 0x09}, {"DCR", 0x05}, {"DCX", 0x0B}, {"DI", 0xF3},
    {"EI", 0xFB}, {"HLT", 0x76}, {"IN", 0xDB}, {"INR", 0x04}, {"INX", 0x03}, {"JC", 0xDA},
    {"JM", 0xFA}, {"JMP", 0xC3}, {"JNC", 0xD2}, {"JNZ", 0xC2}, {"JP", 0xF2}, {"JPE", 0xEA},
    {"JPO", 0xE2}, {"JZ", 0xCA}, {"LDA", 0x3A}, {"LDAX", 0x0A}, {"LHLD", 0x2A}, {"LXI", 0x01},
    {"MOV", 0x40}, {"MVI", 0x06}, {"NOP", 0x00}, {"ORA", 0xB0}, {"ORI", 0xF6}, {"OUT", 0xD3},
    {"PCHL", 0xE9}, {"POP", 0xC1}, {"PUSH", 0xC5}, {"RAL", 0x17}, {"RAR", 0x1F}, {"RC", 0xD8},
    {"RET", 0xC9}, {"RLC", 0x07}, {"RM", 0xF8}, {"RNC", 0xD0}, {"RNZ", 0xC0}, {"RP", 0xF0},
    {"RPE", 0xE8}, {"RPO", 0xE0}, {"RRC", 0x0F}, {"RST", 0xC7}, {"RZ", 0xC8}, {"SBB", 0x98},
    {"SBI", 0xDE}, {"SHLD", 0x22}, {"SPHL", 0xF9}, {"STA", 0x32}, {"STAX", 0x02}, {"STC", 0x37},
    {"SUB", 0x90}, {"SUI", 0xD6}, {"XCHG", 0xEB}, {"XRA", 0xA8}, {"XRI", 0xEE}, {"XTHL", 0xE3},
};

using word_set = std::unordered_set<string_view>;

// Mnemonics that no Z80 assembler knows: the 8080 ones that the Z80 writes
// differently and the Z80.LIB macro names.
const word_set foreign = {
    "MOV", "MVI", "LXI", "LDA", "STA", "LHLD", "SHLD", "LDAX", "STAX", "XCHG", "XTHL", "SPHL",
    "PCHL", "INX", "DCX", "INR", "DCR", "DAD", "ADI", "ACI", "SUI", "SBI", "SBB", "ANA", "ANI",
    "XRA", "XRI", "ORA", "ORI", "CMP", "CMA", "STC", "CMC", "HLT", "RAL", "RAR", "JMP", "JNZ",
    "JZ", "JNC", "JC", "JPO", "JPE", "JM", "CNZ", "CZ", "CNC", "CC", "CPO", "CPE", "CM", "RNZ",
    "RZ", "RNC", "RC", "RPO", "RPE", "RP", "RM",
    "LDX", "LDY", "STX", "STY", "SETX", "SETY", "BITX", "BITY", "RESX", "RESY", "LXIX", "LXIY",
    "LIXD", "LIYD", "LBCD", "LDED", "LSPD", "SIXD", "SIYD", "SBCD", "SDED", "SSPD", "SUBX",
    "SUBY", "SBCX", "SBCY", "SBBX", "SBBY", "MVIX", "MVIY", "RALX", "RALY", "RARX", "RARY",
    "RLCX", "RLCY", "RRCX", "RRCY", "SLAX", "SLAY", "SRAX", "SRAY", "SLLX", "SLLY", "SRLX",
    "SRLY", "ADDX", "ADDY", "ADCX", "ADCY", "ANDX", "ANDY", "ANAX", "ANAY", "ORX", "ORY",
    "ORAX", "ORAY", "XORX", "XORY", "XRAX", "XRAY", "CMPX", "CMPY", "INRX", "INRY", "DCRX",
    "DCRY", "SPIX", "SPIY", "XTIX", "XTIY", "INXIX", "INXIY", "DCXIX", "DCXIY", "PCIX", "PCIY",
    "POPIX", "POPIY", "PUSHIX", "PUSHIY", "RALR", "RARR", "RLCR", "RRCR", "SLAR", "SRAR",
    "SLLR", "SRLR", "INP", "OUTP", "DADX", "DADY", "DADC", "DSBC", "SETB", "LDAI", "LDAR",
    "EXAF", "STAI", "STAR", "CCI", "CCIR", "CCD", "CCDR", "JRNZ", "JRZ", "JRNC", "JRC", "OUTIR",
    "OUTDR", "IM0", "IM1", "IM2",
};

// Words that a Z80 assembler reads as its own and an 8080 program may use
// as symbols.  The expression operators of the 8080 assemblers (AND, OR,
// XOR, NOT, MOD, SHL, SHR, HIGH, LOW) are not among them.
const word_set reserved = {
    "I", "R", "IX", "IY", "IXH", "IXL", "IYH", "IYL", "AF", "BC", "DE", "HL",
    "NZ", "Z", "NC", "PO", "PE", "P",
    "LD", "JR", "DJNZ", "EX", "EXX", "BIT", "RES", "NEG", "IM", "RETI", "RETN", "RLD", "RRD",
    "LDI", "LDIR", "LDD", "LDDR", "CPIR", "CPD", "CPDR", "INI", "INIR", "IND", "INDR", "OUTI",
    "OTIR", "OUTD", "OTDR", "SLA", "SRA", "SRL", "SLL", "RL", "RR", "RLA", "RRA", "RLCA", "RRCA",
    "INC", "DEC", "HALT", "CCF", "SCF", "CPL", "SBC", "DEFB", "DEFW", "DEFS", "DEFL", "DEFM",
};

// The statements whose operands name registers, with the operands that do
// (a bit for each, counted from 0), and the register names kov reads there:
// such a word is a register, not a symbol.
const std::unordered_map<string_view, unsigned> register_operands = {
    {"MOV", 3}, {"MVI", 1}, {"LXI", 1}, {"LDAX", 1}, {"STAX", 1}, {"INX", 1}, {"DCX", 1},
    {"DAD", 1}, {"PUSH", 1}, {"POP", 1}, {"INR", 1}, {"DCR", 1}, {"ADD", 1}, {"ADC", 1},
    {"SUB", 1}, {"SBB", 1}, {"ANA", 1}, {"XRA", 1}, {"ORA", 1}, {"CMP", 1}, {"LDX", 1},
    {"LDY", 1}, {"STX", 1}, {"STY", 1}, {"INP", 1}, {"OUTP", 1}, {"RALR", 1}, {"RARR", 1},
    {"RLCR", 1}, {"RRCR", 1}, {"SLAR", 1}, {"SRAR", 1}, {"SLLR", 1}, {"SRLR", 1}, {"DADX", 1},
    {"DADY", 1}, {"DADC", 1}, {"DSBC", 1}, {"SETB", 2}, {"BIT", 2}, {"RES", 2},
};
const word_set register_names = {"AF", "BC", "DE", "HL", "IX", "IY"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

string upper(string_view s)
{
    string r(s);
    for (char &c : r)
        c = upper(c);
    return r;
}

// A word in upper case, for looking it up: no word of the tables is longer
// than the area, and a longer word is none of them.
class key {
    char text[8];
    std::size_t len = 0;

public:
    explicit key(string_view w)
    {
        if (w.size() > sizeof text)
            return;
        for (char c : w)
            text[len++] = upper(c);
    }
    operator string_view() const { return string_view(text, len); }
};

template <class Table> bool has(const Table &table, string_view word)
{
    key k(word);
    return !string_view(k).empty() && table.count(k) != 0;
}

// ---- statements: the fields of a source line ----

// The classes of the characters, one table lookup each: a blank, a name
// character, a character that begins a name (not a digit, not $), and the
// characters that end or break up an operand field.
enum : unsigned char { blank = 1, name_char = 2, name_begin = 4, stop = 8, quote = 16 };
struct classes {
    unsigned char of[256] = {};
    void set(const char *chars, unsigned char k)
    {
        for (; *chars; ++chars)
            of[static_cast<unsigned char>(*chars)] = k;
    }
    classes()
    {
        set(" \t", blank);
        set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_?@", name_char | name_begin);
        set("0123456789$", name_char);
        set(";!", stop);
        set("'\"", quote);
    }
};
const classes cls;
unsigned char class_of(char c) { return cls.of[static_cast<unsigned char>(c)]; }
bool is_blank(char c) { return class_of(c) & blank; }
bool is_name_char(char c) { return class_of(c) & name_char; }

// A word of a line: where it stands, how long it is, and in which operand
// (counted by the commas before it).
struct word {
    std::size_t at, len;
    unsigned operand = 0;
};

// The words of the statements of the last line split; each statement names
// its own.  Kept from line to line, so that splitting allocates nothing.
std::vector<word> words;

struct statement {
    word label{0, 0};  // the label field, without its colons (first statement only)
    bool colon = false;
    word op{0, 0};     // the opcode field
    std::size_t first = 0, last = 0;  // the names in the operand field, outside quotes

    const word *begin() const { return words.data() + first; }
    const word *end() const { return words.data() + last; }
};

// The end of a quoted text that begins at i: past its closing quote, or the
// end of the line.
std::size_t past_quote(string_view line, std::size_t i)
{
    std::size_t close = line.find(line[i], i + 1);
    return close == string_view::npos ? line.size() : close + 1;
}

// The statements of a line (its line end removed): the code before the
// comment, cut at each ! outside quotes.  A comment line, a * line and a
// MACLIB line have none.  Only the first statement's label and opcode when
// the operands are not asked for (kov's output, where a ! is a line end).
const std::vector<statement> &statements_of(string_view line, bool operands = true)
{
    static std::vector<statement> list;
    list.clear();
    words.clear();
    if (line.empty() || line[0] == ';' || line[0] == '*')
        return list;
    std::size_t i = 0;
    statement st;
    if (!is_blank(line[0])) {
        while (i < line.size() && !is_blank(line[i]) && line[i] != ':' && line[i] != ';' && line[i] != '!')
            ++i;
        st.label = {0, i};
        while (i < line.size() && line[i] == ':') {
            st.colon = true;
            ++i;
        }
    }
    for (;;) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        std::size_t from = i;
        while (i < line.size() && (is_name_char(line[i]) || line[i] == '.'))
            ++i;
        st.op = {from, i - from};
        st.first = st.last = words.size();
        if (!operands) {
            list.push_back(st);
            return list;
        }
        // the operand field, up to the comment or the next !
        unsigned operand = 0;
        while (i < line.size() && !(class_of(line[i]) & stop)) {
            char c = line[i];
            unsigned char k = class_of(c);
            if (k & quote) {
                i = past_quote(line, i);
            } else if (k & name_char) {
                bool word_begins = (k & name_begin) != 0;
                std::size_t w = i;
                while (i < line.size() && is_name_char(line[i]))
                    ++i;
                if (word_begins)
                    words.push_back({w, i - w, operand});
            } else {
                operand += c == ',';
                ++i;
            }
        }
        st.last = words.size();
        if (string_view(key(line.substr(st.op.at, st.op.len))) == "MACLIB") {
            list.clear();
            return list;
        }
        list.push_back(st);
        if (i >= line.size() || line[i] != '!')
            break;
        ++i;
        st = statement();
    }
    return list;
}

// Whether a word of a statement stands where the statement names a register.
bool register_place(string_view op, const word &w)
{
    auto r = register_operands.find(key(op));
    return r != register_operands.end() && w.operand < 8 && (r->second >> w.operand & 1);
}

// ---- the warnings of one input ----

enum kind { alias, untranslated, reserved_word, first_column, lower_case, value };

struct warning {
    std::size_t line;
    kind what;
    string text;
};

struct input_state {
    string name;
    std::vector<warning> warnings;
    bool told_lower_case = false;
    // the output tap: the line being written, the lines done, and where the
    // ! separators' line ends stand in the output
    string out_line;
    std::size_t out_lines = 0;
    std::deque<std::size_t> separators;
};
input_state now;

// The line step of one scan: what is read and not yet a whole line, the
// lines ready for the scanner, how many lines were taken, and the register
// aliases defined so far (upper-case name -> register).
struct line_step {
    string pending, ready;
    std::size_t scanned = 0, taken = 0, line = 0;
    bool ended = false;
    std::unordered_map<string, string> aliases;
};
line_step step;
std::size_t out_seen;  // bytes of output the tap has seen, all inputs together

void warn(std::size_t line, kind what, string text) { now.warnings.push_back({line, what, std::move(text)}); }

string joined(const std::vector<string> &names, const char *suffix = "")
{
    string r;
    for (const string &n : names)
        r += (r.empty() ? "" : ", ") + n + suffix;
    return r;
}

// The value of an 8080 instruction name, written as a Z80 assembler reads a
// number: a leading digit and an H.
string opcode_text(unsigned v)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", v);
    return (hex[0] > '9' ? "0" : "") + string(hex) + "H";
}

// ---- register aliases: NAME EQU r ----

// The registers and the values the CP/M assemblers give their names.
const std::unordered_map<string_view, char> register_values = {
    {"A", '7'}, {"B", '0'}, {"C", '1'}, {"D", '2'}, {"E", '3'}, {"H", '4'},
    {"L", '5'}, {"M", '6'}, {"SP", '6'}, {"PSW", '6'},
};

// A line without its line end (LF or CR LF).
string_view without_line_end(string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return text;
}

// Whether a line defines a register alias: NAME, a colon or not, a blank
// run, EQU in any case, a blank run, a register or an alias, and nothing
// more than blanks and a comment (the same lines as the scanner's rule for
// the first alias).  Gives the name and the register it stands for.
bool alias_definition(string_view line, string &name, string &reg)
{
    std::size_t i = 0;
    if (line.empty() || !(class_of(line[0]) & name_begin))
        return false;
    while (i < line.size() && is_name_char(line[i]))
        ++i;
    name = upper(line.substr(0, i));
    if (i < line.size() && line[i] == ':')
        ++i;
    auto blanks = [&] {
        std::size_t from = i;
        while (i < line.size() && is_blank(line[i]))
            ++i;
        return i > from;
    };
    if (!blanks() || upper(line.substr(i, 3)) != "EQU")
        return false;
    i += 3;
    if (!blanks())
        return false;
    std::size_t w = i;
    while (i < line.size() && is_name_char(line[i]))
        ++i;
    reg = upper(line.substr(w, i - w));
    blanks();
    if (i < line.size() && line[i] != ';')
        return false;
    if (register_values.count(reg))
        return true;
    auto known = step.aliases.find(reg);
    if (known == step.aliases.end())
        return false;
    reg = known->second;
    return true;
}

// An alias definition: kept, noted under -w, and written as a comment.
void define_alias(string_view text, const string &name, const string &reg, string &to)
{
    step.aliases[name] = reg;
    if (notes.warnings)
        warn(step.line, alias, string(text.substr(0, name.size())) + " names register " + reg +
                               ": kov writes " + reg + " for it, and " +
                               register_values.at(reg) + " where it stands as a value");
    to += ';';
    to.append(text);
}

// An alias that stands as an operand becomes its register where the
// statement names a register, and the register's value elsewhere.
void replace_aliases(string_view text, string &to)
{
    string_view line = without_line_end(text);
    if (step.aliases.empty()) {
        to.append(text);
        return;
    }
    std::size_t from = 0;
    for (const statement &st : statements_of(line)) {
        string_view op = line.substr(st.op.at, st.op.len);
        for (const word &w : st) {
            auto a = step.aliases.find(upper(line.substr(w.at, w.len)));
            if (a == step.aliases.end())
                continue;
            to.append(text.substr(from, w.at - from));
            if (register_place(op, w))
                to += a->second;
            else
                to += register_values.at(a->second);
            from = w.at + w.len;
        }
    }
    to.append(text.substr(from));
}

// The warnings and the renaming of one input line that defines no alias.
void check_line(string_view text, string &to)
{
    string_view line = without_line_end(text);
    // an alias never reaches the assembler: it is neither told nor renamed
    auto is_alias = [&](string_view w) { return !step.aliases.empty() && step.aliases.count(upper(w)); };
    std::vector<word> renamed;
    std::vector<string> symbols;
    for (const statement &st : statements_of(line)) {
        string_view label = line.substr(st.label.at, st.label.len);
        if (st.label.len && has(reserved, label)) {
            renamed.push_back(st.label);
            symbols.emplace_back(label);
        }
        if (st.label.len && !st.colon && has(i8080, label))
            warn(step.line, first_column, string(label) + " in the first column is taken as a label; "
                                         "put a blank before a statement");
        string_view op = line.substr(st.op.at, st.op.len);
        for (const word &w : st) {
            string_view name = line.substr(w.at, w.len);
            if (has(reserved, name) && !(register_place(op, w) && has(register_names, name)) && !is_alias(name)) {
                renamed.push_back(w);
                symbols.emplace_back(name);
            }
        }
    }
    if (!symbols.empty()) {
        bool one = symbols.size() == 1;
        string text = joined(symbols) + (one ? " is a Z80 reserved word" : " are Z80 reserved words") +
                      (one ? " used as a symbol" : " used as symbols");
        warn(step.line, reserved_word,
             text + (notes.rename ? ", renamed " + joined(symbols, "_") : one ? "; -r renames it" : "; -r renames them"));
    }
    if (!notes.rename || renamed.empty()) {
        to.append(text);
        return;
    }
    std::size_t from = 0;
    for (const word &w : renamed) {
        to.append(text.substr(from, w.at + w.len - from));
        to += '_';
        from = w.at + w.len;
    }
    to.append(text.substr(from));
}

// One input line (its line end included): an alias definition becomes a
// comment; any other line is warned about and renamed where -w and -r ask,
// and its aliases replaced.  The line as the scanner is to read it is
// appended to `to`.
void take_line(string_view text, string &to)
{
    ++step.line;
    string name, reg;
    if (alias_definition(without_line_end(text), name, reg))
        return define_alias(text, name, reg, to);
    if (!notes.warnings && !notes.rename)
        return replace_aliases(text, to);
    string checked;
    check_line(text, checked);
    replace_aliases(checked, to);
}

// One output line: what kov left as 8080 or Z80.LIB, and instruction names
// it left as values (where it cannot tell them from a statement's own).
void check_output_line(string_view line, std::size_t input_line)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<string> values;
    for (const statement &st : statements_of(line)) {
        for (const word &w : st) {
            string_view name = line.substr(w.at, w.len);
            string number = instruction_value(name);
            if (!number.empty())
                values.push_back(string(name) + " (write " + number + ")");
        }
        string_view op = line.substr(st.op.at, st.op.len);
        if (!has(foreign, op))
            continue;
        if (!notes.any_case && upper(op) != op) {
            if (!now.told_lower_case)
                warn(input_line, lower_case, "lower-case mnemonics such as " + string(op) +
                                             " are left as they are; -i translates them");
            now.told_lower_case = true;
        } else {
            warn(input_line, untranslated, string(op) + " left untranslated: kov takes no statement "
                                                        "of this form");
        }
    }
    if (!values.empty())
        warn(input_line, value, "8080 instruction name used as a value, which no Z80 assembler knows: " +
                                joined(values));
}

} // namespace

std::string instruction_value(std::string_view word)
{
    auto op = i8080.find(key(word));
    return op == i8080.end() ? string() : opcode_text(op->second);
}

std::string_view with_values(std::string_view text, std::string &holder)
{
    std::size_t i = 0, from = 0;
    bool changed = false;
    while (i < text.size() && text[i] != ';') {
        unsigned char k = class_of(text[i]);
        if (k & quote) {
            i = past_quote(text, i);
            continue;
        }
        if (!(k & name_char)) {
            ++i;
            continue;
        }
        std::size_t w = i;
        while (i < text.size() && is_name_char(text[i]))
            ++i;
        // an instruction name has two to four letters
        if (!(k & name_begin) || i - w < 2 || i - w > 4)
            continue;
        string value = instruction_value(text.substr(w, i - w));
        if (value.empty())
            continue;
        if (!changed)
            holder.clear();
        changed = true;
        holder.append(text.substr(from, w - from));
        holder += value;
        from = i;
    }
    if (!changed)
        return text;
    return holder.append(text.substr(from));
}

void notes_begin(const char *name)
{
    now = input_state();
    now.name = name;
}

void notes_start()
{
    step = line_step();
    notes.aliases = false;
}

void notes_alias_found(const char *line, std::size_t n, const char *rest, std::size_t rest_n)
{
    string reg;
    string name;
    alias_definition(without_line_end(string_view(line, n)), name, reg);
    step.aliases[name] = reg;
    // The step was not running (once it runs, it writes every alias line as
    // a comment before the scanner sees it): what the scanner holds after
    // the line goes through it from here on, as it was read.
    step.pending.assign(rest, rest_n);
    step.scanned = 0;
    notes.aliases = true;
}

std::size_t notes_lines(FILE *in, char *buf, std::size_t max)
{
    while (step.taken == step.ready.size()) {
        step.ready.clear();
        step.taken = 0;
        if (step.ended)
            return 0;
        char chunk[1 << 16];
        std::size_t n = read_input(in, chunk, sizeof chunk);
        step.ended = n == 0;
        step.pending.append(chunk, n);
        // every whole line, and at the end the rest
        std::size_t start = 0, nl;
        while ((nl = step.pending.find('\n', step.scanned)) != string::npos) {
            take_line(string_view(step.pending).substr(start, nl + 1 - start), step.ready);
            start = step.scanned = nl + 1;
        }
        if (step.ended && start < step.pending.size()) {
            take_line(string_view(step.pending).substr(start), step.ready);
            start = step.pending.size();
        }
        step.pending.erase(0, start);
        step.scanned = step.pending.size();
    }
    std::size_t n = std::min(max, step.ready.size() - step.taken);
    std::memcpy(buf, step.ready.data() + step.taken, n);
    step.taken += n;
    return n;
}

void notes_separator()
{
    if (notes.warnings)
        now.separators.push_back(output_offset());
}

void notes_output(const char *text, std::size_t n)
{
    if (!notes.warnings)
        return;
    const char *end = text + n;
    while (text < end) {
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
        if (!nl) {
            now.out_line.append(text, end);
            out_seen += static_cast<std::size_t>(end - text);
            return;
        }
        now.out_line.append(text, nl);
        out_seen += static_cast<std::size_t>(nl + 1 - text);
        text = nl + 1;
        bool separator = !now.separators.empty() && now.separators.front() == out_seen;
        if (separator)
            now.separators.pop_front();
        check_output_line(now.out_line, now.out_lines + 1);
        now.out_line.clear();
        if (!separator)
            ++now.out_lines;
    }
}

void notes_end()
{
    if (!notes.warnings)
        return;
    if (!now.out_line.empty())
        check_output_line(now.out_line, now.out_lines + 1);
    std::stable_sort(now.warnings.begin(), now.warnings.end(), [](const warning &a, const warning &b) {
        return a.line != b.line ? a.line < b.line : a.what < b.what;
    });
    const warning *last = nullptr;
    for (const warning &w : now.warnings) {
        if (!last || last->line != w.line || last->what != w.what)
            std::fprintf(notes.to, "%s:%zu: warning: %s\n", now.name.c_str(), w.line, w.text.c_str());
        last = &w;
    }
    std::fflush(notes.to);
    now.warnings.clear();
}
