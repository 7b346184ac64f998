// kov on the forms of real CP/M sources: mnemonics in any case (-i), quoted
// text, the ! statement separator, * comment lines and the MACLIB line.
#include "harness.h"

#include <cctype>

#include <unistd.h>

// Each golden row holds a name, a source text and the exact text kov must write for it, tabs and
// line ends included. Rows are grouped by the options they run with: check takes rows whose output
// is the same with and without -i, and check_table takes rows tied to one set of options. Some
// sources (free_format, free_aliases, families, targets) are fed through several options, so a
// line added to one of them changes the expected text in each block that uses it. The checks run
// in order, and finish, called last, gives the exit status.
int main(int argc, char **argv)
{
    // The path of the kov program must come as the first argument. The test stops with status 2
    // before argv[1] is read: with no argument it would be a null pointer, which std::string
    // cannot be built from.
    if (argc < 2)
        return 2;
    // The lambda below captures this by reference, and the checks down to the end of main use it,
    // so it has to stay in scope and unchanged for the whole run.
    const std::string kov = argv[1];
    // Runs one table twice, plainly and with -i, against the same expected text. A row belongs
    // here only if -i makes no difference to it. Upper-case mnemonics qualify, and so do the
    // lower-case words that kov takes without -i, such as equ in an alias line, maclib, title or
    // an instruction name used as a value in DB. A lower-case mov does not: the plain run leaves
    // it as written and the -i run makes it ld. Such rows go straight to check_table.
    auto check = [&](const std::vector<golden> &rows) {
        check_table(kov, rows);
        // The second pass guards upper-case sources against -i: MOV A,M must still give LD A,(HL)
        // with its trailing tab, and names that stayed symbols in the first pass must not turn
        // into mnemonics or registers once case is ignored.
        check_table(kov, rows, {"-i"});
    };

    // without -i, a name in lower or mixed case is no mnemonic
    check_table(kov, {
        {"lower case", "\tmov\ta,m\n", "\tmov\ta,m\n"},
        {"lower-case db", "\tdb\t1\n", "\tdb\t1\n"},
        {"lower-case m after an upper-case mnemonic", "\tADD\tm\n", "\tADD\tA,(HL)\n"},
        {"lower-case m alone stays", "\tMOV\tA, m\n", "\tLD\tA, m\n"},
        {"lower-case psw as a value is its number", "X\tEQU\t1+ psw\n", "X\tEQU\t1+ 6\n"},
        {"lower-case macro", "\tldx\ta,5\n", "\tldx\ta,5\n"},
        {"lower-case block move", "\tldir\n", "\tldir\n"},
        {"mixed case", "\tMov\tA,B\n", "\tMov\tA,B\n"},
    });

    // -i: names match in any case; what kov writes, and the letters it
    // reprints in place, are upper case; what passes through keeps its case
    check_table(kov, {
        {"MOV keeps its registers", "\tmov\ta,m\n", "\tld\ta,(hl)\t\n"},
        {"mixed case", "\tMov\tA,b\n", "\tLD\tA,b\n"},
        {"m", "\tADD\tm\n", "\tADD\tA,(HL)\n"},
        {"m first", "\tmvi\tm,5\n", "\tld\t(hl),5\n"},
        {"MVI keeps its register", "\tmvi\tb,(x)\n", "\tld\tb,0+(x)\n"},
        {"pair letter", "\tlxi\th,0\n", "\tld\thl,0\n"},
        {"pair letter and a parenthesis", "\tlxi\td,(x)\n", "\tld\tde,0+(x)\n"},
        {"sp", "\tinx\tsp\n", "\tinc\tsp\n"},
        {"pair letter with p", "\tdad\tdp\n", "\tadd\thl,de\n"},
        {"ldax", "\tldax\td\n", "\tld\ta,(de)\n"},
        {"psw", "\tpush\tpsw\n", "\tpush\taf\n"},
        {"directives", "\tdb\t'Hi',0\n\tds\t2\n\tdw\tx\n", "\tdefb\t'Hi',0\n\tdefs\t2\n\tdefw\tx\n"},
        {"set", "x\tset\t5\n", "x\tdefl\t5\n"},
        {"lda @", "\tlda\t@cbnk\n", "\tld\ta,(@cbnk)\n"},
        {"rst expression", "\trst\tclrou/8\n", "\trst\t8*(clrou/8)\n"},
        {"orax", "\torax\t+3\t\t; into the mode byte\n", "\tor\t(ix+3)\t\t; into the mode byte\n"},
        {"rst", "\trst\t7\n", "\trst\t38h\n"},
        {"label and symbol keep their case", "loop:\tdjnz\tloop\n", "loop:\tdjnz\tloop\n"},
        {"comment keeps its case", "\tnop\t; mov a,m\n", "\tnop\t; mov a,m\n"},
        {"ldx register and index letter", "\tldx\ta,5\n", "\tld\ta,(ix+5)\n"},
        {"sty", "\tsty\tc,-2\n", "\tld\t(iy-2),c\n"},
        {"bit macro keeps its bit", "\tresy\tn,1\n", "\tres\tn,(iy+1)\n"},
        {"bitx", "\tbitx\t3,2\n", "\tbit\t3,(ix+2)\n"},
        {"dadx pair", "\tdadx\tb\n", "\tadd\tix,bc\n"},
        {"dady own register", "\tdady\tiy\n", "\tadd\tiy,iy\n"},
        {"dadc pair", "\tdadc\td\n", "\tadc\thl,de\n"},
        {"dsbc other operand passes", "\tdsbc\tsp\n", "\tsbc\thl,sp\n"},
        {"inp", "\tinp\tc\n", "\tin\tc,(c)\n"},
        {"inp m", "\tinp\tm\n", "\tin\tf,(c)\n"},
        {"outp m", "\toutp\tm\n", "\tout\t(c),0\n"},
        {"name letters", "\tlixd\tptr\n\tsspd\tsave\n", "\tld\tix,(ptr)\n\tld\t(save),sp\n"},
        {"lxix", "\tlxiy\t(tab)\n", "\tld\tiy,0+(tab)\n"},
        {"shift letters", "\tsrlr\tb\n\tralx\t1\n", "\tsrl\tb\n\trl\t(ix+1)\n"},
        {"jrnz", "\tjrnz\tloop\n", "\tjr\tnz,loop\n"},
        {"ldir", "\tLdIr\n", "\tLDIR\n"},
        {"first column is still a label, with a colon", "ldir\n", "ldir:\n"},
    }, {"-i"});
    // The long spelling has to reach the same setting as -i. One row is enough, since a lower-case
    // mov is left untouched without the option, as the first table shows, and so a --ignore-case
    // that had no effect would fail here.
    check_table(kov, {{"long form", "\tmov\ta,b\n", "\tld\ta,b\n"}}, {"--ignore-case"});
    // what the stage writes follows the mnemonic's case too, under -i only
    check_table(kov, {{"IF in lower case", "\tif\tx\n\tdb\tjmp\n", "\tif\t(x) and 1\n\tdefb\t0c3h\n"}}, {"-i"});
    // The counterpart of the row above, with the same input. A lower-case if is still handled
    // without -i, and so is jmp as a value, but what kov adds is then upper case: AND 1 and 0C3H,
    // where -i gives and 1 and 0c3h. The db shows the other half: it is no mnemonic here and stays
    // db, while -i makes it defb. A change to how the case is chosen has to keep both rows true.
    check_table(kov, {{"IF in lower case, without -i", "\tif\tx\n\tdb\tjmp\n", "\tif\t(x) AND 1\n\tdb\t0C3H\n"}});

    // quoted text passes whole: nothing in it is translated, and no ; or !
    // in it counts
    check({
        {"blank and M", "\tCPI\t' M'\n", "\tCP\t' '+'M'*256\n"},
        {"semicolon", "\tMVI\tA,';'\n", "\tLD\tA,';'\n"},
        {"PSW", "X\tEQU\t\" PSW\"\n", "X\tEQU\t\" PSW\"\n"},
        {"M and comma", "\tLXI\tH,\"M,\"\n", "\tLD\tHL,'M'+','*256\n"},
        {"open quote runs to the line end", "X\tEQU\t' PSW\n\tMOV\tA,M\n",
         "X\tEQU\t' PSW\n\tLD\tA,(HL)\t\n"},
        {"a quote in a comment opens nothing", "\tNOP\t; it's\n\tMOV\tA,M\n",
         "\tNOP\t; it's\n\tLD\tA,(HL)\t\n"},
        {"displacement", "\tLDX\tA,';'\n", "\tLD\tA,(IX+';')\n"},
        {"MVIX data with a comma", "\tMVIX\t',',1\n", "\tLD\t(IX+1),','\n"},
        {"DB", "\tDB\t'A;B',0\t; c\n", "\tDEFB\t'A;B',0\t; c\n"},
        {"DB apostrophe in double quotes", "\tDB\t\"it's\",0\n", "\tDEFB\t\"it's\",0\n"},
        {"DB open quote", "\tDB\t'abc;d\r\n", "\tDEFB\t'abc;d\r\n"},
    });

    // ! separates statements: the line end of its line and a tab, blanks
    // around it dropped; a ! that separates nothing is dropped alone
    check({
        {"two statements", "\tMOV\tA,B!INX\tH\n", "\tLD\tA,B\n\tINC\tHL\n"},
        {"CRLF line", "\tMOV\tA,B!INX\tH\r\n", "\tLD\tA,B\r\n\tINC\tHL\r\n"},
        {"CRLF, three statements and a comment", "\tPUSH\tH!PUSH\tD ! PUSH\tB ; s!x\r\n\tNOP!NOP\n",
         "\tPUSH\tHL\r\n\tPUSH\tDE\r\n\tPUSH\tBC ; s!x\r\n\tNOP\n\tNOP\n"},
        {"CRLF after a quote", "\tCPI\t'!'!JZ\tX\r\n", "\tCP\t'!'\r\n\tJP\tZ,X\r\n"},
        {"trailing ! dropped", "\tPOP\tB! POP\tD!", "\tPOP\tBC\n\tPOP\tDE"},
        {"! before a comment dropped", "\tMOV\tM,A! ; x\n", "\tLD\t(HL),A ; x\n"},
        {"! after DB dropped", "\tDB\t1,2!\n", "\tDEFB\t1,2\n"},
        {"blanks dropped", "\tMOV\tA,B \t! INX\tH\n", "\tLD\tA,B\n\tINC\tHL\n"},
        {"three statements", "\tPUSH\tH!PUSH\tD!PUSH\tB\n", "\tPUSH\tHL\n\tPUSH\tDE\n\tPUSH\tBC\n"},
        {"after M", "\tMOV\tA,M!INX\tH\n", "\tLD\tA,(HL)\t\n\tINC\tHL\n"},
        {"after a label", "LOOP:\tDCR\tC!JNZ\tLOOP\n", "LOOP:\tDEC\tC\n\tJP\tNZ,LOOP\n"},
        {"a label ends at it", "LOOP!NOP\n", "LOOP:\n\tNOP\n"},
        {"a dot word ends at it", ".Z80!LDIR\n", ".Z80\n\tLDIR\n"},
        {"the next statement is no label", "\tNOP!LDIR\n", "\tNOP\n\tLDIR\n"},
        {"after a macro", "\tXCHG!RET\n", "\tEX\tDE,HL\n\tRET\n"},
        {"a DB line ends at it", "\tDB\t1,2 !MOV\tA,M\n", "\tDEFB\t1,2\n\tLD\tA,(HL)\t\n"},
        {"in a DB string", "\tDB\t'a!b'!NOP\n", "\tDEFB\t'a!b'\n\tNOP\n"},
        {"in a DB comment", "\tDB\t1\t; a!b\n", "\tDEFB\t1\t; a!b\n"},
        {"in a quote", "\tCPI\t'!'!JZ\tX\n", "\tCP\t'!'\n\tJP\tZ,X\n"},
        {"in a comment", "\tNOP\t; a!b\n", "\tNOP\t; a!b\n"},
        {"nothing after it", "\tNOP!\n\tNOP ! \r\n", "\tNOP\n\tNOP  \r\n"},
        {"a comment after it", "\tNOP !;c\n\tNOP! ; c\n", "\tNOP ;c\n\tNOP ; c\n"},
        {"at the end of the input", "\tNOP!", "\tNOP"},
    });

    // the free format of the CP/M assemblers: a label that ends in a colon
    // in any column, the statement right after it, and every form after a
    // ! read as at a line start; -w tells nothing of them and changes
    // nothing of the output
    std::vector<golden> free_format = {
        {"EQU after a !", "\tNOP ! cnt equ 5\n", "\tNOP\ncnt equ 5\n"},
        {"SET after a !", "\tNOP ! x SET 1\n", "\tNOP\nx\tDEFL\t1\n"},
        {"label after a !, CRLF, three statements", "\tPUSH\tH ! LBL: POP D!cnt EQU 3\r\n",
         "\tPUSH\tHL\r\nLBL:\tPOP\tDE\r\ncnt EQU 3\r\n"},
        {"statement right after an indented label", "\tLBL:CALL X\n", "\tLBL:\tCALL\tX\n"},
        {"indented label and a blank", "\tLB2: CALL X\n", "\tLB2:\tCALL\tX\n"},
        {"indented label named like a mnemonic", "\tCMA:\tMOV A,M\n  M:\tRAL\n",
         "\tCMA:\tLD\tA,(HL)\t\n  M:\tRLA\n"},
        {"a label of any characters in the first column", "L.1:MOV A,B\n", "L.1:\tLD\tA,B\n"},
        {"a carriage return inside a first-column label", "L\rX:MOV A,B\r\n", "L\rX:\tLD\tA,B\r\n"},
        {"no tab after a colon before a number", "\tX:3 12\n", "\tX:3 12\n"},
        {"indented label alone", "\tDONE:\n\tXCHG\n", "\tDONE:\n\tEX\tDE,HL\n"},
        {"empty statements", "\tNOP!!NOP\n\tNOP ! ! XCHG\n", "\tNOP\n\tNOP\n\tNOP\n\tEX\tDE,HL\n"},
        {"a line of ! alone", "\t!!\n", "\t\n"},
        {"MACLIB after a !", "\tNOP ! MACLIB Z80\n", "\tNOP\n;\tMACLIB Z80\n"},
        {"MACLIB after an indented label", "\tLBL:MACLIB Z80\n", ";\tLBL:MACLIB Z80\n"},
    };
    // Each part split off at a ! is read as if it began a line. In the CRLF row, PUSH H ! LBL: POP
    // D!cnt EQU 3 becomes three lines that each end in CRLF: the instruction after its tab, LBL:
    // in the first column with a tab before POP, and cnt EQU 3 with no tab, because a name before
    // EQU has to start in the first column. Empty parts give no line, so NOP!!NOP makes two lines
    // and not three.
    check(free_format);
    // (-w tells that this NOP is taken as a label)
    check({{"empty statement after a first-column mnemonic", "NOP!!NOP\n", "\tNOP\n\tNOP\n"}});
    // With this run the rows of free_format pass three times, plainly, with -i and with -w,
    // against one expected text. A new row has to hold in all three. One that -w speaks about
    // belongs outside the list, like the NOP!!NOP row above, which goes through check alone.
    check_table(kov, free_format, {"-w"});
    // This row needs -i for its lower-case pop, so it cannot join free_format, whose plain run
    // would leave the mnemonic as it is. The two letters are given as one argument, -iw, which
    // also checks that short options can be joined. The label keeps its case, and the blank
    // between pop and h becomes a tab.
    check_table(kov, {{"indented label, -i", "\tseek2:\tpop h\n", "\tseek2:\tpop\thl\n"}}, {"-iw"});

    // aliases in any column and after a !: -w notes each, and the output
    // stays as without it
    std::vector<golden> free_aliases = {
        {"alias after a !", "\tNOP ! rh equ b\n\tPUSH rh\n", "\tNOP\n;rh equ b\n\tPUSH\tBC\n"},
        {"alias used after a ! of its line", "rh equ d ! PUSH rh\n", ";rh equ d\n\tPUSH\tDE\n"},
        {"indented alias", "\trh\tequ b\n\tmov a,rh\n", ";\trh\tequ b\n\tld\ta,b\n"},
        {"indented alias with a colon", "\trl: equ c\n\tinr rl\n\tmvi a,rl\n",
         ";\trl: equ c\n\tinc\tc\n\tld\ta,1\n"},
    };
    // These rows use lower-case mov, inr and mvi, so they run with -i and not through check. An
    // alias is replaced by what its place calls for: with rl standing for C, inr rl gives inc c,
    // but mvi a,rl gives ld a,1, because a value position takes the register's number, and C is 1.
    // The defining line becomes a comment, since a Z80 assembler would have no register c as a
    // value there.
    check_table(kov, free_aliases, {"-i"});
    // The second pass over the same rows adds -w. It is written out by hand and not given to
    // check_table because -w has something to say about each alias, and only the translated text
    // is to be compared here.
    for (const golden &row : free_aliases) {
        // run takes a file name, so the row's source is written out first. The path is kept in a
        // variable because it is needed twice: for the run and for removing the file afterwards.
        std::string path = temp_file(row.in);
        // Only the out member of the result is compared, so the wording of the notes can change
        // without breaking these rows. The suffix on the name tells a failure here from one of the
        // same row in the -i pass above.
        expect_eq(std::string(row.name) + " [-iw]", run(kov, {"-iw", path}).out, row.out);
        // The file must stay until kov has read it. run is called among the arguments of expect_eq
        // and is therefore finished by this point.
        unlink(path.c_str());
    }

    // a * in the first column begins a comment line
    check({
        {"star line", "* MOV A,M! it's\n", "; MOV A,M! it's\n"},
        {"star alone", "*\n", ";\n"},
        {"star banner, CRLF", "**** X ****\r\n\tMOV\tA,M\r\n", ";*** X ****\r\n\tLD\tA,(HL)\t\r\n"},
        {"star without a line end", "* end", "; end"},
        {"star elsewhere", "\tMVI\tA,2*3\nX\tEQU\t*\n \t* x\n", "\tLD\tA,2*3\nX\tEQU\t*\n \t* x\n"},
    });

    // the CP/M assemblers' own forms: a register named by EQU, PUSH A, and
    // an instruction name used as a value
    check({
        {"alias line", "rh\tequ\tb\t; high\r\n", ";rh\tequ\tb\t; high\r\n"},
        {"alias with a colon, upper case", "RL:\tEQU\tC\n", ";RL:\tEQU\tC\n"},
        {"alias as a pair", "rh\tequ\tb\n\tPUSH\trh\n\tDAD\trh\n\tINX\trh\n",
         ";rh\tequ\tb\n\tPUSH\tBC\n\tADD\tHL,BC\n\tINC\tBC\n"},
        {"alias as a register", "rl\tequ\tc\n\tSUB\trl\n\tMOV\trl,M\n\tMVI\trl,5\n",
         ";rl\tequ\tc\n\tSUB\tC\n\tLD\tC,(HL)\t\n\tLD\tC,5\n"},
        {"alias as a value", "rh\tequ\th\n\tMVI\tA,rh\n\tDB\trh\n", ";rh\tequ\th\n\tLD\tA,4\n\tDEFB\t4\n"},
        {"alias of an alias", "p\tequ\tpsw\nq\tequ\tp\n\tPOP\tq\n", ";p\tequ\tpsw\n;q\tequ\tp\n\tPOP\tAF\n"},
        {"alias used before its definition, not in quotes or comments", "\tPUSH\trh\nrh\tequ\td\n\tDB\t'rh',rh\t; rh\n",
         "\tPUSH\tDE\n;rh\tequ\td\n\tDEFB\t'rh',2\t; rh\n"},
        {"alias after a !", "rh\tequ\tb\n\tNOP!PUSH\trh\n", ";rh\tequ\tb\n\tNOP\n\tPUSH\tBC\n"},
        {"no alias: more than a register", "X\tEQU\tB+1\nY\tEQU\tBC\n", "X\tEQU\t0+1\nY\tEQU\tBC\n"},
        {"PUSH A", "\tPUSH\tA\n\tPOP\tA ; x\n", "\tPUSH\tAF\n\tPOP\tAF ; x\n"},
        {"PUSH AX stays", "\tPUSH\tAX\n", "\tPUSH\tAX\n"},
        {"name in parentheses", "\tMVI\tA,( JMP )\n\tCPI\t(JMP)\n", "\tLD\tA,0+( 0C3H )\n\tCP\t0+(0C3H)\n"},
        {"names in DB", "\tDB\tjmp,ret,'ret' ; ret\n", "\tDEFB\t0C3H,0C9H,'ret' ; ret\n"},
        {"name after a comma", "\tLXI\tH,CALL+1\n\tMVI\tB, MOV\n", "\tLD\tHL,0CDH+1\n\tLD\tB, 40H\n"},
        {"name as an immediate value", "\tCPI\tRET\n\tADI\tHLT\n", "\tCP\t0C9H\n\tADD\tA,76H\n"},
        {"name after EQU", "X\tEQU\tRST\n", "X\tEQU\t0C7H\n"},
        {"name as an address", "\tLDA\tNOP\n", "\tLD\tA,(0H)\n"},
        {"longer names stay", "\tCPI\tRETX\n\tDB\tJMPS\n", "\tCP\tRETX\n\tDEFB\tJMPS\n"},
        {"a first-column name before EQU stays a symbol", "RET\tEQU\t1\n\tDB\tRET\n", "RET\tEQU\t1\n\tDEFB\tRET\n"},
    });

    // the CP/M assemblers' reading of values, symbols, conditions, comments,
    // listing lines, relative jumps and macros
    check({
        {"register names as values", "\tMVI\tA,L\n\tCPI\tB\n\tLXI\tH,M\n\tMVI\tA,L+1\n\tIN\tC\n",
         "\tLD\tA,5\n\tCP\t0\n\tLD\tHL,6\n\tLD\tA,5+1\n\tIN\tA,(1)\n"},
        {"register names as data", "\tDB\tA,B,M,SP,PSW\n\tDW\tPSW,SP\nX\tEQU\tH*2\n",
         "\tDEFB\t7,0,6,6,6\n\tDEFW\t6,6\nX\tEQU\t4*2\n"},
        {"registers stay registers", "\tMOV\tA,L\n\tLDX\tA,5\n\tBIT\t3,A\n\tPUSH\tB\n",
         "\tLD\tA,L\n\tLD\tA,(IX+5)\n\tBIT\t3,A\n\tPUSH\tBC\n"},
        {"the program's symbols stay, defined before or after", "\tDB\t1,SUB\nSUB\tEQU\t26\n\tEND\tSUB\n",
         "\tDEFB\t1,SUB\nSUB\tEQU\t26\n\tEND\tSUB\n"},
        {"a label named like a mnemonic", "\tMVI\tA,MOV\nMOV:\tNOP\n", "\tLD\tA,MOV\nMOV:\tNOP\n"},
        {"EXTRN names are symbols", "\tEXTRN\tRET\n\tLXI\tH,RET\n", "\tEXTRN\tRET\n\tLD\tHL,RET\n"},
        {"IF tests bit 0", "TRUE\tEQU\t1\n\tIF\tNOT TRUE\n\tIF\tTRUE\n\tIF\t2\n\tIF\tX AND Y\n",
         "TRUE\tEQU\t1\n\tIF\t(NOT TRUE) AND 1\n\tIF\tTRUE\n\tIF\t(2) AND 1\n\tIF\t(X AND Y) AND 1\n"},
        {"IF of every bit alike stays", "YES\tEQU\t0FFFFH\nNO\tEQU\tNOT YES\n\tIF\tYES\n\tIF\tNO\n\tIF\t0\n\tIF\t-1\n",
         "YES\tEQU\t0FFFFH\nNO\tEQU\tNOT YES\n\tIF\tYES\n\tIF\tNO\n\tIF\t0\n\tIF\t-1\n"},
        {"IF of a symbol set twice", "X\tSET\t1\nX\tSET\t2\n\tIF\tX\t; x\n",
         "X\tDEFL\t1\nX\tDEFL\t2\n\tIF\t(X) AND 1\t; x\n"},
        {"IF of a symbol defined later", "\tIF\tT\nT\tEQU\t1\n", "\tIF\t(T) AND 1\nT\tEQU\t1\n"},
        {"a first-column mnemonic is a statement", "JMP\tEXIT\r\nEXIT\tRET\r\n", "\tJP\tEXIT\r\nEXIT\tRET\r\n"},
        {"first-column words that stay labels", "JMP:\tNOP\nSPACE\tMVI\tA,' '\nLDIR\tNOP\n",
         "JMP:\tNOP\nSPACE\tLD\tA,' '\nLDIR\tNOP\n"},
        {"a first-column directive, after a tab", "END\tSTART\nIF\tX\n", "\tEND\tSTART\n\tIF\t(X) AND 1\n"},
        {"a ! that a statement follows ends a comment", "\tNOP ; say! MVI A,1\n\tNOP\t;so!!  LXI H,0\r\n",
         "\tNOP ; say\n\tLD\tA,1\n\tNOP\t;so!\r\n\tLD\tHL,0\r\n"},
        {"a ! in a comment that no statement follows", "\tNOP ; wow! nice\n\tNOP ; A!=0\n\tNOP ; Y!\n",
         "\tNOP ; wow! nice\n\tNOP ; A!=0\n\tNOP ; Y!\n"},
        {"a ! ends a comment line's comment too", "; x! MVI A,1\r\n* y!XCHG\n\t; z ! NOP\n",
         "; x\r\n\tLD\tA,1\r\n; y\n\tEX\tDE,HL\n\t; z\n\tNOP\n"},
        {"a label or a defined name after a ! in a comment", "\tNOP\t; x! LBL: DB 1\n; y! SIZE EQU 5\n\tLXI H,SIZE\n",
         "\tNOP\t; x\nLBL:\tDEFB 1\n; y\nSIZE EQU 5\n\tLD\tHL,SIZE\n"},
        {"a comment line's ! that no statement follows", "; wow! nice\n; A!=0\n;Y!\n; note!: x\n",
         "; wow! nice\n; A!=0\n;Y!\n; note!: x\n"},
        {"listing lines become comments", "\tTITLE\t'X'\n\tPAGE\t60\n\tEJECT\n$-PRINT\n\t$*MACRO\r\n",
         ";\tTITLE\t'X'\n;\tPAGE\t60\n;\tEJECT\n;$-PRINT\n;\t$*MACRO\r\n"},
        {"listing words in the first column", "title\t'x'\nPAGE\nSPACE\tEQU\t20H\n",
         ";title\t'x'\n;PAGE\nSPACE\tEQU\t20H\n"},
        {"$ in a relative jump's target", "\tDJNZ\t$\n\tJR\t$+2\n\tJRNZ\tCON$OUT\n\tJRC\t$-$\n",
         "\tDJNZ\t($+1)\n\tJR\t($+1)+2\n\tJR\tNZ,CON$OUT\n\tJR\tC,($+1)-($+1)\n"},
        {"Z80 forms that no 8080 assembler takes stay", "\tIN\t(2),A\n\tOUT\t(C),A\n\tMOV\tA,B,C\n",
         "\tIN\t(2),A\n\tOUT\t(C),A\n\tMOV\tA,B,C\n"},
        {"an 8085 instruction stays", "\tRIM\n\tSIM\n", "\tRIM\n\tSIM\n"},
        {"macro parameters stay", "FILL\tMACRO\tFC,C\n\tDB\tC,FC\n\tMVI\tA,C\n\tENDM\n\tDB\tC\n",
         "FILL\tMACRO\tFC,C\n\tDEFB\tC,FC\n\tLD\tA,C\n\tENDM\n\tDEFB\t1\n"},
        {"pasted words stay", "J\tMACRO\tCC\n\tDB\t(J&CC),JMP&X\n\tJ&CC\t0\n\tENDM\n",
         "J\tMACRO\tCC\n\tDEFB\t(J&CC),JMP&X\n\tJ&CC\t0\n\tENDM\n"},
        {"IRP and LOCAL names", "\tIRP\tR,<B,D>\n\tPUSH\tR\n\tENDM\nM\tMACRO\n\tLOCAL\tL\n\tJMP\tL\nL:\tENDM\n",
         "\tIRP\tR,<B,D>\n\tPUSH\tR\n\tENDM\nM\tMACRO\n\tLOCAL\tL\n\tJP\tL\nL:\tENDM\n"},
        {"a call's arguments are no values", "SAVE\tMACRO\tR\n\tENDM\n\tSAVE\tB,JMP\n",
         "SAVE\tMACRO\tR\n\tENDM\n\tSAVE\tB,JMP\n"},
        {"a call's argument that is a statement is translated", "\tDO\t<MOV A,M>\n\tDO\t<XCHG>,M\n\tDO\t< JMP X >\n",
         "\tDO\t<LD A,(HL)>\n\tDO\t<EX DE,HL>,M\n\tDO\t<JP X>\n"},
        {"one with a value in it is left", "\tDO\t<MVI A,L>\n\tDO\t<JMP JMP>\n\tDO\t<IN (2),A>\n",
         "\tDO\t<MVI A,L>\n\tDO\t<JMP JMP>\n\tDO\t<IN (2),A>\n"},
    });

    // case and layout: a statement of each rule family (labels with and
    // without a colon, comments, a CRLF line, a comment after (HL)), with
    // each option; an upper-case source under --case=source is what kov
    // gives without it, and an untranslated line keeps its bytes (NOP only
    // takes the case that --case forces)
    const std::string families =
            "START:\tDB\t1,2\t\t; data\n"
            "\tADD\tM\n"
            "LBL\tLDX\tA,5\n"
            "\tINP\tC\n"
            "\tDADX\tB\n"
            "\tLDIR\n"
            "\tJRNZ\tSTART\t; loop\n"
            "\tCNZ\tSUB1\n"
            "\tLXI\tH,0\n"
            "\tPUSH\tPSW\n"
            "\tLDA\tADDR\n"
            "\tMOV\tA,M\t; after (HL)\n"
            "\tMVI\tB,1\n"
            "\tJMP\tSTART\n"
            "\tXCHG\n"
            "\tSUI\t1\n"
            "\tINR\tC\n"
            "\tCMA\n"
            "\tRAL\n"
            "\tRNZ\n"
            "\tRST\t7\n"
            "\tANI\t0FH\n"
            "\tJZ\tSTART\r\n"
            "\tNOP\t; kept\n"
            "X\tSET\t1\n"
            "\tMOV\tA,M\n";
    // The same statements in lower case, made from families so that the two cannot drift apart.
    // Labels, symbols and comments go to lower case as well, which is why the expected texts for
    // this copy have start, addr and "; after (hl)". It is run with -i, without which its
    // mnemonics would not be recognised.
    std::string lower_families = families;
    // The loop variable is a reference, so the copy is changed in place. The cast to unsigned char
    // is needed because std::tolower is undefined for a negative value other than EOF, and plain
    // char may be signed.
    for (char &c : lower_families)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The expected text here is kov's own output without options, so this row proves only that
    // --case=source and --layout=keep change nothing for an upper-case source. It says nothing on
    // whether the translation itself is right; the literal texts of the blocks below do that. If
    // families gets a new statement, this row adapts by itself and the others have to be extended
    // by hand.
    check_table(kov, {{"upper-case source, source case", families, run(kov, {temp_file(families)}).out}},
                {"--case=source", "--layout=keep"});
    // --case=lower changes the mnemonics and what kov writes, not the operands it carries over.
    // ADD M gives add a,(hl) with a small a, since kov supplies that register, but MVI B,1 gives
    // ld B,1 and INR C gives inc C, with the letter as the source has it. Likewise 38h is written
    // by kov and goes down, while 0FH comes from the source and stays. The registers of the macro
    // forms, as in LDX A,5 and INP C, do follow the option. No -i is needed, because the input is
    // upper case.
    check_table(kov, {{"lower case", families,
            "START:\tdefb\t1,2\t\t; data\n"
            "\tadd\ta,(hl)\n"
            "LBL\tld\ta,(ix+5)\n"
            "\tin\tc,(c)\n"
            "\tadd\tix,bc\n"
            "\tldir\n"
            "\tjr\tnz,START\t; loop\n"
            "\tcall\tnz,SUB1\n"
            "\tld\thl,0\n"
            "\tpush\taf\n"
            "\tld\ta,(ADDR)\n"
            "\tld\tA,(hl)\t\t; after (HL)\n"
            "\tld\tB,1\n"
            "\tjp\tSTART\n"
            "\tex\tde,hl\n"
            "\tsub\t1\n"
            "\tinc\tC\n"
            "\tcpl\n"
            "\trla\n"
            "\tret\tnz\n"
            "\trst\t38h\n"
            "\tand\t0FH\n"
            "\tjp\tz,START\r\n"
            "\tnop\t; kept\n"
            "X\tdefl\t1\n"
            "\tld\tA,(hl)\t\n"}},
                {"--case=lower"});
    // One tab between fields, whatever the source had. The two tabs before "; data" shrink to one,
    // and the tab that kov otherwise leaves after (HL) in MOV A,M disappears: with a comment there
    // is a single tab before it, and without one the line ends right after the parenthesis. The
    // CRLF of the JZ line is kept, since the layout deals with the fields and not with the line
    // end.
    check_table(kov, {{"one tab", families,
            "START:\tDEFB\t1,2\t; data\n"
            "\tADD\tA,(HL)\n"
            "LBL\tLD\tA,(IX+5)\n"
            "\tIN\tC,(C)\n"
            "\tADD\tIX,BC\n"
            "\tLDIR\n"
            "\tJR\tNZ,START\t; loop\n"
            "\tCALL\tNZ,SUB1\n"
            "\tLD\tHL,0\n"
            "\tPUSH\tAF\n"
            "\tLD\tA,(ADDR)\n"
            "\tLD\tA,(HL)\t; after (HL)\n"
            "\tLD\tB,1\n"
            "\tJP\tSTART\n"
            "\tEX\tDE,HL\n"
            "\tSUB\t1\n"
            "\tINC\tC\n"
            "\tCPL\n"
            "\tRLA\n"
            "\tRET\tNZ\n"
            "\tRST\t38H\n"
            "\tAND\t0FH\n"
            "\tJP\tZ,START\r\n"
            "\tNOP\t; kept\n"
            "X\tDEFL\t1\n"
            "\tLD\tA,(HL)\n"}},
                {"--layout=tab"});
    // the comment found past quotes, a quote after a name and operands
    // longer than a word of eight, each at the comment column too
    for (const char *column : {"--layout=tab", "--comment-column=41"}) {
        // The third character tells the two options apart: an l in --layout=tab and a c in
        // --comment-column=41. An option added to this loop has to keep that test meaningful.
        const bool tab = column[2] == 'l';
        // Six of these rows must give the same text under both options, so their operands are long
        // enough for one tab to do for column 41 or to have passed it. LOOP+1234H-5678H starts
        // after 16 columns and is 16 long, so it ends after 32 and a single tab leads to column
        // 41. AF,AF' ends after 22 and needs three tabs, through 24 and 32 to 40, hence the choice
        // in its row. The 0+ before a parenthesis keeps LD HL from reading the value as an address
        // in memory.
        check_table(kov, {
            {"a quoted ; in a long operand", "\tLXI\tH,'A;'+1234H+5678H\t; c\n",
             "\tLD\tHL,0+('A'+';'*256)+1234H+5678H\t; c\n"},
            {"a comment after 26 characters", "\tLXI\tH,1234H+5678H+9ABCH+0DEF0H\t\t;x\n",
             "\tLD\tHL,1234H+5678H+9ABCH+0DEF0H\t;x\n"},
            {"AF' opens no quote", "\tEXAF\t\t\t; it's\n",
             tab ? "\tEX\tAF,AF'\t; it's\n" : "\tEX\tAF,AF'\t\t\t; it's\n"},
            {"a label, a long operand, one space", "LOOP:\tDJNZ\tLOOP+1234H-5678H ;d\n",
             "LOOP:\tDJNZ\tLOOP+1234H-5678H\t;d\n"},
            {"a ; in quotes, no comment", "\tMVI\tA,';'\n", "\tLD\tA,';'\n"},
            {"a ; far into a quote", "\tDB\t1,'ABCDEFGHIJ;K'  ;c\n",
             "\tDEFB\t1,'ABCDEFGHIJ;K'\t;c\n"},
        }, {column});
    }
    // Each field is set off by one blank: a line without a label begins with a blank, and a label
    // is followed by one. That leading blank must not be lost, or the mnemonic would stand in the
    // first column and could be read as a label. The NOP line keeps its tabs because kov
    // translates nothing in it, and a layout applies only to lines it rewrites.
    check_table(kov, {{"one space", families,
            "START: DEFB 1,2 ; data\n"
            " ADD A,(HL)\n"
            "LBL LD A,(IX+5)\n"
            " IN C,(C)\n"
            " ADD IX,BC\n"
            " LDIR\n"
            " JR NZ,START ; loop\n"
            " CALL NZ,SUB1\n"
            " LD HL,0\n"
            " PUSH AF\n"
            " LD A,(ADDR)\n"
            " LD A,(HL) ; after (HL)\n"
            " LD B,1\n"
            " JP START\n"
            " EX DE,HL\n"
            " SUB 1\n"
            " INC C\n"
            " CPL\n"
            " RLA\n"
            " RET NZ\n"
            " RST 38H\n"
            " AND 0FH\n"
            " JP Z,START\r\n"
            "\tNOP\t; kept\n"
            "X DEFL 1\n"
            " LD A,(HL)\n"}},
                {"--layout=space"});
    // Columns count from 1 and tab stops are 8 apart, so column 33 is reached when 32 columns are
    // filled. The operand 1,2 starts after 16 and ends after 19, which takes two tabs, through 24
    // to 32. NZ,START is 8 long, ends after 24 and takes one. The last line has no comment to
    // place and keeps its tab after (HL), unlike under --layout=tab. The NOP line is not
    // rewritten, so its comment stays where it was.
    check_table(kov, {{"comments at column 33", families,
            "START:\tDEFB\t1,2\t\t; data\n"
            "\tADD\tA,(HL)\n"
            "LBL\tLD\tA,(IX+5)\n"
            "\tIN\tC,(C)\n"
            "\tADD\tIX,BC\n"
            "\tLDIR\n"
            "\tJR\tNZ,START\t; loop\n"
            "\tCALL\tNZ,SUB1\n"
            "\tLD\tHL,0\n"
            "\tPUSH\tAF\n"
            "\tLD\tA,(ADDR)\n"
            "\tLD\tA,(HL)\t\t; after (HL)\n"
            "\tLD\tB,1\n"
            "\tJP\tSTART\n"
            "\tEX\tDE,HL\n"
            "\tSUB\t1\n"
            "\tINC\tC\n"
            "\tCPL\n"
            "\tRLA\n"
            "\tRET\tNZ\n"
            "\tRST\t38H\n"
            "\tAND\t0FH\n"
            "\tJP\tZ,START\r\n"
            "\tNOP\t; kept\n"
            "X\tDEFL\t1\n"
            "\tLD\tA,(HL)\t\n"}},
                {"--comment-column=33"});
    // The mirror image of the --case=lower block. What kov writes goes up, but carried-over
    // operands stay as they are: mov a,m gives LD a,(HL), mvi b,1 gives LD b,1, and 0fh remains.
    // Labels, symbols and comments are not touched either. NOP, which has no translation, still
    // takes the forced case, and its tabs stay.
    check_table(kov, {{"lower-case source in upper case", lower_families,
            "start:\tDEFB\t1,2\t\t; data\n"
            "\tADD\tA,(HL)\n"
            "lbl\tLD\tA,(IX+5)\n"
            "\tIN\tC,(C)\n"
            "\tADD\tIX,BC\n"
            "\tLDIR\n"
            "\tJR\tNZ,start\t; loop\n"
            "\tCALL\tNZ,sub1\n"
            "\tLD\tHL,0\n"
            "\tPUSH\tAF\n"
            "\tLD\tA,(addr)\n"
            "\tLD\ta,(HL)\t\t; after (hl)\n"
            "\tLD\tb,1\n"
            "\tJP\tstart\n"
            "\tEX\tDE,HL\n"
            "\tSUB\t1\n"
            "\tINC\tc\n"
            "\tCPL\n"
            "\tRLA\n"
            "\tRET\tNZ\n"
            "\tRST\t38H\n"
            "\tAND\t0fh\n"
            "\tJP\tZ,start\r\n"
            "\tNOP\t; kept\n"
            "x\tDEFL\t1\n"
            "\tLD\ta,(HL)\t\n"}},
                {"-i", "--case=upper"});
    // Here two layout options act together: fields are parted by a blank, but a comment goes to
    // its column. Column 20 is no tab stop, so the gap is filled with tabs as far as they go and
    // then with blanks. "start: defb 1,2" is 15 long; a tab leads to 16 and three blanks to 19, so
    // the semicolon stands in column 20. A line of 12, as with jr nz,start, needs the same filler.
    // Without --case, the lower-case mnemonics of the source decide the case of what is written.
    check_table(kov, {{"lower-case source, one space, comments at 20", lower_families,
            "start: defb 1,2\t   ; data\n"
            " add a,(hl)\n"
            "lbl ld a,(ix+5)\n"
            " in c,(c)\n"
            " add ix,bc\n"
            " ldir\n"
            " jr nz,start\t   ; loop\n"
            " call nz,sub1\n"
            " ld hl,0\n"
            " push af\n"
            " ld a,(addr)\n"
            " ld a,(hl)\t   ; after (hl)\n"
            " ld b,1\n"
            " jp start\n"
            " ex de,hl\n"
            " sub 1\n"
            " inc c\n"
            " cpl\n"
            " rla\n"
            " ret nz\n"
            " rst 38h\n"
            " and 0fh\n"
            " jp z,start\r\n"
            "\tnop\t; kept\n"
            "x defl 1\n"
            " ld a,(hl)\n"}},
                {"-i", "--layout=space", "--comment-column=20"});

    // MACLIB lines become comments
    check({
        {"after a blank run", "\tMACLIB\tZ80\n\tLDIR\n", ";\tMACLIB\tZ80\n\tLDIR\n"},
        {"first column", "MACLIB Z80\n", ";MACLIB Z80\n"},
        {"any case, comment, CRLF", "\tmaclib\tz80\t; lib\r\n", ";\tmaclib\tz80\t; lib\r\n"},
        {"after a label", "START:\tMacLib\tZ80\n", ";START:\tMacLib\tZ80\n"},
        {"right after a label's colon", "LBL:MACLIB Z80\n", ";LBL:MACLIB Z80\n"},
        {"no operand", "\tMACLIB\n", ";\tMACLIB\n"},
        {"without a line end", "\tMACLIB Z80", ";\tMACLIB Z80"},
        {"a longer name", "\tMACLIBX\tZ80\n", "\tMACLIBX\tZ80\n"},
        {"as an operand", "\tDW\tMACLIB\n", "\tDEFW\tMACLIB\n"},
        // another library: what a Z80 assembler includes
        {"another library", "\tMACLIB\tCPM3\t; dph\n", "\tINCLUDE\tCPM3.LIB\t; dph\n"},
        {"another library after a label", "L:\tMACLIB\tPORTS\n", "L:\tINCLUDE\tPORTS.LIB\n"},
    });
    // The .lib that kov adds to the name follows the case of the statement, like include itself,
    // where the upper-case rows above get .LIB. This matters on a file system that tells the cases
    // apart. The row needs -i, since check would also run it without the option.
    check_table(kov, {{"another library in lower case", "\tmaclib\tports\n", "\tinclude\tports.lib\n"}}, {"-i"});

    // expressions as MAC reads them, written so that every Z80 assembler
    // reads them alike: parentheses where one binds otherwise, two
    // characters as a 16-bit value, NUL taking the rest of the line
    check({
        {"HIGH of a sum", "\tMVI\tA,HIGH 1234H+1\n", "\tLD\tA,HIGH (1234H+1)\n"},
        {"LOW of a sum in DB", "\tDB\tLOW X+1,HIGH X\n", "\tDEFB\tLOW (X+1),HIGH X\n"},
        {"HIGH of a parenthesis and more", "\tMVI\tA,HIGH(X)+1\n", "\tLD\tA,HIGH((X)+1)\n"},
        {"HIGH of one term", "\tMVI\tA,HIGH(X+1)\n", "\tLD\tA,HIGH(X+1)\n"},
        {"NOT of a sum", "X\tEQU\tNOT Y+1\n", "X\tEQU\tNOT (Y+1)\n"},
        {"SHL in a sum", "\tDB\t1+2 SHL 3\n", "\tDEFB\t1+(2 SHL 3)\n"},
        {"SHR in a product", "\tDW\tX SHR 2*3\n", "\tDEFW\t(X SHR 2)*3\n"},
        {"shifts alone", "\tDB\tX SHL 2 SHR 1,(1+2) SHL 3\n", "\tDEFB\tX SHL 2 SHR 1,(1+2) SHL 3\n"},
        {"no parentheses that change nothing", "\tLXI\tH,A1+2*3-(4/2)\n", "\tLD\tHL,A1+2*3-(4/2)\n"},
        {"a register value inside", "\tMVI\tA,HIGH L+1\n", "\tLD\tA,HIGH (5+1)\n"},
        {"two characters in DW", "\tDW\t'AB',1\n", "\tDEFW\t'A'+'B'*256,1\n"},
        {"two characters in LXI", "\tLXI\tH,'OK'\n", "\tLD\tHL,'O'+'K'*256\n"},
        {"two characters in EQU", "VERS\tEQU\t'0g'\n", "VERS\tEQU\t'0'+'g'*256\n"},
        {"two characters in a term", "\tDW\t'AB'+1\n", "\tDEFW\t('A'+'B'*256)+1\n"},
        {"two characters in parentheses", "\tDW\t('AB')\n", "\tDEFW\t('A'+'B'*256)\n"},
        {"a doubled quote is one character", "\tDW\t'''A'\n", "\tDEFW\t39+'A'*256\n"},
        {"two characters stay a string in DB", "\tDB\t'AB',0\n", "\tDEFB\t'AB',0\n"},
        {"two characters in a DB term", "\tDB\t'AB' AND 0FFH\n", "\tDEFB\t('A'+'B'*256) AND 0FFH\n"},
        {"one character and longer texts stay", "\tLXI\tH,'A'\n\tDB\t'ABC'\n", "\tLD\tHL,'A'\n\tDEFB\t'ABC'\n"},
        {"NUL is never wrapped", "\tIF\tNOT NUL X\n", "\tIF\tNOT NUL X\n"},
        {"NUL takes the rest of the line", "\tIF\t(NOT NUL X) AND 1\n", "\tIF\t(NOT NUL X) AND 1\n"},
        {"a relation is 0 or 0FFFFH", "\tIF\tX EQ 1\n", "\tIF\tX EQ 1\n"},
        {"relations joined", "\tIF\tNOT (X LT 2) AND Y GE 3 OR Z NE 0\n", "\tIF\tNOT (X LT 2) AND Y GE 3 OR Z NE 0\n"},
        {"a relation joined to a value", "\tIF\tX EQ 1 AND Y\n", "\tIF\t(X EQ 1 AND Y) AND 1\n"},
        {"NOT of a value", "\tIF\tNOT X\n", "\tIF\t(NOT X) AND 1\n"},
        {"known to be 0FFFFH", "T\tEQU\t0FFFFH\n\tIF\tT AND NOT 0\n", "T\tEQU\t0FFFFH\n\tIF\tT AND NOT 0\n"},
        {"known by its two characters", "T\tEQU\t'AB'-4241H\n\tIF\tT\n", "T\tEQU\t('A'+'B'*256)-4241H\n\tIF\tT\n"},
        {"an expression kov cannot read", "\tDB\tX&Y SHL 1+1\n", "\tDEFB\tX&Y SHL 1+1\n"},
        {"a $ inside a number stays without -r", "\tDB\t111$00000B\n", "\tDEFB\t111$00000B\n"},
    });
    // M as a register pair is what MAC makes of it; a register that is no
    // pair, which MAC flags, is left as written
    check({
        {"M as the pair of LXI, INX, DCX, DAD", "\tLXI\tM,5\n\tINX\tM\n\tDCX\tM\n\tDAD\tM\n",
         "\tLD\tSP,5\n\tINC\tSP\n\tDEC\tSP\n\tADD\tHL,SP\n"},
        {"M as the pair of PUSH and POP", "\tPUSH\tM\n\tPOP\tM\n", "\tPUSH\tAF\n\tPOP\tAF\n"},
        {"odd registers as pairs", "\tLXI\tC,5\n\tDAD\tA\n\tPUSH\tE\n\tINX\tL\n",
         "\tLXI\tC,5\n\tDAD\tA\n\tPUSH\tE\n\tINX\tL\n"},
        {"M stays memory elsewhere", "\tMVI\tM,5\n\tINR\tM\n", "\tLD\t(HL),5\n\tINC\t(HL)\n"},
        {"a macro's parameter as the pair", "P\tMACRO\tC\n\tPUSH\tC\n\tENDM\n", "P\tMACRO\tC\n\tPUSH\tC\n\tENDM\n"},
    });
    // The pair comes from the register's number in the 8080 encoding. M is 6, and LXI adds 8 times
    // that to 01H: 6*8 is 30H, which gives 31H, the code of LXI SP. PUSH starts from 0C5H and
    // reaches 0F5H, PUSH PSW. So the same m means sp in one statement and af in the other. An odd
    // number such as C, 1, would change bit 3 and so make a different instruction, and those rows
    // above are left as written.
    check_table(kov, {{"m as a pair in lower case", "\tlxi\tm,5\n\tpush\tm\n", "\tld\tsp,5\n\tpush\taf\n"}}, {"-i"});
    // the fields where every Z80 assembler looks for them
    check({
        {"an EQU name without its colon", "X:\tEQU\t5\nZ:SET 1\nM1::\tMACRO\n\tENDM\n", "X\tEQU\t5\nZ\tDEFL\t1\nM1\tMACRO\n\tENDM\n"},
        {"an indented EQU name from the first column", "  Y\tEQU\t6\n   L3:\tEQU\t2\n", "Y\tEQU\t6\nL3\tEQU\t2\n"},
        {"an EQU name after a !", "\tNOP ! R: EQU 4\n", "\tNOP\nR EQU 4\n"},
        {"a label alone gets a colon", "LOOP\nLOOP2\t; c\nLBL:\n", "LOOP:\nLOOP2:\t; c\nLBL:\n"},
        {"a macro's name alone stays", "SAVE\tMACRO\n\tENDM\nSAVE\n", "SAVE\tMACRO\n\tENDM\nSAVE\n"},
        {"a quote right after the opcode", "\tDB'text',0\n\tCPI'A'\n", "\tDEFB\t'text',0\n\tCP\t'A'\n"},
        {"an empty text in DB gives no byte", "\tDB\t0,''\n\tDB\t'',1,\"\",2\n", "\tDEFB\t0\n\tDEFB\t1,2\n"},
        {"an empty text alone stays", "\tDB\t''\n", "\tDEFB\t''\n"},
    });
    // under -r the $ inside a number goes, as in a name
    check_table(kov, {{"a $ inside a number", "\tDB\t1$1,111$00000B\n\tMVI\tA,0$FFH\n",
                       "\tDEFB\t11,11100000B\n\tLD\tA,0FFH\n"}}, {"-r"});
    // LOCAL lines right after their body's first line, where the M80
    // dialect requires them; one within an IF of the body, or whose name a
    // line before it holds, stays
    check({
        {"LOCAL lines moved up", "M\tMACRO\tX\n;; c\n\tLOCAL\tL1\n\tJMP\tL1\n\tLOCAL\tL2\nL1:\tJMP\tL2\nL2:\tENDM\n",
         "M\tMACRO\tX\n\tLOCAL\tL1\n\tLOCAL\tL2\n;; c\n\tJP\tL1\nL1:\tJP\tL2\nL2:\tENDM\n"},
        {"LOCAL in REPT, CRLF", "\tREPT\t2\r\n\tNOP\r\n\tLOCAL\tL\r\nL:\tENDM\r\n", "\tREPT\t2\r\n\tLOCAL\tL\r\n\tNOP\r\nL:\tENDM\r\n"},
        {"LOCAL lines that stay",
         "M\tMACRO\n\tLOCAL\tA1\n\tIF\tX EQ 1\n\tLOCAL\tL\n\tENDIF\n\tJMP\tB1\n\tLOCAL\tB1\n\tLOCAL\tA1\n\tNOP ! LOCAL C1\n\tENDM\n",
         "M\tMACRO\n\tLOCAL\tA1\n\tIF\tX EQ 1\n\tLOCAL\tL\n\tENDIF\n\tJP\tB1\n\tLOCAL\tB1\n\tLOCAL\tA1\n\tNOP\n\tLOCAL C1\n\tENDM\n"},
    });
    // --target: one source line, what each assembler is given; the forms of
    // the facts each target differs in
    struct for_targets {
        // One input and the text expected for each of four targets. The rows are filled by
        // position and all members have one type, so two texts in the wrong order would compile
        // and only show up as failing checks. The m80 text leaves out the leading .Z80 line, which
        // the loop below adds.
        const char *name, *in, *pasmo, *zmac, *m80, *gas;
    };
    // Several rows differ because the targets calculate differently. MAC's true is 0FFFFH, so a
    // relation that yields 1 is written as 0-(X EQ Y): 0-1 is 0FFFFH in 16 bits. An IF that only
    // tests relations needs no such change. Division has to be unsigned: (0-2)/2 is 0FFFEH/2, or
    // 7FFFH, where signed arithmetic gives -1, so the left side is masked with 0FFFFH. Operands
    // known to be small, as in 7/2 or an X set to 100, stay unmasked.
    const std::vector<for_targets> targets = {
        {"a relation used as a number", "\tDW\tX EQ Y\n", "\tDEFW\tX EQ Y\n", "\tDEFW\t0-(X EQ Y)\n",
         "\tDEFW\tX EQ Y\n",
         "\tDEFW\t0+(X==Y)\n"},
        {"a relation in a sum, under NOT", "\tDW\t1+(X LT 2)\n\tIF\tNOT (X GE 1)\n",
         "\tDEFW\t1+(X LT 2)\n\tIF\tNOT (X GE 1)\n", "\tDEFW\t1+(0-(X LT 2))\n\tIF\tNOT (0-(X GE 1))\n",
         "\tDEFW\t1+(X LT 2)\n\tIF\tNOT (X GE 1)\n",
         "\tDEFW\t0+(1+((X<2)))\n\tIF\t0+(~((X>=1))&0FFFFH)\n"},
        {"relations that IF only tests", "\tIF\tX EQ 1 AND Y NE 2 OR Z GT 3\n",
         "\tIF\tX EQ 1 AND Y NE 2 OR Z GT 3\n", "\tIF\tX EQ 1 AND Y NE 2 OR Z GT 3\n",
         "\tIF\tX EQ 1 AND Y NE 2 OR Z GT 3\n",
         "\tIF\t0+((((X==1)&(Y!=2))|(Z>3))&0FFFFH)\n"},
        {"relations by sign", "\tIF\tX=5\n\tIF\tX<>5\n\tIF\tX <= 5\n\tIF\tX>=5 AND X<9 OR X>2\n",
         "\tIF\tX=5\n\tIF\tX<>5\n\tIF\tX <= 5\n\tIF\tX>=5 AND X<9 OR X>2\n",
         "\tIF\tX=5\n\tIF\tX<>5\n\tIF\tX <= 5\n\tIF\tX>=5 AND X<9 OR X>2\n",
         "\tIF\tX EQ 5\n\tIF\tX NE 5\n\tIF\tX LE 5\n\tIF\tX GE 5 AND X LT 9 OR X GT 2\n",
         "\tIF\t0+((X==5)&0FFFFH)\n\tIF\t0+((X!=5)&0FFFFH)\n\tIF\t0+((X<=5)&0FFFFH)\n\tIF\t0+((((X>=5)&(X<9))|(X>2))&0FFFFH)\n"},
        {"unsigned division and shift", "\tDW\t(0-2)/2,(0-1) SHR 8,X MOD 3,7/2\n",
         "\tDEFW\t(0-2)/2,(0-1) SHR 8,X MOD 3,7/2\n",
         "\tDEFW\t((0-2) AND 0FFFFH)/2,((0-1) AND 0FFFFH) SHR 8,((X) AND 0FFFFH) MOD 3,7/2\n",
         "\tDEFW\t(0-2)/2,(0-1) SHR 8,X MOD 3,7/2\n",
         "\tDEFW\t0+((((0-2))&0FFFFH)/2),0+((((0-1))&0FFFFH)>>8),0+(X%3),0+(7/2)\n"},
        {"a division of a known value", "X\tEQU\t100\n\tDW\tX/2\n", "X\tEQU\t100\n\tDEFW\tX/2\n",
         "X\tEQU\t100\n\tDEFW\tX/2\n", "X\tEQU\t100\n\tDEFW\tX/2\n",
         "X\tEQU\t100\n\tDEFW\t0+(X/2)\n"},
        {"DB items kept to a byte", "T\tEQU\t0FFFFH\n\tDB\tT,-1,Y,5,'A','AB',CR\nCR\tEQU\t13\n",
         "T\tEQU\t0FFFFH\n\tDEFB\tT,-1,Y,5,'A','AB',CR\nCR\tEQU\t13\n",
         "T\tEQU\t0FFFFH\n\tDEFB\t(T) AND 0FFH,(-1) AND 0FFH,(Y) AND 0FFH,5,'A','AB',(CR) AND 0FFH\nCR\tEQU\t13\n",
         "T\tEQU\t0FFFFH\n\tDEFB\tT,-1,Y,5,'A','AB',CR\nCR\tEQU\t13\n",
         "T\tEQU\t0FFFFH\n\tDEFB\tT,0+(-1),Y,5,'A','AB',CR\nCR\tEQU\t13\n"},
        {"a low byte and a relation in DB", "\tdb\tx eq 1\n", "\tdefb\tx eq 1\n", "\tdefb\t(0-(x eq 1)) and 0ffh\n",
         "\tdefb\tx eq 1\n",
         "\tdefb\t0+(X==1)\n"},
        {"a label spelled like a directive", "LIST\tDB\t0\nname\tDB\t1\nPAGE:\tNOP\nLOOP\tNOP\n",
         "LIST\tDEFB\t0\nname\tDEFB\t1\nPAGE:\tNOP\nLOOP\tNOP\n", "LIST\tDEFB\t0\nname\tDEFB\t1\nPAGE:\tNOP\nLOOP\tNOP\n",
         "LIST:\tDEFB\t0\nname:\tDEFB\t1\nPAGE:\tNOP\nLOOP\tNOP\n",
         "LIST\tDEFB\t0\nNAME\tDEFB\t1\nPAGE:\tNOP\nLOOP\tNOP\n"},
        {"ORG 0 in a module", "\tPUBLIC\tX\n\tORG\t0\nX:\tORG\t100H\n", "\tPUBLIC\tX\n\tORG\t0\nX:\tORG\t100H\n",
         "\tPUBLIC\tX\n;\tORG\t0\nX:\tORG\t100H\n", "\tPUBLIC\tX\n\tORG\t0\nX:\tORG\t100H\n",
         "\t.globl\tX\n\tORG\t0\nX:\tORG\t100H\n"},
        {".Z80 first, in the input's line ends", "\tNOP\r\n", "\tNOP\r\n", "\tNOP\r\n", ".Z80\r\n\tNOP\r\n",
         "\tNOP\r\n"},
        {"the forms all read alike", "X:\tEQU\tHIGH 1234H+1\n\tDB\t1+2 SHL 3,0,''\n",
         "X\tEQU\tHIGH (1234H+1)\n\tDEFB\t1+(2 SHL 3),0\n", "X\tEQU\tHIGH (1234H+1)\n\tDEFB\t1+(2 SHL 3),0\n",
         "X\tEQU\tHIGH (1234H+1)\n\tDEFB\t1+(2 SHL 3),0\n",
         "X\tEQU\t0+((1234H+1)>>8)\n\tDEFB\t0+(1+(2<<3)),0\n"},
    };
    // The target names serve twice, as the end of the --target option and, by their first letter,
    // to pick the expected text. A fifth target needs a member in the struct, a text in each row
    // and a branch in the choice below.
    for (const char *t : {"pasmo", "zmac", "m80", "gas"}) {
        // The list is built afresh for each target. Declared outside the loop, it would still hold
        // the previous target's expected texts when the next one is checked.
        std::vector<golden> rows;
        for (const for_targets &r : targets) {
            // The four names begin with different letters, so one character is enough. The last
            // branch takes whatever is not p, z or m, which means that a new name without its own
            // test would silently be compared with the gas texts.
            std::string want = t[0] == 'p' ? r.pasmo : t[0] == 'z' ? r.zmac : t[0] == 'm' ? r.m80 : r.gas;
            // rfind with position 0 can match only at the start of the text, so this asks whether
            // it begins with .Z80. The CRLF row brings its own first line, .Z80 followed by CRLF,
            // because kov takes the line end from the input; adding another one here would expect
            // two. Any further row with CRLF line ends has to spell out its first line in the same
            // way.
            if (t[0] == 'm' && want.rfind(".Z80", 0) != 0)
                want = ".Z80\n" + want;  // the M80 dialect's first line
            rows.push_back({r.name, r.in, want});
        }
        // -i is there for the row with db and eq in lower case. That row also shows that added
        // operators follow the case of the statement: zmac gets and 0ffh there, but AND 0FFH after
        // an upper-case DB.
        check_table(kov, rows, {"-i", std::string("--target=") + t});
    }
    // Kept out of the targets table, where the loop would put .Z80 before the empty text and so
    // expect the very line that must not appear. An empty input has to give an empty output even
    // for the dialect that otherwise always gets a first line.
    check_table(kov, {{"an empty input gets no first line", "", ""}}, {"--target=m80"});
    // GNU as alone: symbols in one case, without $ ? @; what it reads in
    // quoted text; the relative jumps' $+1; HIGH and LOW of an address; the
    // module directives and the include
    check_table(kov,
                {
                    {"symbols in one case", "Loop:\tJMP\tLOOP\nCON$OUT\tEQU\t2\n?p:\tLXI\tH,@x+CONOUT\n@x:\tLDA\t?P\n",
                     "LOOP:\tJP\tLOOP\nCONOUT\tEQU\t2\n_Q_P:\tLD\tHL,0+(_A_X+CONOUT)\n_A_X:\tLD\tA,(_Q_P)\n"},
                    {"registers and instruction names keep the table's case", "\tmvi\ta,jmp\n\tmov\ta,b\n",
                     "\tld\ta,0c3h\n\tld\ta,b\n"},
                    {"doubled quotes in text", "\tDB\t'it''s',''''\n\tCPI\t''''\n", "\tDEFB\t'it',39,'s',39\n\tCP\t39\n"},
                    {"a relative jump's $", "\tDJNZ\t$\n\tJR\t$+2\n", "\tDJNZ\t$+1\n\tJR\t0+(($+1)+2)\n"},
                    {"HIGH and LOW of an address, NOT", "L1:\tMVI\tA,HIGH L1\n\tMVI\tB,LOW L1\n\tDW\tNOT 0\n",
                     "L1:\tLD\tA,0+(L1>>8)\n\tLD\tB,0+(L1&0FFH)\n\tDEFW\t0+(~0&0FFFFH)\n"},
                    {"a symbol known to be 8000H and up is masked", "M1\tEQU\t0-1\nL1:\tDW\tM1/2,L1/2\n",
                     "M1\tEQU\t0+(0-1)\nL1:\tDEFW\t0+((M1&0FFFFH)/2),0+(L1/2)\n"},
                    {"binary numbers, $ in numbers", "\tDB\t0101b,1$1,0FFh\n", "\tDEFB\t0101B,11,0FFh\n"},
                    {"IF tests bit 0", "\tIF\tX\n\tIF\tX+1\n", "\tIF\t((X)&1)\n\tIF\t((0+((X+1)&0FFFFH))&1)\n"},
                    {"module directives", "\tCSEG\n\tDSEG\n\tPUBLIC\tA1\n\tEXTRN\tB1\nA1:\tCALL\tB1\n",
                     "\t.text\n\t.data\n\t.globl\tA1\n\t.extern\tB1\nA1:\tCALL\tB1\n"},
                    {"an include", "\tMACLIB\tCPM3\n", "\t.include \"CPM3.LIB\"\n"},
                    {"NUL as .ifb", "\tIF\tNUL X\n\tIF\tNOT NUL X Y\n\tIF\t1 AND NUL X\n",
                     "\t.ifb\tX\n\t.ifnb\tX Y\n\tIF\t1 AND NUL X\n"},
                    {"a macro as .macro", "JUMP\tMACRO\tCC,?A\n\tLOCAL\tL1\n\tJ&CC\t?A\nL1:\tDB\t'&CC',?A+1,CC&X,X&CC\n"
                     "\tIF\tNOT NUL ?A\n\tEXITM\n\tENDIF\n\tENDM\n\tJUMP\tZ,100H\n",
                     "\t.macro\tJUMP CC,_Q_A\n;\tLOCAL\tL1\n\tJ\\CC\t\\_Q_A\nL1_\\@:\tDEFB\t\"\\CC\",0+(\\_Q_A+1),\\CC\\()X,X\\CC\n"
                     "\t.ifnb\t\\_Q_A\n\t.exitm\n\tENDIF\n\t.endm\n\tJUMP\tZ,100H\n"},
                    {"REPT, IRP and IRPC as .rept, .irp, .irpc", "\tREPT\t2\n\tNOP\n\tENDM\n\tIRP\tR,<<1>,<2>>\n\tDB\tR\n\tENDM\n"
                     "\tIRPC\tC,AB\n\tDB\t'&C'\n\tENDM\n",
                     "\t.rept\t2\n\tNOP\n\t.endr\n\t.irp\tR,1,2\n\tDEFB\t\\R\n\t.endr\n\t.irpc\tC,AB\n\tDEFB\t\"\\C\"\n\t.endr\n"},
                },
                {"-i", "--target=gas"});

    // a call of the program's macro named like a Z80 word is a call: its
    // <...> arguments translated, the rest as written, the name renamed
    // with its definition under -r
    const char *z80_named =
        "R\tMACRO\tS\n\tS\n\tENDM\nBIT\tMACRO\tS\n\tS\n\tENDM\n\tR\t<JMP GO>\n\tBIT\t<JMP GO>,JMP\nGO:\tRET\n";
    // BIT is a Z80 mnemonic, but the program defines a macro of that name, so BIT <JMP GO>,JMP is
    // a call. The argument in angle brackets is a whole statement and becomes JP GO. The bare JMP
    // after the comma stays as written: taken as a value it would turn into 0C3H, and the macro
    // would receive something else than the program passes.
    check({{"a macro named like a Z80 word", z80_named,
            "R\tMACRO\tS\n\tS\n\tENDM\nBIT\tMACRO\tS\n\tS\n\tENDM\n\tR\t<JP GO>\n\tBIT\t<JP GO>,JMP\nGO:\tRET\n"}});
    // Under -r the macros R and BIT become R_ and BIT_, in the definition and in the call alike;
    // renaming only one of the two would leave the call without its macro. The parameter S and the
    // label GO clash with nothing and keep their names, and the arguments come out just as in the
    // check above.
    check_table(kov, {{"a macro named like a Z80 word, renamed", z80_named,
                       "R_\tMACRO\tS\n\tS\n\tENDM\nBIT_\tMACRO\tS\n\tS\n\tENDM\n\tR_\t<JP GO>\n\tBIT_\t<JP GO>,JMP\nGO:\tRET\n"}},
                {"-r"});
    // What finish returns becomes the exit status of the test, so a new check has to stand above
    // this line to count.
    return finish();
}
