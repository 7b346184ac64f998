// libFuzzer target for lower.  Beyond no crash, no undefined behaviour and no
// leak: every input byte up to the first Ctrl-Z gives one output byte in the
// same place, either the same byte or, for A to Z, its lower-case letter.
#include "whole_input.h"

#include <cstring>

int lower_scan(FILE *in, const char *name);
int yylex_destroy();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string out = scan_input(data, size, lower_scan, yylex_destroy);
    const void *eof = std::memchr(data, 0x1A, size);
    std::size_t kept = eof ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(eof) - data) : size;
    if (out.size() != kept)
        std::abort();
    for (std::size_t i = 0; i < kept; ++i) {
        unsigned char in = data[i], got = static_cast<unsigned char>(out[i]);
        if (got != in && !(in >= 'A' && in <= 'Z' && got == in + 32))
            std::abort();
    }
    return 0;
}
