// The first pass's survey (several threads reading a large file in pieces)
// and the second reading's thread that reads ahead change nothing: every
// source gives the same output, warnings and status with them as without
// them.  The pieces, and the blocks read ahead (two pieces), are made small
// here (the environment variable KOV_SURVEY_PIECE, which the tests alone
// use; 0 is neither), so that their edges fall everywhere in the shared
// corpus, the fixtures and made sources: lines longer than a piece, a file
// that does not end in a line end, CRLF, a NUL, a Ctrl-Z or an escape byte
// in the middle, NULs and escape bytes all through it, a macro body (with
// LOCAL) across many pieces, labels in it and outside it, the same label
// spelled three ways, statements after a !, a first line that is a label.
#include "harness.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

// A program whose names the first pass must all find: its labels are used
// before they are defined, named like registers and Z80 words (which -r
// renames), defined again, and defined inside bodies.
std::string made_program()
{
    std::string s = "IX:\tNOP\t\t; a first line that is a label\n";
    for (int k = 0; k < 40; ++k) {
        s += "\tLXI\tH,IY\n\tJMP\tPO\n\tLDA\tloop\n";
        s += "Loop:\tMOV\tA,B\n";  // the same label spelled
        s += "LO$OP\tINX\tH\n";    // three ways
        s += "loop\tDCX\tH\n";
        s += "\tMVI\tA,1!MVI\tB,2\t; statements after a !\n";
        s += "; a comment line " + std::string(static_cast<std::size_t>(k * 7), '-') + "\n\n";
        s += "\tDB\t'" + std::string(static_cast<std::size_t>(k * 13), 'x') + "'\n";  // long lines
        if (k % 10 == 3) {
            s += "M" + std::to_string(k) + "\tMACRO\tX\n\tLOCAL\tL1\nL1:\tMOV\tA,X\n";
            for (int b = 0; b < 30; ++b)
                s += "B" + std::to_string(b) + "X" + std::to_string(k) + ":\tDJNZ\tL1\n\tIRP\tY,<1,2>\n\tDB\tY\n\tENDM\n";
            s += "\tLOCAL\tL2\nL2:\tJMP\tL1\n\tENDM\n\tM" + std::to_string(k) + "\t5\n";
        }
        s += "PO" + std::to_string(k) + "\tEQU\t" + std::to_string(k) + "\n";
        s += "Q" + std::to_string(k) + "\tEQU\tB\n\tMOV\tA,Q" + std::to_string(k) + "\n";
    }
    s += "PO:\tRET\nIY\tEQU\t5\n";
    return s;
}

// The text with `bytes` put in after every `step` bytes.
std::string strewn(const std::string &text, std::size_t step, const std::string &bytes)
{
    std::string s;
    for (std::size_t at = 0; at < text.size(); at += step)
        s += text.substr(at, step) + bytes;
    return s;
}

std::string crlf(const std::string &text)
{
    std::string s;
    for (char c : text) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string kov = argv[1], source_dir = argv[2];
    std::vector<std::string> files = source_files(source_dir, {"i8080", "z80lib", "dri"}, {"roundtrip", "notes"});
    const std::string program = made_program();
    const std::size_t half = program.size() / 2;
    std::vector<std::string> made = {
        program,
        crlf(program),
        program.substr(0, program.size() - 1),                    // no line end at the end
        program.substr(0, half) + '\0' + program.substr(half),    // a NUL
        program.substr(0, half) + "\x1A" + program.substr(half),  // a Ctrl-Z
        program.substr(0, half) + "\xFF" + program.substr(half),  // the escape byte
        program + "\x1A\x1A\x1A",                                  // Ctrl-Z padding
        // NULs and escape bytes all through it
        strewn(program, 499, std::string(1, '\0')),
        strewn(program, 331, std::string("\xFF\xFF\0\0\0", 5)),
    };
    for (const std::string &m : made)
        files.push_back(temp_file(m));

    // (-w reads the second time ahead, the first without a survey)
    const std::vector<std::vector<std::string>> modes = {{}, {"-r"}, {"-i", "--target=m80"}, {"-w"}};
    std::size_t runs = 0;
    for (const std::string &f : files) {
        for (const auto &mode : modes) {
            std::vector<std::string> args = mode;
            args.push_back(f);
            setenv("KOV_SURVEY_PIECE", "0", 1);
            const result alone = run(kov, args);
            std::string what = f;
            for (const auto &a : mode)
                what += " " + a;
            for (const char *piece : {"61", "4096"}) {
                setenv("KOV_SURVEY_PIECE", piece, 1);
                const result surveyed = run(kov, args);
                const std::string how = what + " (pieces of " + piece + " bytes)";
                expect_eq(how + ": the output", surveyed.out, alone.out);
                expect_eq(how + ": the warnings", surveyed.err, alone.err);
                expect_int(how + ": the status", surveyed.status, alone.status);
                ++runs;
            }
        }
    }
    unsetenv("KOV_SURVEY_PIECE");
    std::cout << runs << " runs\n";
    for (std::size_t k = files.size() - made.size(); k < files.size(); ++k)
        unlink(files[k].c_str());
    return finish();
}
