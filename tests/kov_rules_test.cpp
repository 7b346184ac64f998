// kov: the translating rules, a table per family.  Each row is an input and
// the exact output it must give.
#include "harness.h"

// Runs the check tables for 8080 source with the Z80.LIB macros, then the tdl tables for TDL's own
// forms, then two tables with options of their own. Each row gets its own file and its own kov
// process, so a macro or symbol that a row needs must stand in that row's input, and rows can be
// moved within a table. Many expected outputs hold 0+ before a parenthesis: CPI (X) gives CP
// 0+(X), since a Z80 assembler may take an operand wholly in parentheses as a memory address.
// Relative jumps take no such operand, so JRNZ (X) gets no 0+.
int main(int argc, char **argv)
{
    // argc counts the test program too, so 2 is the least that makes argv[1] a given argument. The
    // status 2 is the one the harness gives for a failed pipe or temporary file: the test could
    // not run, which is something else than the 1 that finish returns for rows that came out
    // wrong.
    if (argc < 2)
        return 2;
    // The path goes to execv as it stands, without a search along PATH, so a bare name is looked
    // for in the current directory. If it cannot be run, the child ends with 127 and writes
    // nothing: each row then fails its status check with "got 127, want 0", and its output check
    // too unless it expects no output. A whole run of such failures points at this argument rather
    // than at the rules. Both lambdas below capture the string by reference, which holds because
    // they are called inside main.
    const std::string kov = argv[1];
    // every table holds with and without -i: upper-case source reads the same
    auto check = [&](const std::vector<golden> &rows) {
        // No options here, so the row's name is printed bare. The expected text is compared byte
        // for byte, with its blanks at line ends. M right after a comma becomes (HL) and a tab of
        // its own: MOV A,M then a tab and a comment gives two tabs before the comment, and MOV A,M
        // at the line end leaves one. With a blank after the comma the tab stands before (HL)
        // instead, and M as the first operand, as in MVI M,5, adds none. M counts as a whole word:
        // MOV A,MAX keeps MAX, and ADD MASK gives ADD A,MASK.
        check_table(kov, rows);
        // A row must suit both passes, so its mnemonics have to be upper case: without -i kov
        // leaves a lower-case mov as it is, and with -i it translates it, and one expected output
        // can't serve for both. Operands are free of this: INX d gives INC DE in either pass. A
        // source with lower-case mnemonics needs a table of its own, run with -i alone. Over the
        // two passes a row makes six checks, for output, status and standard error twice, and a
        // failure in this one carries [-i] after the row's name.
        check_table(kov, rows, {"-i"});
    };

    // statements after labels, comments, the end of the input
    check({
        {"comment keeps its words", "\tMOV\tA,B\t; MOV\n", "\tLD\tA,B\t; MOV\n"},
        {"last line comment", "\tMOV\tA,B\t; MOV A,M", "\tLD\tA,B\t; MOV A,M"},
        {"label", "LOOP:\tMOV\tA,B\n", "LOOP:\tLD\tA,B\n"},
        {"label named like a mnemonic", "MOVE:\tMOV\tA,B\n", "MOVE:\tLD\tA,B\n"},
        {"single blanks", "LOOP MOV A,B\n", "LOOP\tLD\tA,B\n"},
        {"a first-column mnemonic is a statement", "MOV\tA,B\n", "\tLD\tA,B\n"},
        {"one-letter label", "A\tEQU\t5\n", "A\tEQU\t5\n"},
        {"after a dot word", ".Z80\n\tMOV\tA,B\n", ".Z80\n\tLD\tA,B\n"},
        {"the road of one line", "LOOP:\tMOV\tA,M\t; load\n", "LOOP:\tLD\tA,(HL)\t\t; load\n"},
        {"colon then a statement", "UPDLOOP:MOV\tA,C\n", "UPDLOOP:\tLD\tA,C\n"},
        {"colon then a macro", "L1:LDIR\n", "L1:\tLDIR\n"},
        {"CRLF statement", "\tMOV\tA,M\r\n\tJMP\tX\r\n", "\tLD\tA,(HL)\t\r\n\tJP\tX\r\n"},
    });

    // directives and operands
    check({
        {"DB line untouched", "\tDB\t'MOV A,M',0\t; MOV\n", "\tDEFB\t'MOV A,M',0\t; MOV\n"},
        {"DB keeps its blanks", "MSG: DB  'HI'\n", "MSG:\tDEFB  'HI'\n"},
        {"DB with a tab only", "\tDB\t\n", "\tDEFB\t\n"},
        {"DB without operand", "\tDB\n", "\tDB\n"},
        {"DS", "\tDS\t10H\n", "\tDEFS\t10H\n"},
        {"DW", "\tDW\tLOOP,0\n", "\tDEFW\tLOOP,0\n"},
        {"DB in the first column is the directive, after a tab", "DB\t1\n", "\tDEFB\t1\n"},
        // a SET symbol may be set again: the Zilog directive for that is DEFL
        {"SET", "COUNT\tSET\t5\n", "COUNT\tDEFL\t5\n"},
        {"SET with blanks", "X SET 5\n", "X\tDEFL\t5\n"},
        {"SET again", "CNT\tSET\tCNT+1\n", "CNT\tDEFL\tCNT+1\n"},
        {"M after a comma", "\tMOV\tA,M\t; x\n", "\tLD\tA,(HL)\t\t; x\n"},
        {"M then a semicolon: the comment stays", "\tMOV\tA,M;get MOV B,C\n",
         "\tLD\tA,(HL)\t;get MOV B,C\n"},
        {"M then a newline, label after", "\tMOV\tA,M\nLOOP:\tJMP\tLOOP\n",
         "\tLD\tA,(HL)\t\nLOOP:\tJP\tLOOP\n"},
        {"M begins a name", "\tMOV\tA,MAX\n", "\tLD\tA,MAX\n"},
        {"M at the end of the input", "\tMOV\tA,M", "\tLD\tA,(HL)\t"},
        {"M after a blank", "\tMOV\tA, M\n", "\tLD\tA,\t(HL)\n"},
        {"M ending a name stays", "\tMYMAC\tITEM,5\n", "\tMYMAC\tITEM,5\n"},
        {"M ending a $ name stays", "\tMYMAC\tX$M,1\n", "\tMYMAC\tX$M,1\n"},
        {"M$ name stays", "\tLXI\tD,M$MSG\n", "\tLD\tDE,M$MSG\n"},
        {"M, first", "\tMVI\tM,5\n", "\tLD\t(HL),5\n"},
        {"M, at the line start", "M,\tX\n", "(HL),\tX\n"},
        {"M,5 at the line start is a label", "M,5\n", "M,5\n"},
        {"SETB with M", "\tSETB\t3,M\n", "\tSET\t3,(HL)\t\n"},
        {"BIT with M", "\tBIT\t3,M\n", "\tBIT\t3,(HL)\t\n"},
        {"POP PSW", "\tPOP PSW\n", "\tPOP\tAF\n"},
        {"PSW begins a name", "X\tEQU\tPSWVAL\n", "X\tEQU\tPSWVAL\n"},
        {"PSW then a comment", "\tPUSH\tPSW;save\n", "\tPUSH\tAF;save\n"},
    });

    // calls
    check({
        {"CALL", "\tCALL\tX\n", "\tCALL\tX\n"},
        {"CNZ", "\tCNZ\tPRINT\n", "\tCALL\tNZ,PRINT\n"},
        {"CZ", "\tCZ\tX\n", "\tCALL\tZ,X\n"},
        {"CNC", "\tCNC\tX\n", "\tCALL\tNC,X\n"},
        {"CC", "\tCC\tX\n", "\tCALL\tC,X\n"},
        {"CPO", "\tCPO\tX\n", "\tCALL\tPO,X\n"},
        {"CPE", "\tCPE\tX\n", "\tCALL\tPE,X\n"},
        {"CP is the call on plus", "\tCP\t0DH\n", "\tCALL\tP,0DH\n"},
        {"CM", "\tCM\tX\n", "\tCALL\tM,X\n"},
        {"blanks before and after", "  CALL SUB1\n", "\tCALL\tSUB1\n"},
        {"only the matched blanks change", "\tCC  PRINT ;c\n", "\tCALL\tC,PRINT ;c\n"},
        {"no blank after the mnemonic", "\tCNZ\n", "\tCNZ\n"},
    });

    // register pairs
    check({
        {"LDAX B", "\tLDAX\tB\n", "\tLD\tA,(BC)\n"},
        {"LDAX D", "\tLDAX\tD\n", "\tLD\tA,(DE)\n"},
        {"LDAX H has no rule", "\tLDAX\tH\n", "\tLDAX\tH\n"},
        {"STAX B", "\tSTAX\tB\n", "\tLD\t(BC),A\n"},
        {"STAX D", "\tSTAX\tD\n", "\tLD\t(DE),A\n"},
        {"INX B", "\tINX\tB\n", "\tINC\tBC\n"},
        {"INX SP", "\tINX\tSP\n", "\tINC\tSP\n"},
        {"INX S", "\tINX\tS\n", "\tINC\tSP\n"},
        {"INX BP", "\tINX\tBP\n", "\tINC\tBC\n"},
        {"INX HL", "\tINX\tHL\n", "\tINC\tHL\n"},
        {"DCX D", "\tDCX\tD\n", "\tDEC\tDE\n"},
        {"DCX SP", "\tDCX\tSP\n", "\tDEC\tSP\n"},
        {"DAD H", "\tDAD\tH\n", "\tADD\tHL,HL\n"},
        {"DAD SP", "\tDAD\tSP\n", "\tADD\tHL,SP\n"},
        {"PUSH B", "\tPUSH\tB\n", "\tPUSH\tBC\n"},
        {"PUSH D", "\tPUSH\tD\n", "\tPUSH\tDE\n"},
        {"POP H", "\tPOP\tH\n", "\tPOP\tHL\n"},
        {"PUSH PSW after blanks", "    PUSH PSW\n", "    PUSH\tAF\n"},
        {"LXI H", "\tLXI\tH,0\n", "\tLD\tHL,0\n"},
        {"LXI D with a blank", "\tLXI\tD, MSG\n", "\tLD\tDE, MSG\n"},
        {"LXI SP", "\tLXI\tSP,STACK\n", "\tLD\tSP,STACK\n"},
        {"LXI after a label", "START:\tLXI\tSP,STACK\n", "START:\tLD\tSP,STACK\n"},
    });

    // a pair operand in either case, or by its Z80 name, as a whole word; M,
    // PSW and the register letters of the rules that name them likewise
    check({
        {"LXI h", "\tLXI\th,0\n", "\tLD\tHL,0\n"},
        {"LXI DE", "\tLXI\tDE,6\n", "\tLD\tDE,6\n"},
        {"LXI de", "\tLXI\tde,arg\n", "\tLD\tDE,arg\n"},
        {"LXI sp", "\tLXI\tsp,STK\n", "\tLD\tSP,STK\n"},
        {"LXI h,(X)", "\tLXI\th,(X)\n", "\tLD\tHL,0+(X)\n"},
        {"LXI DE,(X)", "\tLXI\tDE, (X)\n", "\tLD\tDE, 0+(X)\n"},
        {"LDAX DE", "\tLDAX\tDE\n", "\tLD\tA,(DE)\n"},
        {"LDAX bc", "\tLDAX\tbc\n", "\tLD\tA,(BC)\n"},
        {"STAX b", "\tSTAX\tb\n", "\tLD\t(BC),A\n"},
        {"INX HL", "\tINX\tHL\n", "\tINC\tHL\n"},
        {"INX d", "\tINX\td\n", "\tINC\tDE\n"},
        {"DCX sp", "\tDCX\tsp\n", "\tDEC\tSP\n"},
        {"DCX BC", "\tDCX\tBC ;x\n", "\tDEC\tBC ;x\n"},
        {"DAD d", "\tDAD\td\n", "\tADD\tHL,DE\n"},
        {"DAD HL", "\tDAD\tHL\n", "\tADD\tHL,HL\n"},
        {"PUSH BC", "\tPUSH\tBC\n", "\tPUSH\tBC\n"},
        {"POP h", "\tPOP\th\n", "\tPOP\tHL\n"},
        {"POP de", "\tPOP\tde\n", "\tPOP\tDE\n"},
        {"PUSH psw", "\tPUSH\tpsw\n", "\tPUSH\tAF\n"},
        {"POP Psw", "\tPOP\tPsw;x\n", "\tPOP\tAF;x\n"},
        {"a longer word is no pair", "\tPUSH\tHX\n", "\tPUSH\tHX\n"},
        {"LDAX HL has no rule", "\tLDAX\tHL\n", "\tLDAX\tHL\n"},
        {"MOV A,m", "\tMOV\tA,m\n", "\tLD\tA,(HL)\t\n"},
        {"MOV c,m", "\tMOV\tc,m;x\n", "\tLD\tc,(HL)\t;x\n"},
        {"MOV A,mask", "\tMOV\tA,mask\n", "\tLD\tA,mask\n"},
        {"MOV m,A", "\tMOV\tm,A\n", "\tLD\t(HL),A\n"},
        {"MVI m,0", "\tMVI\tm,0\n", "\tLD\t(HL),0\n"},
        {"MVI m,(X)", "\tMVI\tm,(X)\n", "\tLD\t(HL),0+(X)\n"},
        {"MVI b,(X)", "\tMVI\tb,(X)\n", "\tLD\tb,0+(X)\n"},
        {"ADD m", "\tADD\tm\n", "\tADD\tA,(HL)\n"},
        {"SUB m", "\tSUB\tm\n", "\tSUB\t(HL)\n"},
        {"CMP m", "\tCMP\tm\n", "\tCP\t(HL)\n"},
        {"INR m", "\tINR\tm\n", "\tINC\t(HL)\n"},
        {"LDX a,5", "\tLDX\ta,5\n", "\tLD\tA,(IX+5)\n"},
        {"STY e,1", "\tSTY\te,1\n", "\tLD\t(IY+1),E\n"},
        {"INP c", "\tINP\tc\n", "\tIN\tC,(C)\n"},
        {"OUTP m", "\tOUTP\tm\n", "\tOUT\t(C),0\n"},
    });

    // CP/M 3 names begin with @, ? or _ wherever an operand expression may
    // stand; an address or port may also begin with a sign or a quote
    check({
        {"LHLD @", "\tLHLD\t@mxtpa\n", "\tLD\tHL,(@mxtpa)\n"},
        {"STA @-10", "\tSTA\t@civec-10\n", "\tLD\t(@civec-10),A\n"},
        {"LDA _", "\tLDA\t_r\n", "\tLD\tA,(_r)\n"},
        {"LDA ?", "\tLDA\t?x ;c\n", "\tLD\tA,(?x) ;c\n"},
        {"IN quote", "\tIN\t'A'\n", "\tIN\tA,('A')\n"},
        {"OUT minus", "\tOUT\t-1\n", "\tOUT\t(-1),A\n"},
        {"JRNZ @", "\tJRNZ\t@TRK0\n", "\tJR\tNZ,@TRK0\n"},
        {"DJNZ ?", "\tDJNZ\t?loop\n", "\tDJNZ\t?loop\n"},
        {"LIXD @", "\tLIXD\t@cmode\n", "\tLD\tIX,(@cmode)\n"},
        {"SBCD @", "\tSBCD\t@dma\n", "\tLD\t(@dma),BC\n"},
        {"LDX @", "\tLDX\tA,@m\n", "\tLD\tA,(IX+@m)\n"},
        {"STX ?", "\tSTX\tA,?d\n", "\tLD\t(IX+?d),A\n"},
        {"MVIX @ data and displacement", "\tMVIX\t@v,@d\n", "\tLD\t(IX+@d),@v\n"},
        {"BITX @ bit", "\tBITX\t@b,2\n", "\tBIT\t@b,(IX+2)\n"},
        {"LXIX ?", "\tLXIX\t?buf\n", "\tLD\tIX,?buf\n"},
        {"DSBC _", "\tDSBC\t_p\n", "\tSBC\tHL,_p\n"},
        {"SUBX _", "\tSUBX\t_o\n", "\tSUB\t(IX+_o)\n"},
    });

    // loads, stores and ports: the whole address inside the parentheses
    check({
        {"LDA plus", "\tLDA\tBUF+1\n", "\tLD\tA,(BUF+1)\n"},
        {"LDA minus", "\tLDA\tBUF-1\n", "\tLD\tA,(BUF-1)\n"},
        {"LDA then a comment", "\tLDA\tBUF+1\t;x\n", "\tLD\tA,(BUF+1)\t;x\n"},
        {"LDA two blanks", "\tLDA  $+3\n", "\tLD\tA,($+3)\n"},
        {"LDA lower-case symbol", "\tLDA\tcount\n", "\tLD\tA,(count)\n"},
        {"STA with blanks inside", "\tSTA\tX + 1 ; c\n", "\tLD\t(X + 1),A ; c\n"},
        {"LHLD parenthesis", "\tLHLD\t(0006)\n", "\tLD\tHL,((0006))\n"},
        {"SHLD", "\tSHLD\tSAVE\n", "\tLD\t(SAVE),HL\n"},
        {"IN times", "\tIN\tPORT*2\n", "\tIN\tA,(PORT*2)\n"},
        {"IN parenthesis", "\tIN\t(PORT)\n", "\tIN\tA,((PORT))\n"},
        {"OUT", "\tOUT\t0FEH\n", "\tOUT\t(0FEH),A\n"},
        {"OUT then ! and a statement", "\tOUT\t1!\tRET\n", "\tOUT\t(1),A\n\tRET\n"},
        {"address ends at the line end, CRLF", "\tSTA\tX\r\n", "\tLD\t(X),A\r\n"},
    });

    // MOV, MVI, JMP, the exchanges, HLT
    check({
        {"MOV registers", "\tMOV\tA,B\n", "\tLD\tA,B\n"},
        {"MOV with blanks", "    MOV   A,B\n", "\tLD\tA,B\n"},
        {"MOV M,A", "\tMOV\tM,A\n", "\tLD\t(HL),A\n"},
        {"MOV M, A", "\tMOV\tM, A\n", "\tLD\t(HL), A\n"},
        {"MVI", "\tMVI\tA,0\n", "\tLD\tA,0\n"},
        {"MVI M", "\tMVI\tM,0FFH\n", "\tLD\t(HL),0FFH\n"},
        {"JMP", "\tJMP\tSTART\n", "\tJP\tSTART\n"},
        {"JMP and a blank", "\tJMP \n", "\tJP\t\n"},
        {"XCHG", "\tXCHG\t;swap\n", "\tEX\tDE,HL\t;swap\n"},
        {"XTHL", "\tXTHL\n", "\tEX\t(SP),HL\n"},
        {"SPHL", "\tSPHL\n", "\tLD\tSP,HL\n"},
        {"PCHL", "\tPCHL\n", "\tJP\t(HL)\n"},
        {"HLT", "\tHLT\n", "\tHALT\n"},
        {"HLTX is another word", "\tHLTX\n", "\tHLTX\n"},
    });

    // arithmetic and logic; the memory form wins over the register form
    check({
        {"SUB M", "\tSUB\tM\n", "\tSUB\t(HL)\n"},
        {"SUB B unchanged", "\tSUB\tB\n", "\tSUB\tB\n"},
        {"SUB MASK unchanged", "\tSUB\tMASK\n", "\tSUB\tMASK\n"},
        {"SUI", "\tSUI\t1\n", "\tSUB\t1\n"},
        {"SBB M", "\tSBB\tM\n", "\tSBC\tA,(HL)\n"},
        {"SBB C", "\tSBB\tC\n", "\tSBC\tA,C\n"},
        {"SBI", "\tSBI\t1\n", "\tSBC\tA,1\n"},
        {"ADD M", "\tADD\tM\n", "\tADD\tA,(HL)\n"},
        {"ADD B", "\tADD\tB\n", "\tADD\tA,B\n"},
        {"ADD MASK", "\tADD\tMASK\n", "\tADD\tA,MASK\n"},
        {"ADI", "\tADI\t5\n", "\tADD\tA,5\n"},
        {"ADC M", "\tADC\tM\n", "\tADC\tA,(HL)\n"},
        {"ADC D", "\tADC\tD\n", "\tADC\tA,D\n"},
        {"ACI", "\tACI\t0\n", "\tADC\tA,0\n"},
        {"INR M", "\tINR\tM\n", "\tINC\t(HL)\n"},
        {"INR MEM", "\tINR\tMEM\n", "\tINC\tMEM\n"},
        {"INR A", "\tINR\tA\n", "\tINC\tA\n"},
        {"DCR M", "\tDCR\tM\n", "\tDEC\t(HL)\n"},
        {"DCR after a label", "LOOP:\tDCR\tB\n", "LOOP:\tDEC\tB\n"},
        {"ANA M", "\tANA\tM\n", "\tAND\t(HL)\n"},
        {"ANA A", "\tANA\tA\n", "\tAND\tA\n"},
        {"ANI", "\tANI\t0FH\t;mask\n", "\tAND\t0FH\t;mask\n"},
        {"XRA M", "\tXRA\tM\n", "\tXOR\t(HL)\n"},
        {"XRA A", "\tXRA\tA\n", "\tXOR\tA\n"},
        {"XRI", "\tXRI\t80H\n", "\tXOR\t80H\n"},
        {"ORA M", "\tORA\tM\n", "\tOR\t(HL)\n"},
        {"ORA A", "\tORA\tA\n", "\tOR\tA\n"},
        {"ORI", "\tORI\t1\n", "\tOR\t1\n"},
        {"CMP M", "\tCMP\tM\n", "\tCP\t(HL)\n"},
        {"CMP E", "\tCMP\tE\n", "\tCP\tE\n"},
        {"CPI", "\tCPI\t'A'\n", "\tCP\t'A'\n"},
        {"memory form then a comment", "\tADD\tM;x\n", "\tADD\tA,(HL);x\n"},
    });

    // flags, rotates, returns, RST, jumps, the unchanged instructions
    check({
        {"CMA", "\tCMA\n", "\tCPL\n"},
        {"STC", "\tSTC\n", "\tSCF\n"},
        {"CMC", "\tCMC\n", "\tCCF\n"},
        {"RLC", "\tRLC\n", "\tRLCA\n"},
        {"RRC and a comment", "\tRRC ;r\n", "\tRRCA ;r\n"},
        {"RAL and a tab", "\tRAL\t\n", "\tRLA\t\n"},
        {"RAR then a comment", "\tRAR;\tMOV\tA,B\n", "\tRRA;\tMOV\tA,B\n"},
        {"RLC then a label", "\tRLC\nLABEL:\tMOV\tA,B\n", "\tRLCA\nLABEL:\tLD\tA,B\n"},
        {"RLC with an operand is no 8080 form: left", "\tRLC,X\n", "\tRLC,X\n"},
        {"RLC at the end of the input", "\tRLC", "\tRLCA"},
        {"RLCQ is another word", "\tRLCQ\n", "\tRLCQ\n"},
        {"RNZ", "\tRNZ\n", "\tRET\tNZ\n"},
        {"RZ", "\tRZ\t;ret if zero\n", "\tRET\tZ\t;ret if zero\n"},
        {"RNC", "\tRNC\n", "\tRET\tNC\n"},
        {"RC", "\tRC\n", "\tRET\tC\n"},
        {"RPO", "\tRPO\n", "\tRET\tPO\n"},
        {"RPE over RP", "\tRPE\n", "\tRET\tPE\n"},
        {"RP", "\tRP\n", "\tRET\tP\n"},
        {"RM", "\tRM\n", "\tRET\tM\n"},
        {"ORG RMAIN", "\tORG\tRMAIN\n", "\tORG\tRMAIN\n"},
        {"JZ RMAIN", "\tJZ\tRMAIN\n", "\tJP\tZ,RMAIN\n"},
        {"RP$MAX", "X\tEQU\tRP$MAX\n", "X\tEQU\tRP$MAX\n"},
        {"RST 0", "\tRST\t0\n", "\tRST\t0H\n"},
        {"RST 1", "\tRST\t1\n", "\tRST\t8H\n"},
        {"RST 2", "\tRST\t2\n", "\tRST\t10H\n"},
        {"RST 3", "\tRST\t3\n", "\tRST\t18H\n"},
        {"RST 4", "\tRST\t4\n", "\tRST\t20H\n"},
        {"RST 5", "\tRST\t5\n", "\tRST\t28H\n"},
        {"RST 6", "\tRST\t6\n", "\tRST\t30H\n"},
        {"RST 7", "\tRST\t7\t;x\n", "\tRST\t38H\t;x\n"},
        // any other operand is the restart number: eight times it
        {"RST 07", "\tRST\t07\n", "\tRST\t8*(07)\n"},
        {"RST 5H", "\tRST\t5H\n", "\tRST\t8*(5H)\n"},
        {"RST 1+1", "\tRST\t1+1\n", "\tRST\t8*(1+1)\n"},
        {"RST 7 + 1", "\tRST\t7 + 1 ;x\n", "\tRST\t8*(7 + 1) ;x\n"},
        {"RST V", "\tRST\tV\n", "\tRST\t8*(V)\n"},
        {"RST 8", "\tRST\t8\n", "\tRST\t8*(8)\n"},
        {"RST 38H", "\tRST\t38H\n", "\tRST\t8*(38H)\n"},
        {"RST 7 then !", "\tRST\t7!RST\t(6)\n", "\tRST\t38H\n\tRST\t8*((6))\n"},
        {"JNZ", "\tJNZ\tLOOP\n", "\tJP\tNZ,LOOP\n"},
        {"JZ", "\tJZ\tX\n", "\tJP\tZ,X\n"},
        {"JNC", "\tJNC\tX\n", "\tJP\tNC,X\n"},
        {"JC", "\tJC\tX\n", "\tJP\tC,X\n"},
        {"JPO", "\tJPO\tX\n", "\tJP\tPO,X\n"},
        {"JPE", "\tJPE\tX\n", "\tJP\tPE,X\n"},
        {"JP is the jump on plus", "\tJP\tX\n", "\tJP\tP,X\n"},
        {"JP in Z80 form: left", "\tJP\tNZ,L\n", "\tJP\tNZ,L\n"},
        {"JM", "\tJM\tX\n", "\tJP\tM,X\n"},
        {"unchanged instructions", "\tRET\n    RET\n\tDAA\n\tEI\n\tDI\n\tNOP\n",
         "\tRET\n    RET\n\tDAA\n\tEI\n\tDI\n\tNOP\n"},
    });

    // an immediate value or a target that begins with a parenthesis
    check({
        {"MVI", "\tMVI\tA,(CPM+1600H)/100H\n", "\tLD\tA,0+(CPM+1600H)/100H\n"},
        {"MVI M with a blank", "\tMVI\tM, (X)\n", "\tLD\t(HL), 0+(X)\n"},
        {"LXI", "\tLXI\tH,(X)\n", "\tLD\tHL,0+(X)\n"},
        {"LXI SP", "\tLXI\tSP,(X)\n", "\tLD\tSP,0+(X)\n"},
        {"CPI", "\tCPI\t(X)\n", "\tCP\t0+(X)\n"},
        {"ADI", "\tADI\t(X+1)/2\n", "\tADD\tA,0+(X+1)/2\n"},
        {"SBI", "\tSBI\t(X)\n", "\tSBC\tA,0+(X)\n"},
        {"JMP", "\tJMP\t(X)\n", "\tJP\t0+(X)\n"},
        {"JZ", "\tJZ\t(X)\n", "\tJP\tZ,0+(X)\n"},
        {"CALL", "\tCALL\t(X)\n", "\tCALL\t0+(X)\n"},
        {"CNC", "\tCNC\t(X)\n", "\tCALL\tNC,0+(X)\n"},
        {"JRNZ", "\tJRNZ\t(X)\n", "\tJR\tNZ,(X)\n"},
        {"DJNZ", "\tDJNZ\t(X)\n", "\tDJNZ\t(X)\n"},
        {"LXIY", "\tLXIY\t(X)+1\n", "\tLD\tIY,0+(X)+1\n"},
        {"no parenthesis, no 0+", "\tMVI\tA,X+(1)\n", "\tLD\tA,X+(1)\n"},
    });

    // Z80.LIB index registers
    check({
        {"LDX", "\tLDX\tA,5\n", "\tLD\tA,(IX+5)\n"},
        {"LDY blank after comma", "\tLDY\tA, 5\n", "\tLD\tA,(IY+5)\n"},
        {"LDX with blanks", "    LDX A,  5\n", "\tLD\tA,(IX+5)\n"},
        {"LDX M", "\tLDX\tM,5\n", "\tLD\tM,(IX+5)\n"},
        {"LDX minus", "\tLDX\tA,-5\n", "\tLD\tA,(IX-5)\n"},
        {"LDX expression", "\tLDX\tA,OFS-1\n", "\tLD\tA,(IX+OFS-1)\n"},
        {"LDX parenthesis", "\tLDX\tB,(N+1)*2\n", "\tLD\tB,(IX+(N+1)*2)\n"},
        {"STX", "\tSTX\tB,\t3\n", "\tLD\t(IX+3),B\n"},
        {"STX after a label", "LBL:\tSTX\tA,0 ;save\n", "LBL:\tLD\t(IX+0),A ;save\n"},
        {"STY", "\tSTY\tE,OFS\n", "\tLD\t(IY+OFS),E\n"},
        {"BITX", "\tBITX\t3,5\n", "\tBIT\t3,(IX+5)\n"},
        {"SETY", "\tSETY\t7,OFS\n", "\tSET\t7,(IY+OFS)\n"},
        {"RESX", "\tRESX\t0,2\n", "\tRES\t0,(IX+2)\n"},
        {"MVIX", "\tMVIX\t5,3\n", "\tLD\t(IX+3),5\n"},
        {"MVIX tabs and blank", "\tMVIX\t\t 5,3\n", "\tLD\t(IX+3),5\n"},
        {"MVIX blank after comma", "\tMVIX\t5, 3\n", "\tLD\t(IX+3),5\n"},
        {"MVIX expression data", "\tMVIX\tN*2,OFS\n", "\tLD\t(IX+OFS),N*2\n"},
        {"MVIY expression displacement", "\tMVIY\t5,OFS-1\n", "\tLD\t(IY+OFS-1),5\n"},
        {"MVIX quote", "\tMVIX\t'A',0\n", "\tLD\t(IX+0),'A'\n"},
        {"LXIX", "\tLXIX\tTABLE+2\n", "\tLD\tIX,TABLE+2\n"},
        {"LXIY minus follows", "\tLXIY\tTABLE-2\n", "\tLD\tIY,TABLE-2\n"},
        {"LBCD", "\tLBCD\tBUF\n", "\tLD\tBC,(BUF)\n"},
        {"LDED", "\tLDED\tBUF+2\n", "\tLD\tDE,(BUF+2)\n"},
        {"LSPD", "\tLSPD\tSTK\n", "\tLD\tSP,(STK)\n"},
        {"LIXD", "\tLIXD\tP-1\n", "\tLD\tIX,(P-1)\n"},
        {"LIYD", "\tLIYD\tP\n", "\tLD\tIY,(P)\n"},
        {"SBCD", "\tSBCD\tQ\n", "\tLD\t(Q),BC\n"},
        {"SDED", "\tSDED\tQ\n", "\tLD\t(Q),DE\n"},
        {"SSPD", "\tSSPD\tOLDSP\n", "\tLD\t(OLDSP),SP\n"},
        {"SIXD", "\tSIXD\tSAVE\n", "\tLD\t(SAVE),IX\n"},
        {"SIYD", "\tSIYD\tSAVE\n", "\tLD\t(SAVE),IY\n"},
        {"SUBX", "\tSUBX\t5\n", "\tSUB\t(IX+5)\n"},
        {"SBCY", "\tSBCY 2\n", "\tSBC\tA,(IY+2)\n"},
        {"SUBX5 is another word", "\tSUBX5\n", "\tSUBX5\n"},
        {"SUBYTE in an expression", "LEN\tEQU\tSUBYTE-1\n", "LEN\tEQU\tSUBYTE-1\n"},
        {"RALX", "\tRALX\t1\n", "\tRL\t(IX+1)\n"},
        {"RARY", "\tRARY\t4\n", "\tRR\t(IY+4)\n"},
        {"RLCY", "\tRLCY\t2\n", "\tRLC\t(IY+2)\n"},
        {"RRCX", "\tRRCX\t1\n", "\tRRC\t(IX+1)\n"},
        {"SLAX", "\tSLAX\t0\n", "\tSLA\t(IX+0)\n"},
        {"SRAY", "\tSRAY\t0\n", "\tSRA\t(IY+0)\n"},
        {"SRLX", "\tSRLX\t0\n", "\tSRL\t(IX+0)\n"},
        {"SLLX", "\tSLLX\t2\n", "\tSLL\t(IX+2)\n"},
        {"ADDX", "\tADDX\t1\n", "\tADD\tA,(IX+1)\n"},
        {"ADCY", "\tADCY\t6\n", "\tADC\tA,(IY+6)\n"},
        {"ANDX plus", "\tANDX\tOFS+1\n", "\tAND\t(IX+OFS+1)\n"},
        {"ORX", "\tORX\t1\n", "\tOR\t(IX+1)\n"},
        {"XORY", "\tXORY\t1\n", "\tXOR\t(IY+1)\n"},
        {"CMPY", "\tCMPY\t0\n", "\tCP\t(IY+0)\n"},
        {"INRX", "\tINRX\t3\n", "\tINC\t(IX+3)\n"},
        {"DCRY", "\tDCRY\t3\n", "\tDEC\t(IY+3)\n"},
        // the extended library's 8080-style names of four indexed forms
        {"ORAX plus", "\tORAX\t+3\n", "\tOR\t(IX+3)\n"},
        {"ORAY", "\tORAY\t2\n", "\tOR\t(IY+2)\n"},
        {"ANAX", "\tANAX\t1\n", "\tAND\t(IX+1)\n"},
        {"ANAY", "\tANAY\tOFS\n", "\tAND\t(IY+OFS)\n"},
        {"XRAX minus", "\tXRAX\t-1\n", "\tXOR\t(IX-1)\n"},
        {"XRAY", "\tXRAY\t0\n", "\tXOR\t(IY+0)\n"},
        {"SBBX", "\tSBBX\t4\n", "\tSBC\tA,(IX+4)\n"},
        {"SBBY", "\tSBBY\t-2\n", "\tSBC\tA,(IY-2)\n"},
        {"DADX BC", "\tDADX\tBC\n", "\tADD\tIX,BC\n"},
        {"DADX B", "\tDADX\tB\n", "\tADD\tIX,BC\n"},
        {"DADY D", "\tDADY\tD\n", "\tADD\tIY,DE\n"},
        {"DADY H", "\tDADY\tH\n", "\tADD\tIY,IY\n"},
        {"DADX IX", "\tDADX\tIX\n", "\tADD\tIX,IX\n"},
        {"DADX SP", "\tDADX\tSP\n", "\tADD\tIX,SP\n"},
        {"SPIX", "\tSPIX\n", "\tLD\tSP,IX\n"},
        {"XTIY", "\tXTIY\n", "\tEX\t(SP),IY\n"},
        {"INXIY", "\tINXIY\n", "\tINC\tIY\n"},
        {"DCXIX", "\tDCXIX\n", "\tDEC\tIX\n"},
        {"PCIY", "\tPCIY\n", "\tJP\t(IY)\n"},
        {"POPIX", "\tPOPIX\n", "\tPOP\tIX\n"},
        {"PUSHIX", "\tPUSHIX\n", "\tPUSH\tIX\n"},
        {"PUSHIX2 is another word", "\tPUSHIX2\n", "\tPUSHIX2\n"},
        {"first column", "LDX\tA,5\n", "LDX\tA,5\n"},
    });

    // the other Z80.LIB macros
    check({
        {"RALR", "\tRALR\tB\n", "\tRL\tB\n"},
        {"RARR keeps the blanks after it", "\tRARR  C\n", "\tRR  C\n"},
        {"RLCR", "\tRLCR\tA\n", "\tRLC\tA\n"},
        {"RRCR", "\tRRCR\tL\n", "\tRRC\tL\n"},
        {"RLCR M", "\tRLCR\tM\n", "\tRLC\t(HL)\n"},
        {"SLAR M comment", "\tSLAR\tM ;x\n", "\tSLA\t(HL) ;x\n"},
        {"SRAR", "\tSRAR\tH\n", "\tSRA\tH\n"},
        {"SRLR M", "\tSRLR\tM\n", "\tSRL\t(HL)\n"},
        {"SRLR M semicolon", "\tSRLR M;x\n", "\tSRL\t(HL);x\n"},
        {"SLLR", "\tSLLR\tC\n", "\tSLL\tC\n"},
        {"INP", "\tINP\tE\n", "\tIN\tE,(C)\n"},
        {"INP M", "\tINP\tM\n", "\tIN\tF,(C)\n"},
        {"INP BC", "\tINP\tBC\n", "\tIN\tB,(C)C\n"},
        {"OUTP", "\tOUTP\tA\n", "\tOUT\t(C),A\n"},
        {"OUTP M", "\tOUTP\tM\n", "\tOUT\t(C),0\n"},
        {"DADC DE", "\tDADC\tDE\n", "\tADC\tHL,DE\n"},
        {"DADC H", "\tDADC\tH\n", "\tADC\tHL,HL\n"},
        {"DSBC B", "\tDSBC\tB\n", "\tSBC\tHL,BC\n"},
        {"DSBC D", "\tDSBC\tD\n", "\tSBC\tHL,DE\n"},
        {"DSBC SP", "\tDSBC\tSP\n", "\tSBC\tHL,SP\n"},
        {"SETB", "\tSETB\t3,B\n", "\tSET\t3,B\n"},
        {"SETBIT is another word", "\tSETBIT\n", "\tSETBIT\n"},
        {"LDAI", "\tLDAI\n", "\tLD\tA,I\n"},
        {"LDAR", "\tLDAR\n", "\tLD\tA,R\n"},
        {"STAI", "\tSTAI\n", "\tLD\tI,A\n"},
        {"STAR", "\tSTAR\n", "\tLD\tR,A\n"},
        {"START is another word", "\tSTART\n", "\tSTART\n"},
        {"END START", "\tEND\tSTART\n", "\tEND\tSTART\n"},
        {"EXAF", "\tEXAF\n", "\tEX\tAF,AF'\n"},
        {"EXX", "\tEXX\n", "\tEXX\n"},
        {"IM0", "\tIM0\n", "\tIM\t0\n"},
        {"IM1", "\tIM1\n", "\tIM\t1\n"},
        {"IM2", "\tIM2\n", "\tIM\t2\n"},
        {"NEG and a comment", "\tNEG ;negate\n", "\tNEG ;negate\n"},
        {"RLD", "\tRLD\n", "\tRLD\n"},
        {"RRD", "\tRRD\n", "\tRRD\n"},
        {"CCI", "\tCCI\n", "\tCPI\n"},
        {"CCIR over CCI", "\tCCIR\n", "\tCPIR\n"},
        {"CCD", "\tCCD\n", "\tCPD\n"},
        {"CCDR", "\tCCDR\n", "\tCPDR\n"},
        {"RETI", "\tRETI\n", "\tRETI\n"},
        {"RETN", "\tRETN\n", "\tRETN\n"},
        {"INI", "\tINI\n", "\tINI\n"},
        {"INIR", "  INIR\n", "\tINIR\n"},
        {"IND", "\tIND\n", "\tIND\n"},
        {"INDR", "\tINDR\n", "\tINDR\n"},
        {"OUTI", "\tOUTI\n", "\tOUTI\n"},
        {"OTIR", "\tOTIR\n", "\tOTIR\n"},
        {"OUTIR", "\tOUTIR\n", "\tOTIR\n"},
        {"OUTD", "\tOUTD\n", "\tOUTD\n"},
        {"OTDR", "\tOTDR\n", "\tOTDR\n"},
        {"OUTDR", "\tOUTDR\n", "\tOTDR\n"},
        {"LDI", "\tLDI\n", "\tLDI\n"},
        {"LDIR over LDI", "    LDIR\n", "\tLDIR\n"},
        {"LDD", "\tLDD\n", "\tLDD\n"},
        {"LDDR", "\tLDDR\n", "\tLDDR\n"},
        {"JR", "\tJR\t$-5\n", "\tJR\t($+1)-5\n"},
        {"JRNZ", "\tJRNZ\tLOOP\n", "\tJR\tNZ,LOOP\n"},
        {"JRZ", "\tJRZ\t$+5\n", "\tJR\tZ,($+1)+5\n"},
        {"JRNC", "\tJRNC\t$-5\n", "\tJR\tNC,($+1)-5\n"},
        {"JRC", "\tJRC\tX\n", "\tJR\tC,X\n"},
        {"DJNZ", "\tDJNZ\t$+3\n", "\tDJNZ\t($+1)+3\n"},
        {"JR in Z80 form", "\tJR\tNZ,LOOP\n", "\tJR\tNZ,LOOP\n"},
        {"first column: a label, with its colon", "LDIR\t;x\n", "LDIR:\t;x\n"},
    });

    // The operand list for the row, near the end of the last tdl table, where a MOV with far too
    // many operands must come back as written. It is built here since the row uses it twice, in
    // the input and in the expected output, so both stay alike if the length is changed. The
    // length has to stay above 32, the width of the mask named beside that row: a shorter list
    // would still pass through the same code but would no longer reach past the mask's last bit.
    std::string many_operands = "B";
    // k starts at 1 because the first B is there already. It runs from 1 to 33 and each turn adds
    // a comma and a B, so the list ends with 1 + 33 = 34 operands in 1 + 33 * 2 = 67 characters.
    // With operands counted from 0 the last is number 33, two places past 31, the top bit of a
    // 32-bit mask.
    for (int k = 1; k < 34; ++k)
        many_operands += ",B";
    // TDL's own forms (--from=tdl), each with its bytes from TDL's table
    auto tdl = [&](const std::vector<golden> &rows) {
        // The same words can mean something else under this option, so a row can't be moved here
        // from a check table without a look at its output. SET 3,A is the bit instruction here and
        // stays SET, while COUNT SET 5 in the tables above is the directive and gives DEFL. A
        // relative jump differs as well: JRNZ .-3 gives JR NZ,$-3 here, while JRNC $-5 above gives
        // JR NC,($+1)-5. MOV A,5(X), with the index register after its displacement, is a form
        // that the check tables don't use at all.
        check_table(kov, rows, {"--from=tdl"});
        // With -i added the output has to be the same to the byte, the names kov makes up
        // included. The row for a % parameter expects _00001 and _00002 from its two calls, and it
        // can expect them in both passes because each pass is a new process that starts counting
        // again. The same holds for L1_X and L2_X, made from the ..X of two scopes. The options
        // are joined after the row's name in a report, so [--from=tdl -i] tells a failure of this
        // pass from one of the pass before.
        check_table(kov, rows, {"--from=tdl", "-i"});
    };
    // The displacement written before (X) or (Y) moves inside with its sign: 5(X) gives (IX+5),
    // -8(Y) gives (IY-8). A register name there counts as its number, so B(X) gives (IX+0). The
    // bytes beside the rows are notes for the reader: the checks compare source text and assemble
    // nothing. They can be worked out by hand. In FD 46 F8 the last byte is 256 - 8 = 248, or F8H,
    // and in DD CB 04 56 it is 46H + 8 * 2 for bit 2. JO and JNO become PE and PO because the Z80
    // keeps overflow and parity in one flag.
    tdl({
        {"MOV r,d(X)", "\tMOV\tA,5(X)\n", "\tLD\tA,(IX+5)\n"},                  // DD 7E 05
        {"MOV r,-d(Y)", "\tMOV\tB,-8(Y)\n", "\tLD\tB,(IY-8)\n"},                // FD 46 F8
        {"MOV r,sym+1(X)", "\tMOV\tE,FCB+1(X)\n", "\tLD\tE,(IX+FCB+1)\n"},
        {"MOV d(X),r", "\tMOV\t3(X),C\n", "\tLD\t(IX+3),C\n"},                  // DD 71 03
        {"MVI d(X),n", "\tMVI\t2(Y),0FFH\n", "\tLD\t(IY+2),0FFH\n"},           // FD 36 02 FF
        {"ADD d(X)", "\tADD\t1(X)\n", "\tADD\tA,(IX+1)\n"},                     // DD 86 01
        {"SBB d(Y)", "\tSBB\t1(Y)\n", "\tSBC\tA,(IY+1)\n"},
        {"CMP d(X)", "\tCMP\t0(X)\n", "\tCP\t(IX+0)\n"},
        {"INR d(X)", "\tINR\t4(X)\n", "\tINC\t(IX+4)\n"},                       // DD 34 04
        {"a register as the displacement", "\tINR\tB(X)\n", "\tINC\t(IX+0)\n"},
        {"LXI X", "\tLXI\tX,1234H\n", "\tLD\tIX,1234H\n"},                      // DD 21 34 12
        {"LXI X, a parenthesis first", "\tLXI\tX,(5)+1\n", "\tLD\tIX,0+(5)+1\n"},
        {"PUSH Y", "\tPUSH\tY\n", "\tPUSH\tIY\n"},                              // FD E5
        {"POP X", "\tPOP\tX\n", "\tPOP\tIX\n"},
        {"INX X", "\tINX\tX\n", "\tINC\tIX\n"},                                 // DD 23
        {"DCX Y", "\tDCX\tY\n", "\tDEC\tIY\n"},
        {"DADX X", "\tDADX\tX\n", "\tADD\tIX,IX\n"},                            // DD 29
        {"DADX B", "\tDADX\tB\n", "\tADD\tIX,BC\n"},                            // DD 09
        {"BIT b,d(X)", "\tBIT\t2,4(X)\n", "\tBIT\t2,(IX+4)\n"},                 // DD CB 04 56
        {"SET b,r: an instruction", "\tSET\t3,A\n", "\tSET\t3,A\n"},            // CB DF
        {"SET b,M", "\tSET\t0,M\n", "\tSET\t0,(HL)\n"},                         // CB C6
        {"SET b,d(Y)", "\tSET\t7,1(Y)\n", "\tSET\t7,(IY+1)\n"},
        {"RES b,d(X)", "\tRES\t1,0(X)\n", "\tRES\t1,(IX+0)\n"},
        {"RLCR d(X)", "\tRLCR\t3(X)\n", "\tRLC\t(IX+3)\n"},                     // DD CB 03 06
        {"SRLR d(Y)", "\tSRLR\t3(Y)\n", "\tSRL\t(IY+3)\n"},
        {"JMPR", "\tJMPR\tLOOP\n", "\tJR\tLOOP\n"},
        {"JMPR .: the statement's own address", "\tJMPR\t.+5\n", "\tJR\t$+5\n"},
        {"JRNZ .: no $+1 in TDL", "\tJRNZ\t.-3\n", "\tJR\tNZ,$-3\n"},
        {"JO", "\tJO\tX1\n", "\tJP\tPE,X1\n"},                                  // EA
        {"JNO", "\tJNO\tX1\n", "\tJP\tPO,X1\n"},                                // E2
        {"CO", "\tCO\tX1\n", "\tCALL\tPE,X1\n"},                                // EC
        {"CNO", "\tCNO\tX1\n", "\tCALL\tPO,X1\n"},                              // E4
        {"RO", "\tRO\n", "\tRET\tPE\n"},                                         // E8
        {"RNO", "\tRNO\n", "\tRET\tPO\n"},                                       // E0
        {"INP M", "\tINP\tM\n", "\tIN\tF,(C)\n"},                               // ED 70
        {"OUTP M", "\tOUTP\tM\n", "\tOUT\t(C),0\n"},                            // ED 71
        {"RST n", "\tRST\t7\n", "\tRST\t38H\n"},
        {"a shared Z80.LIB name", "\tLDIR\n", "\tLDIR\n"},
    });

    // TDL's pseudo-ops, names and expressions, read into MAC's
    const std::string ff(1, '\xff'), nul(1, '\0'), high(1, '\xe9');
    // Brackets in the expected output keep a value the same under other precedence rules. 2*3&1
    // means 2*(3 AND 1), which is 2; without brackets MAC would take (2*3) AND 1, which is 0.
    // .BLKW counts words, so N+1 becomes 2*(N+1): 8 bytes for N = 3, not 7. .ASCIS sets the top
    // bit of its last character: 'K'+80H is CBH, but E9H has the bit already and is written 0E9H,
    // as adding 80H would overflow a byte. One = gives EQU and two for the same name give DEFL, so
    // the first line depends on a later one.
    tdl({
        {"==", "BDOS\t==\t5\n", "BDOS\tEQU\t5\n"},
        {"= given once", "CPM\t=\t0\n", "CPM\tEQU\t0\n"},
        {"= given twice", "N\t=\t1\nN\t=\t2\n", "N\tDEFL\t1\nN\tDEFL\t2\n"},
        {"lab:: is public", "GO::\tRET\n", "GO:\tRET\n\tPUBLIC\tGO\n"},
        {". is $", "X\t==\t.+2\n", "X\tEQU\t$+2\n"},
        {"names with . and $", "GO.AD:\t.WORD\tWAIT$\n", "GO_AD:\tDEFW\tWAIT_\n"},
        {"..locals, one per scope",
         "A1:\tJMP\t..X\n..X:\tRET\nB1:\tJMP\t..X\n..X:\tRET\n",
         "A1:\tJP\tL1_X\nL1_X:\tRET\nB1:\tJP\tL2_X\nL2_X:\tRET\n"},
        {"a label named like a directive", "END:\tRET\n", "END_:\tRET\n"},
        {".BYTE .WORD", "\t.BYTE\t1,2\n\t.WORD\t3\n", "\tDEFB\t1,2\n\tDEFW\t3\n"},
        {".BLKB .BLKW", "\t.BLKB\t4\n\t.BLKW\tN+1\n", "\tDEFS\t4\n\tDEFS\t2*(N+1)\n"},
        {".ASCII any delimiter and [n]", "\t.ASCII\t/AB'C/[13]\n", "\tDEFB\t'AB''C',13\n"},
        {".ASCIS", "\t.ASCIS\t\"OK\"\n", "\tDEFB\t'O','K'+80H\n"},
        {".ASCIZ", "\t.ASCIZ\t'HI'\n", "\tDEFB\t'HI',0\n"},
        // a 0xFF and a run of NULs are one character each, as delimiters
        // and as the last character of a .ASCIS
        {".ASCIS ending in 0xFF", "\t.ASCIS\t/A" + ff + "/\n", "\tDEFB\t'A',0FFH\n"},
        {".ASCIS ending in NULs", "\t.ASCIS\t/AB" + nul + nul + nul + "/\n", "\tDEFB\t'AB" + nul + nul + "',80H\n"},
        {".ASCIS between two 0xFF", "\t.ASCIS\t" + ff + "AB" + ff + "\n", "\tDEFB\t'A','B'+80H\n"},
        {".ASCIS ending in a byte above 7FH", "\t.ASCIS\t/A" + high + "/\n", "\tDEFB\t'A',0E9H\n"},
        {".ASCII between two NULs", "\t.ASCII\t" + nul + "AB" + nul + "\n", "\tDEFB\t'AB'\n"},
        // a [ that no ] closes runs to the line end, its last byte kept
        {".ASCII with an unclosed [n]", "\t.ASCII\t/A/[1\n", "\tDEFB\t'A',1\n"},
        {".ASCIS [ and a NUL", "\t.ASCIS\t[" + nul + "\n", "\tDEFB\t(" + nul + ") OR 80H\n"},
        {".ASCII that runs on", "\t.ASCII\t/A\nB/\n", "\tDEFB\t'A',0DH,0AH\n\tDEFB\t'B'\n"},
        {".LOC .END", "\t.LOC\t100H\n\t.END\n", "\tORG\t100H\n\tEND\n"},
        {"listing pseudo-ops", "\t.PABS\n.XLINK\n", "\t;.PABS\n;.XLINK\n"},
        {"logical binds tighter than *", "X\t==\t2*3&1\n", "X\tEQU\t2*(3 AND 1)\n"},
        {"shifts before OR", "\tLXI\tH,N<8!2\n", "\tLD\tHL,0+(N SHL 8) OR 2\n"},
        {"# is NOT, @ the remainder", "X\t==\t#A1+7@4\n", "X\tEQU\t(NOT A1)+7 MOD 4\n"},
        {"radix operator", "X\t==\t^HFF\n", "X\tEQU\t0FFH\n"},
        {".RADIX", ".RADIX 8\nX\t==\t377\n", ";.RADIX 8\nX\tEQU\t377Q\n"},
        {"decimal point", ".RADIX 16\nX\t==\t10.\n", ";.RADIX 16\nX\tEQU\t10\n"},
        {".IFE block over lines", "\t.IFE\tN,[\n\tNOP]\n", "\tIF\tN EQ 0\n\tNOP\n\tENDIF\n"},
        {"a ] in a comment closes the block", "\t.IFN\tN,[\n\tNOP\t; X.]\n",
         "\tIF\tN NE 0\n\tNOP\n\tENDIF\t; X.\n"},
        {".IFE with an else", "\t.IFE\tN-1,[NOP][RET]\n", "\tIF\t(N-1) EQ 0\n\tNOP\n\tELSE\n\tRET\n\tENDIF\n"},
        {"a prompt given with -D", "MSIZE\t=\\\t/SIZE/\n", ";MSIZE\t=\\\t/SIZE/\n"},
    });

    // TDL's macros: each call expanded where it stands, its definition kept
    // as comments; .SYN; blocks whose truth the reading needs
    tdl({
        {".DEFINE and a call", ".DEFINE PRINT[MSG]=[\n\tLXI\tD,MSG\n\tCALL\t9]\n\tPRINT\tHELLO\n",
         ";.DEFINE PRINT[MSG]=[\n;\tLXI\tD,MSG\n;\tCALL\t9]\n\tLD\tDE,HELLO\n\tCALL\t9\t;PRINT\tHELLO\n"},
        {"a % parameter: a name of each expansion's own", ".DEFINE SKIP[%L]=[\n\tJMPR\t%L\n%L:]\n\tSKIP\n\tSKIP\n",
         ";.DEFINE SKIP[%L]=[\n;\tJMPR\t%L\n;%L:]\n\tJR\t_00001\n_00001:\t;SKIP\n\tJR\t_00002\n_00002:\t;SKIP\n"},
        {"a default argument", ".DEFINE LD1[V(5)]=[\tMVI\tA,V]\n\tLD1\n\tLD1\t7\n",
         ";.DEFINE LD1[V(5)]=[\tMVI\tA,V]\n\tLD\tA,5\t;LD1\n\tLD\tA,7\t;LD1\t7\n"},
        {"a quoted argument inside the body's quotes", ".DEFINE TEXT[T]=[\t.ASCII\t'T']\n\tTEXT\t'HI'\n",
         ";.DEFINE TEXT[T]=[\t.ASCII\t'T']\n\tDEFB\t'HI'\t;TEXT\t'HI'\n"},
        {".IFIDN on an argument's text",
         ".DEFINE SAVE[S]=[\n\t.IFIDN [S] [ALL],[\n\tPUSH\tH]\n\tNOP]\n\tSAVE\tALL\n\tSAVE\n",
         ";.DEFINE SAVE[S]=[\n;\t.IFIDN [S] [ALL],[\n;\tPUSH\tH]\n;\tNOP]\n\tPUSH\tHL\n\tNOP\t;SAVE\tALL\n\tNOP\t;SAVE\n"},
        {".SYN", ".SYN\tJMP,GO\n\tGO\tX1\n", ";.SYN\tJMP,GO\n\tJP\tX1\n"},
        {".RELOC: back to the counter before the first .LOC",
         "\tNOP\n\t.LOC\t100H\n\t.LOC\t200H\n\t.RELOC\n",
         "\tNOP\n_RELOC\tDEFL\t$\n\tORG\t100H\n\tORG\t200H\n\tORG\t_RELOC\n"},
        {"sym# is an external", "\tCALL\tPRINT#\n\tLXI\tH,PRINT#+1\n",
         "\tCALL\tPRINT\n\tEXTRN\tPRINT\n\tLD\tHL,PRINT+1\n"},
        {"registers by their numbers", "\tMOV\t1,2\n\tINR\t(X)\n\tBIT\t3,1\n",
         "\tLD\tC,D\n\tINC\tH\n\tBIT\t3,C\n"},
        {".IFNDEF with the default of its own name", ".IFNDEF\tN,[\nN\t=\t3]\n\tMVI\tA,N\n",
         "\tIF\t1\nN\tEQU\t3\n\tENDIF\n\tLD\tA,N\n"},
        {"a line of blanks passes as it is, the last one too", "\tNOP\n\t \n\tNOP\n\t\t",
         "\tNOP\n\t \n\tNOP\n\t\t"},
        // (each operand was looked up in a 32-bit mask of register places)
        {"an instruction of 34 operands is left as written", "\tMOV\t" + many_operands + "\n",
         "\tMOV\t" + many_operands + "\n"},
    });
    // Called directly, not through tdl, whose two passes expect upper-case output in the default
    // layout. Here the reading of TDL's forms meets the options for case and layout in one run.
    // Mnemonics and registers come out in lower case, so MOV A,5(X) gives ld a,(ix+5), but the
    // symbol LAB keeps its capitals both as a label and as the target of jr. Each run of blanks
    // between fields becomes a single tab: the three before ;c, the two after LAB: and the two
    // that begin the second line.
    check_table(kov, {{"TDL's forms in the case and layout asked", "LAB:  MOV   A,5(X)   ;c\n  JMPR  LAB\n",
                       "LAB:\tld\ta,(ix+5)\t;c\n\tjr\tLAB\n"}},
                {"--from=tdl", "--case=lower", "--layout=tab"});
    // With a value from the command line the prompt line becomes a definition, MSIZE EQU 48, and
    // its text /SIZE/ is gone. In the table of pseudo-ops the same line is run without a value and
    // comes back as a comment, so the two rows together hold both outcomes, and a change to one
    // should be checked against the other. -D and MSIZE=48 are two separate arguments and must
    // stay in this order. check_table adds the file's path after them, so a -D left last would
    // stand right before the path.
    check_table(kov, {{"a prompt given with -D", "MSIZE\t=\\\t/SIZE/\n", "MSIZE\tEQU\t48\n"}},
                {"--from=tdl", "-D", "MSIZE=48"});
    // This has to follow the last table, because the counters in the harness are read once, here,
    // and checks made later would be missing from both the printed tally and the status. The tally
    // counts checks, not rows: a row of a check or tdl table adds six, three in each pass, and a
    // row of the two tables just above adds three. So one wrong rule that spoils the output of a
    // single row in both passes is told as 2 failed.
    return finish();
}
