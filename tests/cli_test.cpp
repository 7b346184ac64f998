// The command line and the failure paths of both programs.
#include "harness.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kov_banner =
    "**********************************\n"
    "*                                *\n"
    "*              KOV               *\n"
    "*      Sourcecode-Translator     *\n"
    "*   (versteht 8080 und Z80.LIB)  *\n"
    "*                                *\n"
    "*       V1.0 vom 11.07.2009      *\n"
    "*                                *\n"
    "*  Aufruf: \"KOV infile>outfile\"  *\n"
    "*                                *\n"
    "**********************************\n";

const std::string lower_banner =
    "************************************\n"
    "*                                  *\n"
    "*             L O W E R            *\n"
    "*          setzt Gross- in         *\n"
    "*        Kleinbuchstaben um        *\n"
    "*                                  *\n"
    "*  Aufruf: \"LOWER infile>outfile\"  *\n"
    "*                                  *\n"
    "************************************\n";

struct program {
    std::string name, path, banner, nomem;
};

// A program's message about a file: "PROGRAM: NAME: REASON".
std::string told(const std::string &program, const std::string &name, int e)
{
    return program + ": " + name + ": " + std::strerror(e) + "\n";
}

void expect_run(const std::string &what, const result &r, const std::string &out,
                const std::string &err, int status)
{
    expect_eq(what + ": stdout", r.out, out);
    expect_eq(what + ": stderr", r.err, err);
    expect_int(what + ": status", r.status, status);
}

void command_line(const program &p, const std::string &preload)
{
    const std::string n = p.name + " ";
    const std::string usage = "\n\n" + p.banner;
    const std::string sample = "\tnop\t; Nop\n";  // the same after both programs
    const std::string file = temp_file(sample);
    const std::string empty = temp_file("");
    char dir[] = "/tmp/kovdirXXXXXX";
    if (!mkdtemp(dir))
        return;

    expect_run(n + "no argument", run(p.path, std::vector<std::string>{}), usage, p.name + ": no input file named\n",
               EINVAL);
    expect_run(n + "missing file", run(p.path, {"/nonexistent/x.asm"}), usage,
               told(p.name, "/nonexistent/x.asm", ENOENT), ENOENT);
    expect_run(n + "empty file", run(p.path, {empty}), "", "", 0);
    expect_run(n + "directory", run(p.path, {dir}), "", told(p.name, dir, EISDIR), 1);

    run_options from_stdin;
    from_stdin.args = {"-"};
    from_stdin.stdin_data = sample;
    expect_run(n + "- reads stdin", run(p.path, from_stdin), sample, "", 0);

    result help = run(p.path, {"--help"});
    expect_eq(n + "--help starts with the usage", help.out.substr(0, 8 + p.name.size()), "Usage: " + p.name + " ");
    bool narrow = true;
    for (std::size_t at = 0, nl; (nl = help.out.find('\n', at)) != std::string::npos; at = nl + 1)
        narrow &= nl - at <= 80;
    expect_int(n + "--help in 80 columns", narrow, 1);
    expect_int(n + "--help names the guide", help.out.find("guide.md") != std::string::npos, 1);
    expect_int(n + "--help lists options", help.out.find("--version") != std::string::npos, 1);
    expect_int(n + "--help names the manual page",
               help.out.find("man " + p.name + "\n") != std::string::npos, 1);
    expect_int(n + "--help status", help.status, 0);
    expect_eq(n + "-h same as --help", run(p.path, {"-h"}).out, help.out);
    expect_run(n + "--version", run(p.path, {"--version"}), p.name + " 1.0\n", "", 0);

    run_options full;
    full.args = {file};
    full.stdout_path = "/dev/full";
    expect_run(n + "write error", run(p.path, full), "", told(p.name, "standard output", ENOSPC), 1);
    full.args = {"/nonexistent/x.asm"};
    expect_run(n + "open failure wins over write error", run(p.path, full), "", told(p.name, "/nonexistent/x.asm", ENOENT),
               ENOENT);

    if (!preload.empty()) {
        // the shim fails the allocation of the input buffer
        expect_run(n + "no memory for the buffer",
                   run("/usr/bin/env", {"LD_PRELOAD=" + preload, p.path, file}), "",
                   p.nomem + "\n", 1);
    }
    unlink(file.c_str());
    unlink(empty.c_str());
    rmdir(dir);
}

