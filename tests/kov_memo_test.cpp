// The translations kov keeps change nothing: every source, under every
// mode, gives the same output, warnings and status with them as without
// them (KOV_NO_MEMO set, which the tests alone use); nor do the quick
// looks that pass lines by the stage change the output (KOV_NO_QUIET).
// The sources: the shared corpus (real programs), the test fixtures, and
// made ones that repeat their lines (comments that differ after the same
// code, CRLF, an alias defined between two uses of its name, macro bodies
// under -w, more codes than are kept at once, a code longer than any kept).
#include "harness.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

std::string made_sources()
{
    const char *codes[] = {"\tMOV\tA,M", "\tINX\tH", "\tLXI\tH,BUF", "\tLDIR", "\tJRNZ\tLOOP", "\tDB\t1,2",
                           "\tCALL\t(X)", "\tLDX\tA,5", "\tMVI\tA,X", "\tNOP\t", "\t\t", "\tMOV\tA,Q", "\tRET"};
    std::string s = "BUF\tEQU\t100H\nLOOP:\tNOP\n";
    for (int round = 0; round < 3; ++round) {
        for (const char *c : codes) {
            s += std::string(c) + "\n";
            s += std::string(c) + "\t\t;A COMMENT " + std::to_string(round) + "\n";
            s += std::string(c) + ";<>'\"!\n";
            s += std::string(c) + "\r\n";
            s += "; a comment line\n\n* a star line\n";
        }
        if (round == 0)
            s += "Q\tEQU\tB\n";  // an alias: MOV A,Q is quiet no longer
        if (round == 1)
            s += "M1\tMACRO\tX\n\tMOV\tA,M\n\tINX\tH\n\tMVI\tA,X\n\tENDM\n\tM1\t5\n";
    }
    // more codes than are kept at once, twice
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 5000; ++k)
            s += "\tMVI\tA," + std::to_string(k) + "\t; " + std::to_string(round) + "\n";
    // a code longer than any kept, twice
    std::string db = "\tDB\t1";
    while (db.size() < 300)
        db += ",1";
    s += db + "\n" + db + "\t; again\n";
    // a long run of kept lines, and a line of statements
    for (int k = 0; k < 4000; ++k)
        s += "\tMOV\tB,C\t;GET IT\n;\tA COMMENT LINE\n\tINX\tH\n";
    s += "\tMOV\tA,B!INX\tH!\tLDIR\n";
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string kov = argv[1], source_dir = argv[2];
    std::vector<std::string> files =
        source_files(source_dir, {"i8080", "z80lib", "dri", "tdl", "z80lib/libs"}, {"roundtrip", "notes"});
    const std::string made = temp_file(made_sources());
    files.push_back(made);

    const std::vector<std::vector<std::string>> modes = {
        {}, {"-w"}, {"-i"}, {"-iw"}, {"--layout=tab"}, {"--comment-column=41", "--layout=space"},
        {"-i", "--case=lower", "--layout=tab", "--comment-column=33"}, {"--case=upper"}, {"-w", "--case=lower"},
        {"-iw", "--target=zmac"}, {"--from=tdl", "-w"}};
    std::size_t runs = 0;
    for (const std::string &f : files) {
        const bool tdl_source = f.find("/tdl/") != std::string::npos;
        for (const auto &mode : modes) {
            const bool tdl_mode = !mode.empty() && mode[0] == "--from=tdl";
            if (tdl_mode != tdl_source && f != made)
                continue;
            std::vector<std::string> args = mode;
            args.push_back(f);
            unsetenv("KOV_NO_MEMO");
            result kept = run(kov, args);
            setenv("KOV_NO_MEMO", "1", 1);
            result scanned = run(kov, args);
            unsetenv("KOV_NO_MEMO");
            setenv("KOV_NO_QUIET", "1", 1);
            result staged = run(kov, args);
            unsetenv("KOV_NO_QUIET");
            std::string what = f;
            for (const auto &a : mode)
                what += " " + a;
            expect_eq(what + ": the output", kept.out, scanned.out);
            expect_eq(what + ": the warnings", kept.err, scanned.err);
            expect_int(what + ": the status", kept.status, scanned.status);
            // (of a line MAC takes for no statement, such as one of blanks
            // and a quote left open, the two ways may tell differently)
            expect_eq(what + ": the output, every line through the stage", kept.out, staged.out);
            expect_int(what + ": the status, every line through the stage", kept.status, staged.status);
            runs += 2;
        }
    }
    std::cout << runs << " runs\n";
    unlink(made.c_str());
    return finish();
}
