/*
 * Runs a program under test as a child process, feeds its standard input, gathers its output,
 * errors and exit status, and counts the comparisons that fail. run is the base: check_table
 * writes each row to a temporary file, runs the program on it and hands the result to expect_eq
 * and expect_int. These two share the counters that finish reads, so a test calls finish last and
 * returns its value from main. A failed check lets the test go on, while a failed pipe or
 * temporary file ends the whole process with status 2.
 */
#include "harness.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
int checks, failures;

void read_some(int &fd, std::string &into)
{
    char chunk[1 << 16];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        into.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
    }
}
} // namespace

result run(const std::string &program, const run_options &opt)
{
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) {
        perror("pipe");
        std::exit(2);
    }
    // A child may end before it has read all its input. With SIGPIPE ignored, the write to it
    // fails with an error, and the loop below then closes that pipe instead of the harness being
    // killed.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        if (opt.stdout_path) {
            int fd = open(opt.stdout_path, O_WRONLY);
            dup2(fd, 1);
        } else {
            dup2(out[1], 1);
        }
        if (opt.stderr_path) {
            int fd = open(opt.stderr_path, O_WRONLY);
            dup2(fd, 2);
        } else {
            dup2(err[1], 2);
        }
        // The copies on 0, 1 and 2 stay open. Were in[1] left open here, the child would hold a
        // writer to its own input and never see its end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        // An ignored signal stays ignored across execv, so the default is put back for the program
        // under test.
        signal(SIGPIPE, SIG_DFL);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const auto &a : opt.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit leaves the stdio buffers copied by fork unwritten, so lines the parent has still
        // to print don't come out twice.
        _exit(127);
    }
    // The parent's copies of the child's ends must go: while it held out[1] or err[1] itself, the
    // reads below would never meet the end of output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    int to = in[1], from = out[0], ferr = err[0];
    size_t sent = 0;
    if (opt.stdin_data.empty()) {
        close(to);
        to = -1;
    }
    result r;
    while (to >= 0 || from >= 0 || ferr >= 0) {
        // poll passes over a negative descriptor, so a finished stream stays in its place as -1.
        pollfd p[3] = {{to, POLLOUT, 0}, {from, POLLIN, 0}, {ferr, POLLIN, 0}};
        if (poll(p, 3, -1) < 0 && errno != EINTR)
            break;
        if (to >= 0 && p[0].revents) {
            size_t want = opt.stdin_data.size() - sent;
            if (opt.chunk && want > opt.chunk)
                want = opt.chunk;
            ssize_t n = write(to, opt.stdin_data.data() + sent, want);
            if (n > 0)
                sent += static_cast<size_t>(n);
            if (n < 0 || sent == opt.stdin_data.size()) {
                close(to);
                to = -1;
            }
        }
        if (from >= 0 && p[1].revents)
            read_some(from, r.out);
        if (ferr >= 0 && p[2].revents)
            read_some(ferr, r.err);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by SIGABRT, signal 6, gives 134.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

std::string temp_file(const std::string &text)
{
    char name[] = "/tmp/kovtestXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        perror("temp file");
        std::exit(2);
    }
    close(fd);
    return name;
}

std::string shown(const std::string &s)
{
    std::string r;
    // Unsigned, so that a byte such as E9H stays 233 and prints as <E9>.
    for (unsigned char c : s) {
        if (c == '\t')
            r += "<tab>";
        else if (c == '\n')
            r += "<nl>\n";
        else if (c == '\r')
            r += "<cr>";
        else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            r += hex;
        } else
            r += static_cast<char>(c);
    }
    return r;
}

void expect_eq(const std::string &what, const std::string &got, const std::string &want)
{
    ++checks;
    if (got == want)
        return;
    ++failures;
    // 2500 bytes against 2400 make 4900, so just the sizes are printed.
    if (got.size() + want.size() > 4000)
        std::printf("FAIL %s: %zu bytes, expected %zu bytes\n", what.c_str(), got.size(),
                    want.size());
    else
        std::printf("FAIL %s\n  got:  %s\n  want: %s\n", what.c_str(), shown(got).c_str(),
                    shown(want).c_str());
}

void expect_int(const std::string &what, int got, int want)
{
    ++checks;
    if (got == want)
        return;
    ++failures;
    std::printf("FAIL %s: got %d, want %d\n", what.c_str(), got, want);
}

int finish()
{
    std::printf("%d checks, %d failed\n", checks, failures);
    // The count itself would not do as a status: 256 failures would be cut to eight bits and read
    // as 0.
    return failures ? 1 : 0;
}

void check_table(const std::string &program, const std::vector<golden> &rows,
                 const std::vector<std::string> &extra_args)
{
    std::string options;
    for (const auto &a : extra_args)
        options += " " + a;
    // The arguments --from=tdl and -i become " [--from=tdl -i]" after the row's name.
    if (!options.empty())
        options = " [" + options.substr(1) + "]";
    for (const auto &row : rows) {
        std::string path = temp_file(row.in);
        run_options opt;
        opt.args = extra_args;
        opt.args.push_back(path);
        result r = run(program, opt);
        unlink(path.c_str());
        std::string name = row.name + options;
        expect_eq(name, r.out, row.out);
        expect_int(name + " (status)", r.status, 0);
        expect_eq(name + " (stderr)", r.err, "");
    }
}

namespace {

std::vector<std::string> files_in(const std::string &dir)
{
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name[0] != '.' && name.find('.') != std::string::npos)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    return files;
}

} // namespace

std::vector<std::string> source_files(const std::string &source_dir, const std::vector<std::string> &corpus,
                                      const std::vector<std::string> &tests)
{
    std::vector<std::string> files;
    for (const std::string &dir : corpus) {
        auto more = files_in(source_dir + "/../shared/corpus/" + dir);
        if (more.empty())
            std::cout << "no sources in ../shared/corpus/" << dir << ": left out\n";
        files.insert(files.end(), more.begin(), more.end());
    }
    for (const std::string &dir : tests) {
        auto more = files_in(source_dir + "/tests/" + dir);
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}
