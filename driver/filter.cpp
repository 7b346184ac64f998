#include "filter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const filter_info *program;

// Output: one buffer in front of stdout (out_detail).  A write larger than
// the buffer goes out directly, all but its last byte, so that the last byte
// written always stays in the buffer until the end, where a supplied newline
// is dropped.
char *const obuf = out_detail::buf;
std::size_t &olen = out_detail::len;
constexpr std::size_t obuf_size = out_detail::size;

// Input: whether it has ended, and what the end needs.
bool in_ended;
bool in_any;
char in_last;
bool newline_supplied;

[[noreturn]] void output_failed()
{
    int err = errno;
    std::fprintf(stderr, "Output: %s\n", std::strerror(err));
    std::exit(1);
}

void put_raw(const char *p, std::size_t n)
{
    if (n && std::fwrite(p, 1, n, stdout) != n)
        output_failed();
}

void flush_buffer()
{
    put_raw(obuf, olen);
    olen = 0;
}

// Everything written so far goes out; a newline that only the reader
// supplied is not part of the output.
void finish_output()
{
    if (newline_supplied && olen && obuf[olen - 1] == '\n')
        --olen;
    flush_buffer();
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        output_failed();
}

bool is_alloc_message(const char *msg)
{
    return std::strstr(msg, "yy_create_buffer") || std::strstr(msg, "yyensure_buffer_stack");
}

const char usage_options[] =
    "\n"
    "  infile             the source to convert; - reads standard input\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the version and exit\n";

const char any_case_option[] =
    "  -i, --ignore-case  take mnemonics, registers, M and PSW in any case\n";

bool is_option(const char *arg, const char *short_form, const char *long_form)
{
    return arg && (!std::strcmp(arg, short_form) || !std::strcmp(arg, long_form));
}

} // namespace

char out_detail::buf[out_detail::size];
std::size_t out_detail::len;

void out_detail::write_long(const char *text, std::size_t n)
{
    if (n <= obuf_size - olen) {
        std::memcpy(obuf + olen, text, n);
        olen += n;
        return;
    }
    flush_buffer();
    if (n < obuf_size) {
        std::memcpy(obuf, text, n);
        olen = n;
        return;
    }
    put_raw(text, n - 1);
    obuf[0] = text[n - 1];
    olen = 1;
}

std::size_t read_input(FILE *in, char *buf, std::size_t max)
{
    if (in_ended) {
        if (newline_supplied || !in_any || in_last == '\n')
            return 0;
        newline_supplied = true;
        buf[0] = '\n';
        return 1;
    }
    std::size_t n = std::fread(buf, 1, max, in);
    if (std::ferror(in))
        scanner_fatal("read() in flex scanner failed");
    if (n < max)
        in_ended = true;
    if (const void *eof = std::memchr(buf, 0x1A, n)) {
        n = static_cast<std::size_t>(static_cast<const char *>(eof) - buf);
        in_ended = true;
    }
    if (n == 0)
        return read_input(in, buf, max);
    in_any = true;
    in_last = buf[n - 1];
    return n;
}

void scanner_fatal(const char *msg)
{
    if (program && is_alloc_message(msg))
        msg = program->nomem_msg;
    std::fprintf(stderr, "%s\n", msg);
    finish_output();
    std::exit(1);
}

int run_filter(int argc, char **argv, const filter_info &info, scan_fn scan)
{
    program = &info;
    const char *arg = argc > 1 ? argv[1] : nullptr;
    if (is_option(arg, "-h", "--help")) {
        std::fputs(info.banner, stdout);
        std::fputs(usage_options, stdout);
        if (info.any_case)
            std::fputs(any_case_option, stdout);
        std::printf("\nThe manual page tells the rest: man %s\n", info.name);
        finish_output();
        return 0;
    }
    if (arg && !std::strcmp(arg, "--version")) {
        std::printf("%s 1.0\n", info.name);
        finish_output();
        return 0;
    }

    if (info.any_case && is_option(arg, "-i", "--ignore-case")) {
        scan = info.any_case;
        arg = argc > 2 ? argv[2] : nullptr;
    }

    FILE *in = nullptr;
    if (arg)
        in = std::strcmp(arg, "-") ? std::fopen(arg, "r") : stdin;
    if (!in) {
        int err = arg ? errno : EINVAL;
        errno = err;
        std::perror("Input");
        std::fputs("\n\n", stdout);
        std::fputs(info.banner, stdout);
        std::fflush(stdout);  // a failure here must not hide the open failure
        return err;
    }

    return scan_whole(in, scan);
}

int scan_whole(FILE *in, scan_fn scan)
{
    in_ended = in_any = newline_supplied = false;
    in_last = 0;
    olen = 0;
    int status = scan(in);
    finish_output();
    return status;
}
