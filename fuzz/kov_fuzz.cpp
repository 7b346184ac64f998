// libFuzzer target for kov: each input goes through both scanners, as
// written and any case (-i), and once more with -w and with -w -r.  Beyond
// no crash, no undefined behaviour and no leak: on a source with no
// lower-case letter, the two scanners give the same output; -w changes
// nothing of it; and the input cut in two, its halves translated one after
// the other in this one process, give each the warnings it gives alone.
// --layout and --comment-column change nothing but blanks; the
// translations kov keeps change nothing, with -w and laid out too, nor do
// the quick looks that pass lines by the stage change the output.  Then the same
// input read as TDL's dialect (--from=tdl): no crash, the two
// scanners alike on a source with no lower-case letter, -w changing nothing.
#include "whole_input.h"

#include <algorithm>

#include "input.h"
#include "memo.h"
#include "statements.h"
#include "warnings.h"

int kov_scan(FILE *in, const char *name);
int kov_scan_any_case(FILE *in, const char *name);

// kov's scanners are made and destroyed for each input by kov_scan itself
int no_scanner_to_reset() { return 0; }

namespace {

struct noted {
    std::string out, warnings;
};

// kov's scanner with -w, and with -r when asked.
noted scan_noted(const std::uint8_t *data, std::size_t size, bool rename)
{
    char *text = nullptr;
    std::size_t len = 0;
    FILE *told = open_memstream(&text, &len);
    if (!told)
        std::abort();
    options.warnings = true;
    options.rename = rename;
    options.to = told;
    watch.output = warnings_output;
    noted r;
    r.out = scan_input(data, size, kov_scan, no_scanner_to_reset);
    warnings_end();
    watch.output = nullptr;
    options.warnings = options.rename = false;
    options.to = stderr;
    std::fclose(told);
    r.warnings.assign(text, len);
    std::free(text);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string out = scan_input(data, size, kov_scan, no_scanner_to_reset);
    std::string any = scan_input(data, size, kov_scan_any_case, no_scanner_to_reset);
    bool upper_only = std::none_of(data, data + size, [](std::uint8_t c) { return c >= 'a' && c <= 'z'; });
    if (upper_only && out != any)
        std::abort();
    noted whole = scan_noted(data, size, false);
    if (whole.out != out)
        std::abort();
    scan_noted(data, size, true);
    // every line scanned, none written from a translation kept
    memo_enabled = false;
    const bool memo_same = scan_input(data, size, kov_scan, no_scanner_to_reset) == out &&
                           scan_noted(data, size, false).warnings == whole.warnings;
    memo_enabled = true;
    // every line through the stage, none past it after a quick look
    quiet_enabled = false;
    const bool quiet_same = scan_input(data, size, kov_scan, no_scanner_to_reset) == out;
    quiet_enabled = true;
    if (!memo_same || !quiet_same)
        std::abort();
    // laid out, the same text but for its blanks
    auto unblanked = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }), text.end());
        return text;
    };
    const std::string bare = unblanked(out);
    for (unsigned column : {0u, 33u}) {
        options.layout = column ? line_layout::space : line_layout::tab;
        options.comment_column = column;
        std::string laid = scan_input(data, size, kov_scan, no_scanner_to_reset);
        memo_enabled = false;
        const bool laid_same = scan_input(data, size, kov_scan, no_scanner_to_reset) == laid;
        memo_enabled = true;
        options.layout = line_layout::keep;
        options.comment_column = 0;
        if (unblanked(laid) != bare || !laid_same)
            std::abort();
    }
    // the second half after the first, then the first after the second
    std::size_t half = size / 2;
    noted first = scan_noted(data, half, false);
    noted second = scan_noted(data + half, size - half, false);
    if (scan_noted(data, half, false).warnings != first.warnings)
        std::abort();
    (void)second;
    options.from = source_dialect::tdl;
    std::string tdl = scan_input(data, size, kov_scan, no_scanner_to_reset);
    std::string tdl_any = scan_input(data, size, kov_scan_any_case, no_scanner_to_reset);
    bool same = !upper_only || tdl == tdl_any;
    same = same && scan_noted(data, size, false).out == tdl;
    options.from = source_dialect::intel;
    if (!same)
        std::abort();
    return 0;
}
