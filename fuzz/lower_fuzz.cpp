// libFuzzer target for lower.  Beyond no crash, no undefined behaviour and no
// leak: every input byte up to the first Ctrl-Z gives one output byte in the
// same place, the same byte or, for A to Z in code, its lower-case letter,
// as a reading a byte at a time says: a line that begins with * and what
// follows a semicolon to the line end are comments, a quote runs to its
// closing quote or to the line end, and the rest is code.
#include "whole_input.h"

#include <cstring>

int lower_scan(FILE *in, const char *name);
int yylex_destroy();

namespace {

std::string lowered_outside_comments(const std::uint8_t *data, std::size_t size)
{
    std::string out;
    enum { code, comment, quoted } in = code;
    bool line_start = true;
    char quote = 0;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            out += c;
            in = code;
            line_start = true;
            continue;
        }
        if (line_start && c == '*')
            in = comment;
        line_start = false;
        if (in == code) {
            if (c == ';') {
                in = comment;
            } else if (c == '\'' || c == '"') {
                in = quoted;
                quote = c;
            } else if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
            }
        } else if (in == quoted && c == quote) {
            in = code;
        }
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string out = scan_input(data, size, lower_scan, yylex_destroy);
    if (out != lowered_outside_comments(data, size))
        std::abort();
    return 0;
}
