// libFuzzer target for kov: each input goes through both scanners, as
// written and any case (-i).  Beyond no crash, no undefined behaviour and no
// leak: on a source with no lower-case letter, the two give the same output.
#include "whole_input.h"

#include <algorithm>

int kov_scan(FILE *in);
int kov_scan_any_case(FILE *in);
int yylex_destroy();
int kov_any_case_lex_destroy();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string out = scan_input(data, size, kov_scan, yylex_destroy);
    std::string any = scan_input(data, size, kov_scan_any_case, kov_any_case_lex_destroy);
    bool upper_only = std::none_of(data, data + size, [](std::uint8_t c) { return c >= 'a' && c <= 'z'; });
    if (upper_only && out != any)
        std::abort();
    return 0;
}