// kov -i: the option comes first and changes nothing else of the command line.
void any_case_option(const program &kov, const program &lower, const std::string &preload)
{
    const std::string usage = "\n\n" + kov.banner;
    const std::string file = temp_file("\tmov\ta,b\n");
    expect_run("kov -i", run(kov.path, {"-i", file}), "\tld\ta,b\n", "", 0);
    expect_run("kov -i after the file", run(kov.path, {file, "-i"}), "\tld\ta,b\n", "", 0);
    expect_run("kov -i for two files", run(kov.path, {file, "-i", file}), "\tld\ta,b\n\tld\ta,b\n", "", 0);
    expect_run("kov -i without a file", run(kov.path, {"-i"}), usage, "kov: no input file named\n", EINVAL);
    expect_run("kov -i, missing file", run(kov.path, {"-i", "/nonexistent/x.asm"}), usage,
               told("kov", "/nonexistent/x.asm", ENOENT), ENOENT);
    run_options from_stdin;
    from_stdin.args = {"--ignore-case", "-"};
    from_stdin.stdin_data = "\tldir\n";
    expect_run("kov --ignore-case -", run(kov.path, from_stdin), "\tldir\n", "", 0);
    // the options with a value: a value that is none of theirs is refused
    for (const char *option : {"--case=source|upper|lower", "--layout=keep|tab|space", "--comment-column=N"})
        expect_int(std::string("kov --help names ") + option,
                   run(kov.path, {"--help"}).out.find(option) != std::string::npos, 1);
    for (const auto &[args, text] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--case=title", file}, "kov: invalid value 'title' for --case (source|upper|lower)\n"},
             {{"--layout", "tabs", file}, "kov: invalid value 'tabs' for --layout (keep|tab|space)\n"},
             {{"--comment-column=0", file}, "kov: invalid value '0' for --comment-column (N)\n"},
             {{"--comment-column=4x", file}, "kov: invalid value '4x' for --comment-column (N)\n"}})
        expect_run("kov " + args[0], run(kov.path, args), "", text + "Try 'kov --help' for more information.\n",
                   EINVAL);
    expect_run("kov --case=upper --layout=space -i", run(kov.path, {"--case=upper", "--layout=space", "-i", file}),
               " LD a,b\n", "", 0);
    for (const char *option : {"-i, --ignore-case", "-w, --warnings", "-r, --rename-reserved"})
        expect_int(std::string("kov --help names ") + option,
                   run(kov.path, {"--help"}).out.find(option) != std::string::npos, 1);
    expect_int("lower --help has no -i",
               run(lower.path, {"--help"}).out.find("--ignore-case") == std::string::npos, 1);
    expect_run("lower has no -i", run(lower.path, {"-i", file}), "",
               lower.path + ": invalid option -- 'i'\nTry 'lower --help' for more information.\n",
               EINVAL);
    if (!preload.empty()) {
        expect_run("kov -i, no memory for the buffer",
                   run("/usr/bin/env", {"LD_PRELOAD=" + preload, kov.path, "-i", file}), "",
                   kov.nomem + "\n", 1);
        // memory the stage cannot have (the first pass's buffer of 64 KB,
        // and every other allocation of that size) ends the run as the
        // scanner's does, and is no crash
        expect_run("kov, no memory for the first pass",
                   run("/usr/bin/env", {"LD_PRELOAD=" + preload, "FAILALLOC_SIZE=65536", kov.path, file}), "",
                   kov.nomem + "\n", 1);
    }
    unlink(file.c_str());
}

