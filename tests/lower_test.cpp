// lower: capitals lowered outside comments and quotes.
#include "harness.h"

using namespace std::string_literals;

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    check_table(argv[1], {
        {"comment and quote kept", "LOOP:\tMVI\tA,'X'\t;Set A\n", "loop:\tmvi\ta,'X'\t;Set A\n"},
        {"semicolon inside quotes", "\tDB\t';',CR,LF\n", "\tdb\t';',cr,lf\n"},
        {"double quotes", "\tDB\t\"A;B\",CR\n", "\tdb\t\"A;B\",cr\n"},
        {"quote runs to the end of its line", "\tEX\tAF,AF'\n\tNOP\n", "\tex\taf,af'\n\tnop\n"},
        {"unclosed quote, CRLF", "\tDB\t'AB\r\n\tNOP\r\n", "\tdb\t'AB\r\n\tnop\r\n"},
        {"first semicolon starts the comment", "\tNOP\t; A; B\n", "\tnop\t; A; B\n"},
        {"last line without newline keeps its comment", "\tMOV\tA,B\t; KEEP",
         "\tmov\ta,b\t; KEEP"},
        {"only A to Z change", "Hello, World! 123 [X] {Y} @\n", "hello, world! 123 [x] {y} @\n"},
        {"semicolon line and empty line", ";\n\n", ";\n\n"},
        {"empty input", "", ""},
        {"NUL, high bytes, accented letters", "A\0\x80\xc4\xff""B\n"s, "a\0\x80\xc4\xff""b\n"s},
        // eight bytes at a time: the high bytes whose low seven bits are
        // capitals, and the bytes beside A and Z, stay
        {"capitals and their neighbours in one word of eight", "\xc1\xda""AZ\x80\xff@[`{az\x9b\xc0\n",
         "\xc1\xda""az\x80\xff@[`{az\x9b\xc0\n"},
        {"capitals and their neighbours in a piece of four to seven", "\xc1@[Z\xda`\n", "\xc1@[z\xda`\n"},
        {"Ctrl-Z ends the input", "\tNOP\r\n\x1a\x1a", "\tnop\r\n"},
        {"CRLF comment", "\tJMP\tX\t; GO\r\n", "\tjmp\tx\t; GO\r\n"},
        {"* comment line", "* This COMMENT\r\n\tNOP\n*\n", "* This COMMENT\r\n\tnop\n*\n"},
        {"* elsewhere", "X\tEQU\t2*A\n \t* X\n", "x\tequ\t2*a\n \t* x\n"},
        {"* lines after code, a comment and a quote", "A\n* B\n;C\n* D\n'E\n* F\n\n* G", "a\n* B\n;C\n* D\n'E\n* F\n\n* G"},
        {"* line alone without a line end", "* End", "* End"},
        {"Ctrl-Z in a first * line", "* A\x1a* B\n", "* A"},
        // the comments that the reader keeps past the scanner, and those it
        // leaves to it
        {"comments of no, one and two characters", "A;\nB;X\nC;XY\nD ;XYZ\n", "a;\nb;X\nc;XY\nd ;XYZ\n"},
        {"a quote before the comment, a quote in it", "'A';B\nC;'D\nE\n\"F\" ;G\n", "'A';B\nc;'D\ne\n\"F\" ;G\n"},
        {"comments in * lines after code and after a comment", "A\n* B;CD\n;EF\n* G;HI\nJ\n",
         "a\n* B;CD\n;EF\n* G;HI\nj\n"},
        {"a NUL, 0xFF and 0xFF 0xC2 in a comment", "A;B\0C\xff\xc2\xff\nD\n"s, "a;B\0C\xff\xc2\xff\nd\n"s},
        {"Ctrl-Z in a comment", "A;BC\x1a" "D", "a;BC"},
    });
    // comments across every place where a read of the input ends, and one
    // longer than the scanner's buffer
    std::string in, want;
    for (int k = 0; in.size() < 200000; ++k) {
        std::string code = "\tMVI\tA," + std::string(k % 7, 'X'), comment = ";Z" + std::string(k % 13, 'Q');
        if (k == 3000)
            comment += std::string(100000, 'R');
        in += code + (k % 3 ? "\t" + comment : "") + (k % 5 ? "\n" : "\r\n");
        want += "\tmvi\ta," + std::string(k % 7, 'x') + (k % 3 ? "\t" + comment : "") + (k % 5 ? "\n" : "\r\n");
        // a quote that holds a semicolon, the comment after it
        const std::string quoted = "'" + std::string(k % 23, 'Y') + ";Y' ;C\n";
        in += "\tDB\t" + quoted;
        want += "\tdb\t" + quoted;
    }
    // code of every length to 40 (the words of eight and four, their
    // overlap, the bytes alone), each piece ended by a comment, a quote or
    // a line end; and code longer than the writer's buffer
    std::string pieces, lowered;
    for (std::size_t n = 1; n <= 40; ++n) {
        std::string code(n, 'Q');
        code.front() = 'A', code.back() = 'Z';
        std::string low(code.size(), 'q');
        low.front() = 'a', low.back() = 'z';
        const char *after[] = {";KEEP\n", "'KEEP'\n", "\n"};
        pieces += code + after[n % 3];
        lowered += low + after[n % 3];
    }
    check_table(argv[1], {{"comments across reads", in, want},
                          {"code of every length to 40", pieces, lowered},
                          {"code longer than the writer's buffer", std::string(100000, 'X') + ";Y\n",
                           std::string(100000, 'x') + ";Y\n"}});
    return finish();
}
