// kov: what passes through unchanged (comments, dot words, labels, every other
// character), and the ends of lines and of the input.
#include "harness.h"

using namespace std::string_literals;

int main(int argc, char **argv)
{
    // Status 2 keeps a missing argument apart from failed checks, which give 1.
    if (argc < 2)
        return 2;
    const std::string kov = argv[1];

    // The input reaches kov byte for byte, so the rows without a final newline also check that
    // none is added. One row here changes: X:FOO gets a tab after its colon, while X:=5, with no
    // letter there, stays.
    check_table(kov, {
        {"empty input", "", ""},
        {"comment line", ";\tMOV A,M\n", ";\tMOV A,M\n"},
        {"comment without final newline", "; last MOV A,B", "; last MOV A,B"},
        {"comment after a label, no final newline", "X:\t; MOV A,M", "X:\t; MOV A,M"},
        {"label alone, comment line after it", "START:\n; MOV A,B\n", "START:\n; MOV A,B\n"},
        {"dot word alone, comment line after it", ".Z80\n; MOV A,B\n", ".Z80\n; MOV A,B\n"},
        {"label ends at a semicolon", "LOOP:;LOAD MOV A,B\n", "LOOP:;LOAD MOV A,B\n"},
        {"label ends at a carriage return", "START:\r\n; MOV A,B\r\n", "START:\r\n; MOV A,B\r\n"},
        {"colon then a letter: a tab after the colon", "X:FOO\n", "X:\tFOO\n"},
        {"colon then no letter", "X:=5\n", "X:=5\n"},
        {"dot and one letter is no dot word", ".Z A\n", ".Z A\n"},
        {"plain text", "Hello, World? 123 [X] {Y} # & %\n", "Hello, World? 123 [X] {Y} # & %\n"},
        {"lower case passes", "\tmov\ta,m\n", "\tmov\ta,m\n"},
        {"blank runs pass as they are", "  \t X \t\n", "  \t X \t\n"},
        {"no newline at the end", "\tNOP", "\tNOP"},
    });

    // The s suffix makes a std::string of the whole literal: "L\0B\tNOP\n"s holds 8 bytes, where a
    // plain literal would end at the NUL after L. Input stops at the first Ctrl-Z (1AH), even
    // inside a comment, and that byte is dropped with all that follows it.
    check_table(kov, {
        {"CRLF in, CRLF out", "LOOP:\tNOP\t; x\r\n\tNOP\r\n", "LOOP:\tNOP\t; x\r\n\tNOP\r\n"},
        {"Ctrl-Z ends the input", "\tNOP\r\n\x1a\x1a\x1a\tMOV\tA,B\n", "\tNOP\r\n"},
        {"Ctrl-Z inside a comment", "; end\x1a more\n", "; end"},
        {"Ctrl-Z first", "\x1a\tNOP\n", ""},
        {"NUL and high bytes", "\tDB\t\x80\xff\0x\n"s, "\tDEFB\t\x80\xff\0x\n"s},
        {"high bytes in a comment", "; \xe4\xf6\xfc \xc3\xa4\n", "; \xe4\xf6\xfc \xc3\xa4\n"},
        {"NUL in a label", "L\0B\tNOP\n"s, "L\0B\tNOP\n"s},
    });
    return finish();
}
