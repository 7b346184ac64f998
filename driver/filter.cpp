#include "filter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// The MinGW start-up code expands wildcards in the arguments (kov *.asm).
extern "C" {
int _dowildcard = -1;
}
#endif
#include <string>
#include <vector>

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
    if (watch.output && n)
        watch.output(p, n);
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

void print_help(const filter_info &info)
{
    auto line = [](const char *forms, const char *text) { std::printf("  %-22s %s\n", forms, text); };
    std::fputs(info.banner, stdout);
    std::fputs("\n", stdout);
    line("infile...", "the sources to convert, one after the other onto");
    line("", "standard output; - reads standard input");
    for (const filter_option *o = info.options; o && o->name; ++o) {
        std::string forms = std::string("-") + o->letter + ", --" + o->name;
        line(forms.c_str(), o->help);
    }
    line("-h, --help", "print this help and exit");
    line("--version", "print the version and exit");
    std::printf("\nThe manual page tells the rest: man %s\n", info.name);
}

// What the command line asks for.
struct command {
    bool help = false, version = false;
    scan_fn scanner = nullptr;
    int first_file = 0;
};

// Parses the options with getopt_long; on a bad option the library's
// message and the hint go to standard error, and the result is false.
bool parse_command(int argc, char **argv, const filter_info &info, command &cmd)
{
    enum { version_option = 256 };
    std::vector<option> longs = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, version_option},
    };
    std::string shorts = "h";
    for (const filter_option *o = info.options; o && o->name; ++o) {
        longs.push_back({o->name, no_argument, nullptr, o->letter});
        shorts += o->letter;
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        switch (c) {
        case 'h': cmd.help = true; break;
        case version_option: cmd.version = true; break;
        default:
            const filter_option *o = info.options;
            while (o && o->name && o->letter != c)
                ++o;
            if (!o || !o->name) {
                std::fprintf(stderr, "Try '%s --help' for more information.\n", info.name);
                return false;
            }
            *o->flag = true;
            if (o->scanner)
                cmd.scanner = o->scanner;
        }
    }
    cmd.first_file = optind;
    return true;
}

// Scans one named input whole, with the watch told of its end.
int scan_named(FILE *in, const char *name, scan_fn scan)
{
    int status = scan_whole(in, name, scan);
    if (watch.end)
        watch.end();
    return status;
}

// Opens a named input; "-" is standard input.
FILE *open_input(const char *name)
{
    return std::strcmp(name, "-") ? std::fopen(name, "rb") : stdin;
}

// One file that cannot be opened: the error, two empty lines and the
// usage banner; the error number is returned.
int open_failed(const filter_info &info, int err)
{
    errno = err;
    std::perror("Input");
    std::fputs("\n\n", stdout);
    std::fputs(info.banner, stdout);
    std::fflush(stdout);  // a failure here must not hide the open failure
    return err;
}

} // namespace

char out_detail::buf[out_detail::size];
std::size_t out_detail::len;
filter_watch watch;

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
#ifdef _WIN32
    // bytes in and out, as on Linux: no CR LF turned into LF, no LF into
    // CR LF, no Ctrl-Z taken by the runtime; the messages end as on Linux
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    command cmd;
    if (!parse_command(argc, argv, info, cmd))
        return EINVAL;
    if (cmd.help || cmd.version) {
        if (cmd.help)
            print_help(info);
        else
            std::printf("%s 1.0\n", info.name);
        finish_output();
        return 0;
    }
    if (cmd.scanner)
        scan = cmd.scanner;

    const int files = argc - cmd.first_file;
    if (files == 0)
        return open_failed(info, EINVAL);
    if (files == 1) {
        FILE *in = open_input(argv[cmd.first_file]);
        return in ? scan_named(in, argv[cmd.first_file], scan) : open_failed(info, errno);
    }
    int status = 0;
    for (int i = cmd.first_file; i < argc; ++i) {
        FILE *in = open_input(argv[i]);
        if (!in) {
            int err = errno;
            std::fprintf(stderr, "Input: %s: %s\n", argv[i], std::strerror(err));
            if (!status)
                status = err;
            continue;
        }
        scan_named(in, argv[i], scan);
        if (in != stdin)
            std::fclose(in);
    }
    return status;
}

int scan_whole(FILE *in, const char *name, scan_fn scan)
{
    in_ended = in_any = newline_supplied = false;
    in_last = 0;
    olen = 0;
    int status = scan(in, name);
    finish_output();
    return status;
}
