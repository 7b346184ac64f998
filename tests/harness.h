// A small harness for the filter tests: runs a program with a given input and
// collects what it writes; compares and reports cases in tables.
#pragma once

#include <string>
#include <vector>

struct result {
    std::string out, err;
    int status = -1;  // the exit status, or 128 + signal
};

struct run_options {
    std::vector<std::string> args;  // after the program name
    std::string stdin_data;
    std::size_t chunk = 0;          // write stdin this many bytes per write() (0: all at once)
    const char *stdout_path = nullptr;  // send stdout there instead of a pipe
    const char *stderr_path = nullptr;  // and stderr
};

result run(const std::string &program, const run_options &opt);
inline result run(const std::string &program, const std::vector<std::string> &args)
{
    run_options opt;
    opt.args = args;
    return run(program, opt);
}

// Writes text to a new temporary file and returns its path.
std::string temp_file(const std::string &text);

// The files of the shared corpus's folders `corpus` (../shared/corpus/DIR
// beside the project at source_dir: a folder with none is told and left
// out), then those of the project's folders `tests` (tests/DIR): each file
// whose name has a dot.
std::vector<std::string> source_files(const std::string &source_dir, const std::vector<std::string> &corpus,
                                      const std::vector<std::string> &tests);

// Shows a byte string with its tabs, line ends and other bytes visible.
std::string shown(const std::string &s);

// Records a failed check; the test's exit status reports it.
void expect_eq(const std::string &what, const std::string &got, const std::string &want);
void expect_int(const std::string &what, int got, int want);
int finish();  // prints the tally, returns the exit status for main

// A table row: the input and the output it must give.
struct golden {
    const char *name;
    std::string in, out;
};

// Runs program on each row's input (as a file) and checks output and status 0.
void check_table(const std::string &program, const std::vector<golden> &rows,
                 const std::vector<std::string> &extra_args = {});
