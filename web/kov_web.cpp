// The entry point of the WebAssembly build of kov and lower, for the web
// page and any other caller of web/dist/kov.mjs: one source's bytes and
// the options in, the output bytes, the warnings (as the programs write
// them to standard error), the status and, for kov, the source line of
// each output line out.  No file system and no
// standard output: the input is read from memory and the output kept there,
// and every per-input state starts afresh, so that many runs in one
// instance give what separate runs of the programs give.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter.h"
#include "input.h"
#include "warnings.h"

int kov_scan(FILE *in, const char *name);
int kov_scan_any_case(FILE *in, const char *name);
int lower_scan(FILE *in, const char *name);
int lower_lex_destroy();

namespace {

std::string output, told;
std::vector<std::size_t> lines;  // kov's: the source line of each output line

// What a FILE of memory writes, kept in a string when it is closed.
struct memory_file {
    char *text = nullptr;
    std::size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    std::string close()
    {
        std::fclose(stream);
        std::string r(text, size);
        std::free(text);
        return r;
    }
};

} // namespace

// The options, a bit each, in the order of kov's letters (tdl_input:
// --from=tdl); case, layout and target as their places in
// --case=source|upper|lower, --layout=keep|tab|space and
// --target=pasmo|zmac|m80|gas; given: the -D NAME=VALUE answers, a line
// each.
enum { any_case = 1, warnings = 2, rename_reserved = 4, program_lower = 8, tdl_input = 16 };

extern "C" int kov_web_translate(const char *bytes, std::size_t size, int flags, int letters, int layout,
                                 int comment_column, int target, const char *name, const char *given)
{
    output.clear();
    told.clear();
    lines.clear();
    if (size == 0)
        return 0;  // an empty input gives nothing, and nothing to tell
    FILE *in = fmemopen(const_cast<char *>(bytes), size, "r");
    if (!in)
        return 12;
    memory_file out, err;
    output_to(out.stream);
    int status;
    if (flags & program_lower) {
        status = scan_whole(in, name, lower_scan);
        lower_lex_destroy();
    } else {
        options = kov_options();
        options.any_case = flags & any_case;
        options.warnings = flags & warnings;
        options.rename = flags & rename_reserved;
        options.letters = static_cast<letter_case>(letters);
        options.layout = static_cast<line_layout>(layout);
        options.comment_column = static_cast<unsigned>(comment_column);
        options.target = static_cast<target_name>(target);
        options.from = flags & tdl_input ? source_dialect::tdl : source_dialect::intel;
        // a line each, taken as -D takes them
        for (const char *line = given; line && *line;) {
            const char *end = std::strchr(line, '\n');
            std::size_t len = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
            add_given(std::string_view(line, len));
            line += end ? len + 1 : len;
        }
        options.to = err.stream;
        options.line_sources = &lines;
        watch.output = warnings_output;
        check_input(options.warnings);
        status = scan_whole(in, name, options.any_case ? kov_scan_any_case : kov_scan);
        warnings_end();
        tell_input_checks(name, err.stream);
        check_input(false);
        watch.output = nullptr;  // kov's scanners are made and destroyed for each input
    }
    output_to(nullptr);
    std::fclose(in);
    output = out.close();
    told = err.close();
    return status;
}

extern "C" const char *kov_web_output() { return output.data(); }
extern "C" std::size_t kov_web_output_size() { return output.size(); }
extern "C" const char *kov_web_warnings() { return told.data(); }
extern "C" std::size_t kov_web_warnings_size() { return told.size(); }
extern "C" const std::size_t *kov_web_lines() { return lines.data(); }
extern "C" std::size_t kov_web_lines_size() { return lines.size(); }
