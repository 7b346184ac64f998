// What the fuzz targets share: one fuzz input scanned as a whole file is,
// through the programs' own reader and writer, with the scanner reset after
// it; the output comes back for the target's checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "filter.h"

inline std::string scan_input(const std::uint8_t *data, std::size_t size, scan_fn scan,
                              int (*destroy)())
{
    // an empty input still needs a buffer to stand on
    static char nothing;
    void *text = size ? const_cast<std::uint8_t *>(data) : static_cast<void *>(&nothing);
    FILE *in = fmemopen(text, size, "r");
    char *out_text = nullptr;
    std::size_t out_size = 0;
    FILE *out = open_memstream(&out_text, &out_size);
    if (!in || !out)
        std::abort();
    FILE *saved = stdout;
    stdout = out;
    scan_whole(in, "fuzz", scan);
    destroy();
    stdout = saved;
    std::fclose(out);
    std::fclose(in);
    std::string result(out_text, out_size);
    std::free(out_text);
    return result;
}
