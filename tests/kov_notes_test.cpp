// kov -w and -r: the warnings of a fixture, exactly, and the renaming of
// symbols spelled like Z80 reserved words.
#include "harness.h"

#include <fstream>
#include <sstream>

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A golden file of warnings holds them without the file name: each line
// gets the name it is to carry.
std::string named(const std::string &name, const std::string &lines)
{
    std::string r;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
        r += name + ":" + line + "\n";
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string kov = argv[1], dir = argv[2];
    const std::string fixture = dir + "/warnings.asm";
    const std::string plain = run(kov, {fixture}).out;

    // -w writes to standard error only: the output and the status stay
    for (const auto &[options, golden] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"-w"}, "warnings.err"}, {{"--warnings", "-r"}, "warnings-renamed.err"}}) {
        std::vector<std::string> args = options;
        args.push_back(fixture);
        result r = run(kov, args);
        std::string what = "warnings " + args[0] + (args.size() > 2 ? " " + args[1] : "");
        expect_eq(what, r.err, named(fixture, read_file(dir + "/" + golden)));
        expect_int(what + " (status)", r.status, 0);
        if (args.size() == 2)
            expect_eq(what + ": stdout as without -w", r.out, plain);
    }
    expect_eq("without -w, nothing on stderr", run(kov, {fixture}).err, "");

    // the name as given, - for standard input; each file counts its own lines
    run_options piped;
    piped.args = {"-iw", "-", fixture};
    piped.stdin_data = "\tNOP\n\tINX\tQ\n";
    result two = run(kov, piped);
    std::string first = "-:2: warning: INX left untranslated: kov takes no statement of this form\n";
    expect_eq("standard input, then a file", two.err.substr(0, first.size()), first);
    expect_int("the file's warnings follow",
               two.err.find(fixture + ":7: warning: BIT") != std::string::npos, 1);
    expect_int("-i: no lower-case warning", two.err.find("-i translates") == std::string::npos, 1);

    // what -w tells of a source on standard input, by case: its options,
    // the source, the warnings
    struct told_case {
        const char *name;
        std::vector<std::string> args;
        std::string in, err;
    };
    for (const told_case &c : std::vector<told_case>{
             // a ! line of statements kov translates, at the top: the lines
             // after it are still looked at (its second statement's line, 2,
             // once stood for a statement number, and every later look
             // waited behind it)
             {"warnings after a ! line", {"-w", "-"},
              "\tMVI\tA,1!INX\tH\n\tNOP\n\tINX\tQ\n\tMVI\tB,2!MVI\tC,3!INX\tQ\n",
              "-:3: warning: INX left untranslated: kov takes no statement of this form\n"
              "-:4: warning: INX left untranslated: kov takes no statement of this form\n"},
             // a LOCAL line written earlier is told at its own line
             {"a moved LOCAL line's warning", {"-w", "-"}, "M\tMACRO\n\tNOP\n\tLOCAL\tC\nC:\tENDM\n",
              "-:3: warning: C is a LOCAL name spelled like a Z80 register or reserved word, which pasmo rejects "
              "there; -r renames it\n"},
             // what -w tells of a line that needs nothing else of the stage:
             // a register from a macro's parameter named as no Z80 word, a $
             // in a name, a label or a value spelled like a Z80 word
             {"lines with nothing for the stage but what -w tells", {"-w", "-"},
              "LOAD\tMACRO\tREG\n\tMVI\tREG,1\n\tENDM\nCON$OUT:\tNOP\n\tNOP\t; $ ?\nEXX:\tNOP\n\tLXI\tH,DJNZ\n",
              "-:2: warning: MVI names a register with the macro's parameter REG: kov cannot translate what only "
              "the expansion makes\n"
              "-:4: warning: names with $ inside, such as CON$OUT: the CP/M assemblers ignore the $, Z80 assemblers "
              "read such names otherwise; -r drops it\n"
              "-:6: warning: EXX (1 use) is a Z80 reserved word used as a symbol; -r renames it\n"
              "-:7: warning: DJNZ is a Z80 reserved word that this program does not define: -r leaves it\n"},
             // for the M80 dialect, a paste after a parameter, which it does
             // not make; the first line it needs counts for no source line
             {"a paste the M80 dialect does not make", {"-w", "--target=m80", "-"},
              "\tINX\tQ\nM\tMACRO\tF\n\tDB\tF&X,X&F\n\tENDM\n",
              "-:1: warning: INX left untranslated: kov takes no statement of this form\n"
              "-:3: warning: X&F pastes a name that may be an 8080 mnemonic; kov cannot translate what only the "
              "macro's expansion makes\n"
              "-:3: warning: F& pastes text after the parameter F, which the M80 dialect does not (only text&F): "
              "write the name so by hand\n"},
             // for GNU as, what kov leaves as written there
             {"what GNU as takes otherwise", {"-w", "--target=gas", "-"},
              "MM\tMACRO\n\tENDM\nMM\tMACRO\n\tENDM\n\tIF\t1 AND NUL X\n\tENDIF\n\tMM\t'a b'\n"
              "\tORG\t0F000H\n\tORG\t100H\n",
              "-:1: warning: MACRO is left as the CP/M assemblers write it (a macro defined again, <...>, %, a "
              "quote), which gas does not take: write it by hand\n"
              "-:3: warning: MACRO is left as the CP/M assemblers write it (a macro defined again, <...>, %, a "
              "quote), which gas does not take: write it by hand\n"
              "-:5: warning: 1 AND NUL X: gas has no NUL: left as written\n"
              "-:7: warning: 'a b': gas parts a macro's arguments at blanks, quoted text too: write the call by "
              "hand\n"
              "-:9: warning: ORG\t100H is below an earlier ORG (0F000H), and gas moves no ORG back: assemble that "
              "part on its own\n"},
         }) {
        run_options o;
        o.args = c.args;
        o.stdin_data = c.in;
        expect_eq(c.name, run(kov, o).err, c.err);
    }

    // -r: a symbol of the program that a Z80 assembler reserves gets a _
    // wherever it stands as one, and nowhere else; a name the program does
    // not define is left
    std::vector<golden> renamed = {
        {"label", "BIT\tMOV\tC,A\n", "BIT_\tLD\tC,A\n"},
        {"label with a colon", "DEC:\tNOP\n", "DEC_:\tNOP\n"},
        {"jump target defined later", "\tJNZ\tBIT\nBIT:\tNOP\n", "\tJP\tNZ,BIT_\nBIT_:\tNOP\n"},
        {"EQU name keeps its case", "ex\tequ\t12\n", "ex_\tequ\t12\n"},
        {"definition and use", "R\tEQU\t52H\n\tMVI\tA,R\n", "R_\tEQU\t52H\n\tLD\tA,R_\n"},
        {"address", "\tLDA\tI\nI:\tDB\t0\n", "\tLD\tA,(I_)\nI_:\tDEFB\t0\n"},
        {"after the comma of LXI", "HL\tEQU\t5\n\tLXI\tH,HL+1\n", "HL_\tEQU\t5\n\tLD\tHL,HL_+1\n"},
        {"after a !, CRLF", "EX:\tNOP!JMP\tEX\r\n", "EX_:\tNOP\r\n\tJP\tEX_\r\n"},
        {"a mnemonic the Z80 shares, as a symbol", "SUB\tEQU\t26\n\tDB\t1,SUB\n\tEND\tSUB\n",
         "SUB_\tEQU\t26\n\tDEFB\t1,SUB_\n\tEND\tSUB_\n"},
        {"the next free name when one is taken", "BIT:\tNOP\nBIT_:\tNOP\n\tJMP\tBIT\n",
         "BIT_1:\tNOP\nBIT_:\tNOP\n\tJP\tBIT_1\n"},
        {"a macro at its definition and its calls", "R\tMACRO\tX\n\tDB\tX\n\tENDM\n\tR\tBIT\nBIT:\n",
         "R_\tMACRO\tX\n\tDEFB\tX\n\tENDM\n\tR_\tBIT_\nBIT_:\n"},
        {"$ inside names dropped", "CON$OUT:\tJMP\tCON$OUT\n\tCALL\tEXT$ERN\n", "CONOUT:\tJP\tCONOUT\n\tCALL\tEXTERN\n"},
        {"names the program does not define stay", "\tCALL\tDEC\n\tJRZ\tP\n\tLDA\tI\n",
         "\tCALL\tDEC\n\tJR\tZ,P\n\tLD\tA,(I)\n"},
        {"a Z80.LIB call stays", "\tBIT\t3,A\n", "\tBIT\t3,A\n"},
        {"a pair register stays", "\tINX\tHL\n\tDADX\tIX\n", "\tINC\tHL\n\tADD\tIX,IX\n"},
        {"quotes and comments stay", "DEC:\tDB\t'DEC',DEC\t; DEC\n", "DEC_:\tDEFB\t'DEC',DEC_\t; DEC\n"},
        {"comment lines stay", "* BIT\n; BIT\n", "; BIT\n; BIT\n"},
        {"expression operators stay", "\tMVI\tA,HIGH X AND 0FH\n", "\tLD\tA,HIGH X AND 0FH\n"},
        {"a longer name stays", "DEC:\tCALL\tDECODE\n", "DEC_:\tCALL\tDECODE\n"},
        {"a PUBLIC name", "\tPUBLIC\tR\n\tEXTRN\tSUB\nR:\tCALL\tSUB\n", "\tPUBLIC\tR_\n\tEXTRN\tSUB_\nR_:\tCALL\tSUB_\n"},
        // a parameter or LOCAL name spelled like a register or a reserved
        // word, in its body, joined by & too; a symbol keeps its name
        {"a macro parameter named like a register", "FILL\tMACRO\tFC,C\n\tDB\tC,FC,'&C',\"C\"\n\tMVI\tA,C\n\tENDM\n\tMOV\tA,C\n",
         "FILL\tMACRO\tFC,C_\n\tDEFB\tC_,FC,'&C_',\"C\"\n\tLD\tA,C_\n\tENDM\n\tLD\tA,C\n"},
        {"IRP and LOCAL names", "\tIRP\tR,<B,D>\n\tPUSH\tR\n\tENDM\nM1\tMACRO\n\tLOCAL\tL\n\tJMP\tL\nL:\tENDM\n",
         "\tIRP\tR_,<B,D>\n\tPUSH\tR_\n\tENDM\nM1\tMACRO\n\tLOCAL\tL_\n\tJP\tL_\nL_:\tENDM\n"},
        {"a pasted parameter", "J\tMACRO\tZ\n\tJ&Z\t0\n\tENDM\n", "J\tMACRO\tZ_\n\tJ&Z_\t0\n\tENDM\n"},
        {"a parameter's new name past the program's", "C_:\tNOP\nF\tMACRO\tC\n\tDB\tC\n\tENDM\n",
         "C_:\tNOP\nF\tMACRO\tC_1\n\tDEFB\tC_1\n\tENDM\n"},
        {"an argument that the body only pastes is no symbol", "CPM\tMACRO\tF,V\n\tMVI\tC,?&F\n\tDB\tV\n\tENDM\nRRD\tEQU\t6\n\tCPM\tRRD,RRD\n",
         "CPM\tMACRO\tF,V\n\tLD\tC,?&F\n\tDEFB\tV\n\tENDM\nRRD_\tEQU\t6\n\tCPM\tRRD,RRD_\n"},
    };
    check_table(kov, renamed, {"-r"});
    check_table(kov, {{"any case", "r\tequ\t1\n\tmvi\ta,r\n", "r_\tequ\t1\n\tld\ta,r_\n"}}, {"-ir"});
    return finish();
}