// The command line of both programs: options anywhere, several files.
void arguments(const program &p)
{
    const std::string usage = "\n\n" + p.banner;
    const std::string a = "\tnop\t; A\n", b = "\tnop\t; B";  // the same after both programs
    const std::string fa = temp_file(a), fb = temp_file(b);
    // a file whose name begins with a dash, in the folder the test runs in
    const std::string dash = "-kov-test-" + std::to_string(getpid());
    {
        FILE *f = std::fopen(dash.c_str(), "w");
        std::fputs(a.c_str(), f);
        std::fclose(f);
    }
    const std::string help = run(p.path, {"--help"}).out;
    const std::string hint = "Try '" + p.name + " --help' for more information.\n";
    const std::string missing = told(p.name, "/nonexistent/y.asm", ENOENT);
    struct row {
        const char *what;
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const std::vector<row> rows = {
        {"two files, one after the other", {fa, fb, fa}, a + b + a, "", 0},
        {"help after a file", {fa, "--help"}, help, "", 0},
        {"bundled short options", {"-hh"}, help, "", 0},
        {"version after a file", {fa, "--version"}, p.name + " 1.0\n", "", 0},
        {"-- ends the options", {"--", dash}, a, "", 0},
        {"a missing second file", {fa, "/nonexistent/y.asm", fb}, a + b, missing, ENOENT},
        {"a missing first file, no banner", {"/nonexistent/y.asm", fb}, b, missing, ENOENT},
        {"one missing file keeps the banner", {"/nonexistent/y.asm"}, usage, missing, ENOENT},
        {"unknown option", {fa, "-x"}, "", p.path + ": invalid option -- 'x'\n" + hint, EINVAL},
        {"unknown long option", {"--bogus", fa}, "", p.path + ": unrecognized option '--bogus'\n" + hint,
         EINVAL},
        {"a dash file without --", {dash}, "",
         p.path + ": invalid option -- '" + dash.substr(1, 1) + "'\n" + hint, EINVAL},
    };
    for (const row &r : rows)
        expect_run(p.name + " " + r.what, run(p.path, r.args), r.out, r.err, r.status);

    run_options twice;
    twice.args = {"-", fb, "-"};
    twice.stdin_data = a;
    expect_run(p.name + " - twice", run(p.path, twice), a + b, "", 0);
    unlink(dash.c_str());
    unlink(fa.c_str());
    unlink(fb.c_str());
}

std::string file_text(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The files in a folder, by name, the dot files too.
std::string listing(const std::string &dir)
{
    return run("/bin/sh", {"-c", "ls -A '" + dir + "' | tr '\\n' ' '"}).out;
}

// Several inputs, -o and -d: a failure stays with its input, no result is
// half written, and a lost diagnostic fails the run.
void batch(const program &p)
{
    const std::string n = p.name + " ";
    char dir[] = "/tmp/kovbatchXXXXXX";
    if (!mkdtemp(dir))
        return;
    const std::string d = dir;
    const std::string a = "\tnop\t; A\n", b = "\tnop\t; B\n";  // the same after both programs
    auto put = [](const std::string &path, const std::string &text) {
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    put(d + "/a.asm", a);
    put(d + "/b.asm", b);
    put(d + "/c.asm", a + b);
    const std::string fa = d + "/a.asm", fb = d + "/b.asm", fc = d + "/c.asm", out = d + "/out/r.z80";
    mkdir((d + "/out").c_str(), 0777);
    mkdir((d + "/sub").c_str(), 0777);

    expect_run(n + "a folder between two files", run(p.path, {fa, d + "/sub", fb}), a + b,
               told(p.name, d + "/sub", EISDIR), EISDIR);
    expect_int(n + "--help names -o and -d",
               run(p.path, {"--help"}).out.find("-o, --output=FILE") != std::string::npos &&
                   run(p.path, {"--help"}).out.find("-d, --output-dir=DIR") != std::string::npos,
               1);

    // -o: the results one after the other, in place only after a whole run
    expect_run(n + "-o", run(p.path, {"-o", out, fa, fb}), "", "", 0);
    expect_eq(n + "-o: the file", file_text(out), a + b);
    expect_run(n + "--output= and a missing input", run(p.path, {"--output=" + out, fc, d + "/none.asm", fa}), "",
               told(p.name, d + "/none.asm", ENOENT) + p.name + ": " + out +
                   " not written: 1 of 3 inputs failed\n",
               2);
    expect_eq(n + "-o: a failed run leaves the file as it was", file_text(out), a + b);
    expect_run(n + "-o and an unreadable input", run(p.path, {"-o", out, d + "/sub"}), "",
               told(p.name, d + "/sub", EISDIR) + p.name + ": " + out +
                   " not written: 1 of 1 input failed\n",
               2);
    expect_eq(n + "-o: still as it was", file_text(out), a + b);
    expect_eq(n + "-o: no temporary file left", listing(d + "/out"), "r.z80 ");
    expect_run(n + "-o into a missing folder", run(p.path, {"-o", d + "/none/r.z80", fa}), "",
               told(p.name, d + "/none/r.z80", ENOENT), 1);
    // what -o writes on: a device and a FIFO through, a symlink's target,
    // never one of the inputs (by any path)
    expect_run(n + "-o /dev/null", run(p.path, {"-o", "/dev/null", fa}), "", "", 0);
    struct stat null_st;
    expect_int(n + "-o /dev/null: still a device", stat("/dev/null", &null_st) == 0 && S_ISCHR(null_st.st_mode), 1);
    expect_run(n + "-o /dev/full", run(p.path, {"-o", "/dev/full", fa}), "", told(p.name, "/dev/full", ENOSPC), 1);
    expect_int(n + "-o /dev/full: still a device", stat("/dev/full", &null_st) == 0 && S_ISCHR(null_st.st_mode), 1);
    const std::string fifo = d + "/fifo";
    if (mkfifo(fifo.c_str(), 0666) == 0) {
        pid_t child = fork();  // a reader on the FIFO while kov writes it
        if (child == 0) {
            FILE *f = std::fopen(fifo.c_str(), "rb");
            FILE *o = std::fopen((d + "/fifo.out").c_str(), "wb");
            for (int c; f && o && (c = std::fgetc(f)) != EOF;)
                std::fputc(c, o);
            if (o)
                std::fclose(o);
            _exit(0);
        }
        expect_run(n + "-o onto a FIFO", run(p.path, {"-o", fifo, fa}), "", "", 0);
        waitpid(child, nullptr, 0);
        struct stat fifo_st;
        expect_int(n + "-o onto a FIFO: still a FIFO", stat(fifo.c_str(), &fifo_st) == 0 && S_ISFIFO(fifo_st.st_mode), 1);
        expect_eq(n + "-o onto a FIFO: what came through", file_text(d + "/fifo.out"), a);
    }
    const std::string link = d + "/out/link.z80";
    if (symlink("r.z80", link.c_str()) == 0) {
        expect_run(n + "-o onto a symlink", run(p.path, {"-o", link, fb}), "", "", 0);
        struct stat link_st;
        expect_int(n + "-o onto a symlink: the link kept", lstat(link.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode), 1);
        expect_eq(n + "-o onto a symlink: its target written", file_text(out), b);
    }
    const std::string hard = d + "/hard.asm";
    if (::link(fa.c_str(), hard.c_str()) == 0)
        expect_run(n + "-o onto an input by another name", run(p.path, {"-o", hard, fb, fa}), "",
                   p.name + ": " + hard + ": not written, it is the input " + fa + "\n", EINVAL);
    expect_run(n + "-o onto its own input", run(p.path, {"-o", fa, fa}), "",
               p.name + ": " + fa + ": not written, it is the input " + fa + "\n", EINVAL);
    expect_eq(n + "-o onto its own input: the input as it was", file_text(fa), a);

    // -d: each input under its own name, the folder made; an input that
    // would be replaced is refused, and the run goes on
    expect_run(n + "-d with three files", run(p.path, {"-d", d + "/z80", fa, fb, fc}), "", "", 0);
    expect_eq(n + "-d: the files", file_text(d + "/z80/a.asm") + file_text(d + "/z80/b.asm") +
                                        file_text(d + "/z80/c.asm"), a + b + a + b);
    expect_run(n + "-d onto the inputs' own folder", run(p.path, {"--output-dir=" + d, fa, d + "/z80/b.asm"}), "",
               p.name + ": " + fa + ": not written, its result would replace it (" + d + "/a.asm)\n", EINVAL);
    expect_eq(n + "-d: the input as it was", file_text(fa), a);
    expect_eq(n + "-d: the other input written", file_text(d + "/b.asm"), b);
    expect_run(n + "-d with standard input", run(p.path, {"-d", d + "/z80", "-"}), "",
               p.name + ": -d writes each input under its own name, and standard input has none; "
                        "use -o FILE or > FILE for it\n",
               EINVAL);
    expect_run(n + "-o with -d", run(p.path, {"-o", out, "-d", d, fa}), "",
               p.name + ": -o and -d do not go together\n", EINVAL);
    // -d makes the folder's missing parents; two inputs of one name are
    // refused before any is written
    expect_run(n + "-d into missing parents", run(p.path, {"-d", d + "/m/n/o", fa}), "", "", 0);
    expect_eq(n + "-d into missing parents: the file", file_text(d + "/m/n/o/a.asm"), a);
    mkdir((d + "/other").c_str(), 0777);
    const std::string same = d + "/other/a.asm";
    std::FILE *sf = std::fopen(same.c_str(), "wb");
    std::fputs(b.c_str(), sf);
    std::fclose(sf);
    expect_run(n + "-d with two inputs of one name", run(p.path, {"-d", d + "/two", fa, same}), "",
               p.name + ": " + d + "/two/a.asm: not written, " + fa + " and " + same + " would both be written there\n",
               EINVAL);
    expect_int(n + "-d with two inputs of one name: nothing written", access((d + "/two/a.asm").c_str(), F_OK) != 0, 1);
    run("/bin/rm", {"-rf", d});
}

// Inputs that are not what they seem, told under -w, the output as without
// it: bytes after the Ctrl-Z, a binary file, lines that end in CR alone.
void not_what_they_seem(const program &p)
{
    const std::string n = p.name + " -w ";
    struct row {
        const char *name;
        std::string text, told;
    };
    const std::vector<row> rows = {
        {"bytes after a Ctrl-Z", "\tnop\n\tnop\n\x1a\x1aJUNK\x1a!\n",
         ":3: warning: reading stops at the Ctrl-Z at line 3; 6 bytes after it are not read\n"},
        {"Ctrl-Z padding alone", "\tnop\n\x1a\x1a\x1a", ""},
        {"a binary file", std::string("\x80\x81\x00\n", 4) + std::string("\x80\x81\x00\n", 4) +
                              std::string("\x80\x81\x00\n", 4) + std::string("\x80\x81\x00\n", 4) +
                              std::string("\x80\x81\x00\n", 4) + std::string("\x80\x81\x00\n", 4) +
                              std::string("\x80\x81\x00\n", 4) + std::string("\x80\x81\x00\n", 4),
         ":1: warning: this looks like a binary file\n"},
        {"high bytes in comments and quotes", "; \xe9t\xe9\n\tdb\t'\xe9'\n", ""},
        {"lines that end in CR alone", "; a\r; b\r",
         ":1: warning: lines end in CR alone; " + p.name + " reads LF or CRLF line ends\n"},
        {"a stray CR in a line", "; a\rb\n; c\n", ""},
    };
    for (const row &r : rows) {
        const std::string file = temp_file(r.text);
        result plain = run(p.path, {file}), told = run(p.path, {"-w", file});
        expect_eq(n + r.name, told.err, r.told.empty() ? "" : file + r.told);
        expect_eq(n + r.name + ": the output", told.out, plain.out);
        unlink(file.c_str());
    }
}

// A warning that cannot be written fails the run.
void lost_warnings(const program &kov)
{
    const std::string file = temp_file("\tINX\tQ\n");
    run_options full;
    full.args = {"-w", file};
    full.stderr_path = "/dev/full";
    result r = run(kov.path, full);
    expect_eq("kov -w 2>/dev/full: stdout", r.out, "\tINX\tQ\n");
    expect_int("kov -w 2>/dev/full: status", r.status, 1);
    full.args = {file};
    expect_int("kov 2>/dev/full with nothing told: status", run(kov.path, full).status, 0);
    unlink(file.c_str());
}

// Input that arrives in pieces, and single matches far longer than the
// input buffer, give the same output as one read.
void long_and_slow(const program &p)
{
    const std::string n = p.name + " ";
    std::string block = "START:\tNOP\t; Comment with MOV A,M\r\n\tDB\t'X;!',0\n"
                        ".Z80\n\tMOV\tA,M!INX\tH\n* star\n\tLDX\tA,5\r\n\tRET\n"
                        "\tPUSH\tH!PUSH\tD ! POP\tB!\r\n\tNOP!NOP\n";
    std::string one = temp_file(block);
    std::string block_out = run(p.path, {one}).out;
    unlink(one.c_str());
    std::string text, text_out;
    while (text.size() < (100 << 10)) {
        text += block;
        text_out += block_out;
    }
    text += "END";
    std::string once = temp_file(text);
    std::string whole = run(p.path, {once}).out;
    // every block reads the same wherever the buffer's refills fall
    expect_eq(n + "blocks", whole.substr(0, text_out.size()), text_out);
    run_options full;
    full.args = {once};
    full.stdout_path = "/dev/full";
    expect_run(n + "write error in the middle", run(p.path, full), "", told(p.name, "standard output", ENOSPC), 1);
    unlink(once.c_str());
    for (std::size_t chunk : {1, 7, 4096}) {
        run_options piped;
        piped.args = {"-"};
        piped.stdin_data = text;
        piped.chunk = chunk;
        expect_eq(n + "pipe written " + std::to_string(chunk) + " bytes at a time", run(p.path, piped).out,
                  whole);
    }

    // NUL and 0xFF bytes pass as they are, in any number, wherever a
    // refill falls
    std::string odd = std::string(3 << 20, '\0') + "; \xff\xff\x01\0\x02 x\n\tnop\t; \0\xff\n\xff";
    std::string odd_path = temp_file(odd);
    expect_eq(n + "3 MB of NULs and 0xFF bytes", run(p.path, {odd_path}).out, odd);
    unlink(odd_path.c_str());
    run_options odd_piped;
    odd_piped.args = {"-"};
    odd_piped.stdin_data = odd.substr((3 << 20) - 5000);
    odd_piped.chunk = 1;
    expect_eq(n + "NULs and 0xFF bytes a byte at a time", run(p.path, odd_piped).out, odd_piped.stdin_data);
    // (lower copies the * lines that begin the input itself; kov writes ;)
    const std::string star = "* \xff\x85\x85\xc1 " + std::string(3, '\0') + "\n*\xff\xc0\n\tnop\t; " +
                             std::string(1, '\0') + "\n";
    std::string star_path = temp_file(star);
    std::string star_out = star;
    if (p.name == "kov")
        star_out[0] = star_out[star.find('\n') + 1] = ';';
    expect_eq(n + "0xFF and NULs in the * lines that begin the input", run(p.path, {star_path}).out, star_out);
    unlink(star_path.c_str());

    std::string comment = ";" + std::string(100 << 20, 'X') + "\n";
    std::string path = temp_file(comment);
    expect_eq(n + "100 MB comment", run(p.path, {path}).out, comment);
    unlink(path.c_str());

    // written in one piece larger than the output buffer, whose last byte
    // is the line end the input lacked
    comment.pop_back();
    path = temp_file(comment);
    expect_eq(n + "100 MB comment without a line end", run(p.path, {path}).out, comment);
    unlink(path.c_str());
}

// kov's run on a source given through a pipe, written 1000 bytes at a time,
// against its run on the same source given by name: the output, the
// warnings (the name apart) and the status; the run through the pipe.
result expect_piped_as_named(const program &kov, const std::string &what, std::vector<std::string> args,
                           const std::string &text)
{
    std::string path = temp_file(text);
    args.push_back(path);
    result by_name = run(kov.path, args);
    run_options piped;
    piped.args = args;
    piped.args.back() = "-";
    piped.stdin_data = text;
    piped.chunk = 1000;
    result through = run(kov.path, piped);
    expect_eq(what + ": the output", through.out, by_name.out);
    std::string renamed = by_name.err;
    for (std::size_t at; (at = renamed.find(path + ":")) != std::string::npos;)
        renamed.replace(at, path.size(), "-");
    expect_eq(what + ": the warnings", through.err, renamed);
    expect_int(what + ": the status", through.status, by_name.status);
    unlink(path.c_str());
    return through;
}

// What a pipe gives kov is kept for its second reading in memory up to a
// limit, and beyond it in a temporary file (the limit set low here by
// KOV_KEPT_IN_MEMORY): the output is the file's, and a temporary file that
// cannot be made is an error that names the input, the output of an input
// before it written.
void kept_beyond_memory(const program &kov)
{
    std::string text;
    for (int k = 0; text.size() < (300 << 10); ++k)
        text += "L" + std::to_string(k) + ":\tMVI\tA,1!LXI\tH,L" + std::to_string(k) + "\t; a line\n\tLDIR\n\tINX\tQ\n";
    setenv("KOV_KEPT_IN_MEMORY", "4096", 1);
    expect_int("a pipe beyond the memory kept: status 0",
               expect_piped_as_named(kov, "a pipe beyond the memory kept", {"-iw"}, text).status, 0);
    // TDL's input, which kov reads six times
    std::string tdl;
    for (int k = 0; tdl.size() < (300 << 10); ++k)
        tdl += "N$" + std::to_string(k) + "\t==\t" + std::to_string(k) + "\n..L" + std::to_string(k % 9) +
               ":\tMOV\tA,N$" + std::to_string(k) + "(X)\t; a line\n\t.BYTE\t1,2\n\tJMPR\t..L" +
               std::to_string(k % 9) + "\n\t.RELOC\n";
    expect_piped_as_named(kov, "TDL through a pipe beyond the memory kept", {"--from=tdl", "-w"}, tdl);
    run_options piped;
    piped.chunk = 1000;
    piped.stdin_data = text;
    setenv("TMPDIR", "/nonexistent-kov-test", 1);
    std::string first = temp_file("\tMOV\tA,B\n");
    piped.args = {first, "-"};
    result failed = run(kov.path, piped);
    expect_eq("no temporary file: the earlier input's output kept", failed.out, "\tLD\tA,B\n");
    expect_eq("no temporary file: the message", failed.err,
              "kov: -: no temporary file for its second reading in /nonexistent-kov-test: " +
                  std::string(std::strerror(ENOENT)) + "\n");
    expect_int("no temporary file: the status", failed.status, 1);
    unsetenv("TMPDIR");
    unsetenv("KOV_KEPT_IN_MEMORY");
    unlink(first.c_str());
}

// A line of more statements than the stage takes at once: it reads as the
// same statements one to a line, and the one INX Q, far into the line, is
// told (the warnings of one line are told once of each kind).
void long_statement_lines(const program &kov)
{
    std::string line = "\t", lines;
    for (int k = 0; k < 3000; ++k) {
        const std::string n = std::to_string(k);
        const std::string st = k % 4 == 0   ? "MVI\tA," + n
                               : k % 4 == 1 ? (k == 2901 ? "INX\tQ" : "INX\tH")
                               : k % 4 == 2 ? "L" + n + ":\tLDX\tA," + std::to_string(k % 100)
                                            : "MOV\tM,A,B" + n;
        line += st + (k % 7 ? " ! " : " !  ! ");
        lines += (k % 4 == 2 ? "" : "\t") + st + "\n";
    }
    line += " ! ; the end ! x\n";
    lines.insert(lines.size() - 1, "    ; the end ! x");  // the blanks around the dropped !
    std::string one = temp_file(line), many = temp_file(lines);
    result r = run(kov.path, {"-w", one}), each = run(kov.path, {"-w", many});
    expect_eq("a long ! line: the output", r.out, each.out);
    expect_eq("a long ! line: the warnings", r.err,
              one + ":1: warning: INX left untranslated: kov takes no statement of this form\n" + one +
                  ":1: warning: MOV\tM,A,B3 is no 8080 statement (MOV takes 2 operands): left as written\n");
    unlink(one.c_str());
    unlink(many.c_str());
}

// Expressions nested far deeper than any program's (a line of 100,000
// ORs, parentheses or NOTs), whose readings once took more stack than
// there is: each is left as written and told under -w, in MAC's dialect
// and in TDL's; one just inside the limit is still read.
void deep_expressions(const program &kov)
{
    auto times = [](const std::string &s, int n) {
        std::string r;
        for (int k = 0; k < n; ++k)
            r += s;
        return r;
    };
    const int deep = 100000;
    const std::string ors = "1" + times(" OR 1", deep), parens = times("(", deep) + "1" + times(")", deep);
    const std::string mac = "\tDB\t" + ors + ",2\n\tIF\tNOT " + parens + "\n\tENDIF\n";
    std::string path = temp_file(mac);
    result r = run(kov.path, {"-w", path});
    const std::string told = ": warning: an expression nested more than 500 deep is left as written, unchecked: "
                             "see how pasmo reads it\n";
    expect_eq("deep MAC expressions: the output", r.out,
              "\tDEFB\t" + ors + ",2\n\tIF\t(NOT " + parens + ") AND 1\n\tENDIF\n");
    expect_eq("deep MAC expressions: the warnings", r.err, path + ":1" + told + path + ":2" + told);
    expect_int("deep MAC expressions: the status", r.status, 0);
    unlink(path.c_str());

    const std::string tdl = "X\t==\t" + times("(", deep) + "1!2" + times(")", deep) + "\n\t.BYTE\t" +
                            times("#", 2 * deep) + "1\n\t.BYTE\t1" + times("&1", deep) + "\n";
    path = temp_file(tdl);
    r = run(kov.path, {"-w", "--from=tdl", path});
    std::size_t left = 0;
    for (std::size_t at = 0; (at = r.err.find("kov cannot read as TDL does: left as written\n", at)) != std::string::npos; ++at)
        ++left;
    expect_int("deep TDL expressions: each told", static_cast<int>(left), 3);
    expect_int("deep TDL expressions: the status", r.status, 0);
    unlink(path.c_str());

    // 499 ORs make a tree 500 deep: read, and written for pasmo as MAC
    // reads it
    path = temp_file("\tDB\t1" + times(" OR 1", 499) + " SHL 1\n");
    r = run(kov.path, {"-w", "--target=zmac", path});
    expect_eq("an expression 500 deep: read", r.err, "");
    expect_eq("an expression 500 deep: written", r.out, "\tDEFB\t1" + times(" OR 1", 498) + " OR (1 SHL 1)\n");
    unlink(path.c_str());
}

// TDL: a macro whose expansion closes the block that the ] after its call
// was to close (the fuzzer's find, made small).  That ] closes nothing; it
// read past the blocks open, which the sanitizers' build tells.
void expansion_closes_a_block(const program &kov)
{
    std::string path = temp_file(".DEFINET\n[[\n]].IF,[T]");
    result r = run(kov.path, {"--from=tdl", path});
    expect_eq("a ] whose block an expansion closed", r.out, ";.DEFINET\n;[[\n\t.IF,[\n\t[\n\t]\n\t]\t;T\t;]]");
    expect_int("a ] whose block an expansion closed: the status", r.status, 0);
    unlink(path.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: cli_test KOV LOWER [PRELOAD]\n");
        return 2;
    }
    std::string preload = argc > 3 ? argv[3] : "";
    program kov{"kov", argv[1], kov_banner, "kov: out of memory"};
    program lower{"lower", argv[2], lower_banner,
                  "lower: out of memory"};
    for (const program *p : {&kov, &lower}) {
        command_line(*p, preload);
        arguments(*p);
        batch(*p);
        long_and_slow(*p);
    }
    any_case_option(kov, lower, preload);
    lost_warnings(kov);
    not_what_they_seem(kov);
    not_what_they_seem(lower);

    kept_beyond_memory(kov);
    long_statement_lines(kov);
    deep_expressions(kov);
    expansion_closes_a_block(kov);

    std::string label = std::string(10 << 20, 'L') + ":\tNOP\n";
    std::string path = temp_file(label);
    expect_eq("kov 10 MB label", run(kov.path, {path}).out, label);
    unlink(path.c_str());
    return finish();
}
