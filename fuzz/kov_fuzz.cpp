// libFuzzer target for kov: each input goes through both scanners, as
// written and any case (-i), and once more with -w and with -w -r.  Beyond
// no crash, no undefined behaviour and no leak: on a source with no
// lower-case letter, the two scanners give the same output, and -w changes
// nothing of it.
#include "whole_input.h"

#include <algorithm>

#include "notes.h"

int kov_scan(FILE *in);
int kov_scan_any_case(FILE *in);
int yylex_destroy();
int kov_any_case_lex_destroy();

namespace {

// kov's scanner with -w, and with -r when asked; the warnings are dropped.
std::string scan_noted(const std::uint8_t *data, std::size_t size, bool rename)
{
    static FILE *sink = std::fopen("/dev/null", "w");
    notes.warnings = true;
    notes.rename = rename;
    notes.to = sink;
    watch.output = notes_output;
    notes_begin("fuzz");
    std::string out = scan_input(data, size, kov_scan, yylex_destroy);
    notes_end();
    watch.output = nullptr;
    notes.warnings = notes.rename = false;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string out = scan_input(data, size, kov_scan, yylex_destroy);
    std::string any = scan_input(data, size, kov_scan_any_case, kov_any_case_lex_destroy);
    bool upper_only = std::none_of(data, data + size, [](std::uint8_t c) { return c >= 'a' && c <= 'z'; });
    if (upper_only && out != any)
        std::abort();
    if (scan_noted(data, size, false) != out)
        std::abort();
    scan_noted(data, size, true);
    return 0;
}
