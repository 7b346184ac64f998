#include "filter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <new>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The MinGW start-up code expands wildcards in the arguments (kov *.asm).
extern "C" {
int _dowildcard = -1;
}
#endif
#include <string>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

#include "find_byte.h"
#include "output_file.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const filter_info *program;

// Where the results go: standard output, or the file that -o or -d is
// writing (removed, with the old file kept, when the run fails).
output_file *writing;
FILE *redirected;  // where scan_whole's output goes instead of stdout
FILE *out_stream() { return writing ? writing->stream() : redirected ? redirected : stdout; }
void discard_output()
{
    if (writing)
        writing->discard();
}

// Output: one buffer in front of stdout (out_detail).  A write larger than
// the buffer goes out directly, all but its last byte, so that the last byte
// written always stays in the buffer until the end, where a supplied newline
// is dropped.
char *const obuf = out_detail::buf;
std::size_t &olen = out_detail::len;
constexpr std::size_t obuf_size = out_detail::size;

// Input: whether it has ended, and what the end needs; among several
// inputs a read error ends the one input (read_error), else the run.
bool in_ended;
bool read_errors_end_input;
int read_error;
bool in_any;
char in_last;
bool newline_supplied;
long in_start;  // where a regular file's input began; -1 for another input
raw_reader reader;  // read_through's, or null for the stream
void *reader_self;

// The program's name, for its messages ("kov: NAME: REASON").
const char *program_name() { return program ? program->name : "kov"; }

// An error of the file `name`: "PROGRAM: NAME: REASON" on standard error.
void tell(const char *name, const char *reason) { std::fprintf(stderr, "%s: %s: %s\n", program_name(), name, reason); }

// The input being read, for a read error's message.
const char *input_name = "-";

// Under -w, what the reading of an input meets that is not what it seems:
// its line ends so far, the line of a Ctrl-Z and the bytes after it that
// are no Ctrl-Z, the lines with a NUL or a byte above 7FH outside comments
// and quoted text (and the first), the first line that ends in CR alone;
// and where a line is (in code, in a comment, in quotes: the quote).
struct input_check {
    bool on = false, counting = false;  // -w; and while the input is read the first time
    std::size_t lines = 0, ctrlz_line = 0, after_ctrlz = 0, binary_lines = 0, binary_first = 0, cr_line = 0;
    std::size_t crs_alone = 0;
    char state = 0;
    bool line_binary = false, last_cr = false;
} check;

// The bytes that check_bytes looks at: a line end, a CR, what begins or
// ends a comment or a quote, a NUL or a byte above 7FH; the rest pass.
struct checked_bytes {
    bool of[256] = {};
    checked_bytes()
    {
        for (unsigned char b : {'\n', '\r', ';', '\'', '"', '\0'})
            of[b] = true;
        for (int b = 0x80; b < 256; ++b)
            of[b] = true;
    }
} const checked;

// The first byte from i on that check_bytes looks at, n for none: sixteen
// at a time where SSE2 is there (a byte above 7FH has its high bit set).
inline std::size_t next_checked(const unsigned char *u, std::size_t i, std::size_t n)
{
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        __m128i seen = _mm_cmpeq_epi8(v, _mm_setzero_si128());
        for (char c : {'\n', '\r', ';', '\'', '"'})
            seen = _mm_or_si128(seen, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        if (const int at = _mm_movemask_epi8(_mm_or_si128(seen, v)))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(at)));
    }
#endif
    while (i < n && !checked.of[u[i]])
        ++i;
    return i;
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Of the 64 bytes at u, a bit each: the line ends, the semicolons, and
// the bytes that need check_bytes' look one at a time (a quote, a NUL, a
// byte above 7FH, a CR but the one of a CRLF).
inline void block_bits(const unsigned char *u, std::uint64_t &ends, std::uint64_t &semis, std::uint64_t &odd)
{
    std::uint64_t crs = 0;
    ends = semis = odd = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + 16 * k));
        __m128i o = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), v);
        for (char c : {'\'', '"'})
            o = _mm_or_si128(o, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        auto bits = [](__m128i m) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))); };
        ends |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))) << (16 * k);
        semis |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(';'))) << (16 * k);
        crs |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) << (16 * k);
        odd |= bits(o) << (16 * k);
    }
    odd |= crs & ~(ends >> 1);  // a CR but the one of a CRLF
}
constexpr bool blocks = true;
#else
inline void block_bits(const unsigned char *, std::uint64_t &ends, std::uint64_t &semis, std::uint64_t &odd)
{
    ends = semis = 0;
    odd = ~std::uint64_t(0);
}
constexpr bool blocks = false;
#endif

// Reads the bytes of a buffer that the input gives (under -w).  A comment
// runs to its line end at once, and the bytes that need no look are passed
// in a loop of their own; the state is kept in locals meanwhile (the
// buffer's bytes may alias anything, so a member would be reloaded for
// each).
void check_bytes(const char *p, std::size_t n)
{
    input_check &c = check;
    if (n && c.last_cr && p[0] != '\n' && c.crs_alone++ == 0)
        c.cr_line = c.lines + 1;  // a CR that ended the last buffer
    c.last_cr = false;
    const bool crs = std::memchr(p, '\r', n) != nullptr;
    char state = c.state;
    bool line_binary = c.line_binary;
    std::size_t lines = c.lines;
    const unsigned char *u = reinterpret_cast<const unsigned char *>(p);
    std::size_t slow_from = 0;  // (the byte that ended the last block is looked at alone)
    for (std::size_t i = 0; i < n; ++i) {
        if (blocks && i >= slow_from && i + 64 <= n && (state == 0 || state == ';')) {
            // of 64 bytes, those before the first that needs a look of its
            // own (all of them, mostly): their line ends counted, and the
            // state after them
            std::uint64_t ends, semis, odd;
            block_bits(u + i, ends, semis, odd);
            const std::size_t len = odd ? static_cast<std::size_t>(__builtin_ctzll(odd)) : 64;
            if (odd) {
                const std::uint64_t before = (odd & (~odd + 1)) - 1;
                ends &= before;
                semis &= before;
            }
            if (ends) {
                if (line_binary && c.binary_lines++ == 0)
                    c.binary_first = lines + 1;
                lines += bits_in(ends);
                line_binary = false;
                const int last = 63 - __builtin_clzll(ends);
                state = last < 63 && (semis >> (last + 1)) ? ';' : 0;
            } else if (semis) {
                state = ';';
            }
            if (!odd) {
                i += 63;
                continue;
            }
            i += len;
            slow_from = i + 1;
        }
        if (state == ';') {
            // past the comment to its line end: a CR in it but the one of
            // a CRLF is a CR alone
            const char *nl = find_byte(p + i, p + n, '\n');
            if (!nl && !crs)
                break;
            if (nl) {
                std::size_t to = static_cast<std::size_t>(nl - p);
                std::size_t span = to - i - (to > i && p[to - 1] == '\r' ? 1 : 0);
                if (crs && std::memchr(p + i, '\r', span) && c.crs_alone++ == 0)
                    c.cr_line = lines + 1;
                i = to;
            }
        } else {
            i = next_checked(u, i, n);
            if (i == n)
                break;
        }
        const unsigned char b = u[i];
        if (b == '\r') {
            if (i + 1 == n)
                c.last_cr = true;
            else if (p[i + 1] != '\n' && c.crs_alone++ == 0)
                c.cr_line = lines + 1;
        } else if (b == '\n') {
            if (line_binary && c.binary_lines++ == 0)
                c.binary_first = lines + 1;
            ++lines;
            line_binary = false;
            state = 0;
        } else if (state == 0) {
            if (b == ';')
                state = ';';
            else if (b == '\'' || b == '"')
                state = static_cast<char>(b);
            else
                line_binary = true;  // a NUL or a byte above 7FH
        } else if (state != ';' && b == static_cast<unsigned char>(state)) {
            state = 0;
        }
    }
    c.state = state;
    c.line_binary = line_binary;
    c.lines = lines;
}

// A Ctrl-Z at rest[0] under -w: its line, and the bytes after it (those of
// the input not yet read too) that are no Ctrl-Z, read for a binary file's
// signs too.
void check_ctrlz(FILE *in, const char *rest, std::size_t n)
{
    if (check.ctrlz_line)
        return;
    check.ctrlz_line = check.lines + 1;
    auto count = [](const char *p, std::size_t k) { return k - static_cast<std::size_t>(std::count(p, p + k, '\x1a')); };
    check.after_ctrlz = count(rest + 1, n - 1);
    check_bytes(rest + 1, n - 1);
    char more[1 << 14];
    while (std::size_t got = std::fread(more, 1, sizeof more, in)) {
        check.after_ctrlz += count(more, got);
        check_bytes(more, got);
    }
}

} // namespace

void check_input(bool on)
{
    check = input_check();
    check.on = check.counting = on;
}

void tell_warning(FILE *to, const char *name, std::size_t line, const std::string &text)
{
    const std::string told = std::string(name) + ":" + std::to_string(line) + ": warning: " + text + "\n";
    std::fwrite(told.data(), 1, told.size(), to);
}

void tell_input_checks(const char *name, FILE *to)
{
    const input_check &c = check;
    if (!c.on)
        return;
    auto warn = [&](std::size_t line, const std::string &text) { tell_warning(to, name, line, text); };
    const bool binary = c.binary_lines >= 8;  // more than a few lines
    // lines that end in CR alone: more CRs alone than line ends (a stray
    // CR in a line is no line end of the file's)
    if (c.crs_alone > c.lines && !binary)
        warn(c.cr_line, std::string("lines end in CR alone; ") + program_name() + " reads LF or CRLF line ends");
    if (binary)
        warn(c.binary_first, "this looks like a binary file");
    if (c.ctrlz_line && c.after_ctrlz)
        warn(c.ctrlz_line, "reading stops at the Ctrl-Z at line " + std::to_string(c.ctrlz_line) + "; " +
                               std::to_string(c.after_ctrlz) + " bytes after it are not read");
}

namespace {

// A read error of the single input: told with its name; the run ends.
[[noreturn]] void read_failed();

[[noreturn]] void output_failed()
{
    int err = errno;
    discard_output();
    tell(writing ? writing->path().c_str() : "standard output", std::strerror(err));
    std::exit(1);
}

// The reader's escapes (filter.h: escapes).
constexpr char escape = escapes::mark;
using escapes::literal;
using escapes::run_end;
std::string escaped_rest;  // escaped input that did not fit the buffer
std::size_t escaped_at;
bool escapes_made;         // some input had one: the writer turns them back
std::size_t longest_run;   // the longest run of NULs the reader escaped

// The writer's place in an escape: none, after the 0xFF, in the count.
enum { plain, escaped, counting } escape_state;
std::size_t run_length;
unsigned run_shift;

// The bytes of an input that has NULs or 0xFF bytes, escaped into to.
void escape_into(const char *p, std::size_t n, std::string &to)
{
    to.clear();
    const char *end = p + n;
    while (p < end) {
        const char *from = p;
        while (p < end && *p != '\0' && *p != escape)
            ++p;
        to.append(from, static_cast<std::size_t>(p - from));
        if (p == end)
            break;
        if (*p == escape) {
            to += escape;
            to += static_cast<char>(literal);
            ++p;
            continue;
        }
        std::size_t k = 0;
        for (; p < end && *p == '\0'; ++p)
            ++k;
        longest_run = std::max(longest_run, k);
        escapes::append_run(to, k);
    }
}

// An escape that the reader did not write: a translation broke one.  Its
// bytes stand for nothing, and a count read from them would be a wild run
// of NULs, so the run ends as a fatal error with what came before it
// written, and a file being written is not put in place.
[[noreturn]] void escape_broken(const std::string &before)
{
    std::fprintf(stderr, "%s: fatal error - broken escape in the output\n", program_name());
    if (!before.empty())
        std::fwrite(before.data(), 1, before.size(), out_stream());
    std::fflush(out_stream());
    discard_output();
    std::exit(1);
}

// Output bytes with the escapes turned back into the bytes they stand for.
const char *unescaped(const char *p, std::size_t &n)
{
    static std::string to;
    to.clear();
    const char *end = p + n;
    while (p < end) {
        if (escape_state == plain) {
            const char *from = p;
            while (p < end && *p != escape)
                ++p;
            to.append(from, static_cast<std::size_t>(p - from));
            if (p < end) {
                escape_state = escaped;
                run_length = run_shift = 0;
                ++p;
            }
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p++);
        if (escape_state == escaped && c == literal) {
            to += escape;
            escape_state = plain;
        } else if (c == run_end && escape_state == counting && run_length && run_length <= longest_run) {
            to.append(run_length, '\0');
            escape_state = plain;
        } else if (escapes::count_digit(c) && run_shift < 60) {  // the reader writes no longer count
            run_length |= static_cast<std::size_t>(c & 63) << run_shift;
            run_shift += 6;
            escape_state = counting;
        } else {
            escape_state = plain;
            escape_broken(to);
        }
    }
    n = to.size();
    return to.data();
}

void put_raw(const char *p, std::size_t n)
{
    if (escapes_made && (escape_state != plain || std::memchr(p, escape, n)))
        p = unescaped(p, n);
    if (watch.output && n)
        watch.output(p, n);
    if (n && std::fwrite(p, 1, n, out_stream()) != n)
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
    if (std::fflush(out_stream()) != 0 || std::ferror(out_stream()))
        output_failed();
}

bool is_alloc_message(const char *msg)
{
    return std::strstr(msg, "yy_create_buffer") || std::strstr(msg, "yyensure_buffer_stack");
}

#ifndef KOV_GUIDE
#define KOV_GUIDE "/usr/share/doc/kov-tools/guide.md"
#endif

// Text in lines of at most `width` columns, each after `indent` blanks
// (the first after `first` columns already written).
void print_wrapped(const std::string &text, std::size_t indent, std::size_t first, std::size_t width = 79)
{
    std::size_t at = 0, column = first;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::size_t word = end - at;
        if (column > indent && column + 1 + word > width) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        } else if (column > indent) {
            std::fputc(' ', stdout);
            ++column;
        }
        std::fwrite(text.data() + at, 1, word, stdout);
        column += word;
        at = end + 1;
    }
    std::fputc('\n', stdout);
}

void print_help(const filter_info &info)
{
    const std::size_t indent = 25;
    auto line = [&](const std::string &forms, const std::string &text) {
        std::printf("  %s", forms.c_str());
        std::size_t column = 2 + forms.size();
        if (column + 1 > indent) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        }
        std::printf("%*s", static_cast<int>(indent - column), "");
        print_wrapped(text, indent, indent);
    };
    std::printf("Usage: %s [OPTION]... FILE...\n", info.name);
    print_wrapped(info.summary, 0, 0);
    std::printf("\nInput and output:\n");
    line("FILE...", "the sources, one after the other onto standard output; - reads standard input");
    line("-o, --output=FILE", "write the result to FILE instead, in place only when the whole run succeeds");
    line("-d, --output-dir=DIR", "write each input to DIR under its own name");
    if (info.options && info.options->name) {
        std::printf("\nOptions:\n");
        for (const filter_option *o = info.options; o && o->name; ++o) {
            std::string forms = o->take ? (o->letter ? std::string("-") + o->letter + ", " : std::string()) +
                                              "--" + o->name + "=" + o->value
                                        : std::string("-") + o->letter + ", --" + o->name;
            line(forms, o->help);
        }
    }
    std::printf("\nOther:\n");
    line("-h, --help", "print this help and exit");
    line("--version", "print the version and exit");
    std::printf("\nThe user guide: %s\nThe manual page: man %s\n", KOV_GUIDE, info.name);
}

// What the command line asks for.
struct command {
    bool help = false, version = false;
    scan_fn scanner = nullptr;
    int first_file = 0;
    const char *output = nullptr, *output_dir = nullptr;  // -o, -d
};

// Parses the options with getopt_long; on a bad option the library's
// message and the hint go to standard error, and the result is false.
bool parse_command(int argc, char **argv, const filter_info &info, command &cmd)
{
    enum { version_option = 256 };
    std::vector<option> longs = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, version_option},
        {"output", required_argument, nullptr, 'o'},
        {"output-dir", required_argument, nullptr, 'd'},
    };
    std::string shorts = "ho:d:";
    // an option with a value is known by its place among the options
    const int valued = 512;
    for (const filter_option *o = info.options; o && o->name; ++o) {
        if (o->take) {
            longs.push_back({o->name, required_argument, nullptr, valued + static_cast<int>(o - info.options)});
            if (o->letter)
                shorts += std::string(1, o->letter) + ":";
            continue;
        }
        longs.push_back({o->name, no_argument, nullptr, o->letter});
        shorts += o->letter;
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    int c;
    while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        switch (c) {
        case 'h': cmd.help = true; break;
        case version_option: cmd.version = true; break;
        case 'o': cmd.output = optarg; break;
        case 'd': cmd.output_dir = optarg; break;
        default:
            for (const filter_option *o = info.options; c < valued && o && o->name; ++o)
                if (o->take && o->letter == c)
                    c = valued + static_cast<int>(o - info.options);
            if (c >= valued) {
                const filter_option &v = info.options[c - valued];
                if (v.take(optarg))
                    break;
                std::fprintf(stderr, "%s: invalid value '%s' for --%s (%s)\n", info.name, optarg, v.name, v.value);
                std::fprintf(stderr, "Try '%s --help' for more information.\n", info.name);
                return false;
            }
            const filter_option *o = info.options;
            while (o && o->name && (o->take || o->letter != c))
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
    input_name = name;
    check_input(program && program->warnings && *program->warnings);
    int status = scan_whole(in, name, scan);
    if (watch.end)
        watch.end();
    tell_input_checks(name, stderr);
    return status;
}

// Opens a named input; "-" is standard input.
FILE *open_input(const char *name)
{
    return std::strcmp(name, "-") ? std::fopen(name, "rb") : stdin;
}

// One file that cannot be opened: the error, two empty lines and the
// usage banner; the error number is returned.
int open_failed(const filter_info &info, int err, const char *name = nullptr)
{
    if (name)
        tell(name, std::strerror(err));
    else
        std::fprintf(stderr, "%s: no input file named\n", info.name);
    std::fputs("\n\n", stdout);
    std::fputs(info.banner, stdout);
    std::fflush(stdout);  // a failure here must not hide the open failure
    return err;
}

// One input among several that cannot be opened or read: its message, and
// the status unless an earlier failure set it.
void input_failed(const char *name, int err, int &status)
{
    tell(name, std::strerror(err));
    if (!status)
        status = err;
}

// One input of several, scanned whole once opened, then closed; false
// when its reading failed.
bool scan_opened(FILE *in, const char *name, scan_fn scan, int &status)
{
    scan_named(in, name, scan);
    if (in != stdin)
        std::fclose(in);
    if (read_error) {
        input_failed(name, read_error, status);
        return false;
    }
    return true;
}

// One input of several, opened and scanned whole; false when it failed.
bool scan_one_of_many(const char *name, scan_fn scan, int &status)
{
    FILE *in = open_input(name);
    if (!in) {
        input_failed(name, errno, status);
        return false;
    }
    return scan_opened(in, name, scan, status);
}

// Whether two paths name one file (by device and inode).
bool same_file(const std::string &a, const std::string &b)
{
#ifdef _WIN32
    // no inode numbers: the full paths, in any case
    char fa[_MAX_PATH], fb[_MAX_PATH];
    struct stat sb;
    return ::stat(b.c_str(), &sb) == 0 && _fullpath(fa, a.c_str(), sizeof fa) &&
           _fullpath(fb, b.c_str(), sizeof fb) && _stricmp(fa, fb) == 0;
#else
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#endif
}

// The inputs that failed of those read onto one output (-o).
std::size_t inputs_failed = 0;

// The inputs one after the other onto standard output, or onto FILE (-o).
// A single input has the messages and statuses of a single file.  FILE
// that is one of the inputs is refused before anything is read.
int to_one_output(const filter_info &info, const std::vector<const char *> &names, const char *output,
                  scan_fn scan)
{
    static output_file file;
    if (output) {
        for (const char *name : names)
            if (std::strcmp(name, "-") != 0 && same_file(name, output)) {
                tell(output, ("not written, it is the input " + std::string(name)).c_str());
                return EINVAL;
            }
        if (!file.open(output)) {
            tell(output, std::strerror(errno));
            return 1;
        }
        writing = &file;
    }
    if (names.empty())
        return open_failed(info, EINVAL);
    if (names.size() == 1 && !output) {
        FILE *in = open_input(names[0]);
        return in ? scan_named(in, names[0], scan) : open_failed(info, errno, names[0]);
    }
    if (names.size() == 1) {
        // onto FILE: a read error is the input's, and FILE is not written
        FILE *in = open_input(names[0]);
        if (!in) {
            inputs_failed = 1;
            return open_failed(info, errno, names[0]);
        }
        read_errors_end_input = true;
        int ignored = 0;  // (the status of a failed input is the -o message's)
        inputs_failed = !scan_opened(in, names[0], scan, ignored);
        return 0;
    }
    read_errors_end_input = true;
    int status = 0;
    for (const char *name : names)
        inputs_failed += !scan_one_of_many(name, scan, status);
    return status;
}

// mkdir -p: DIR and its missing parents; false with errno set.
bool make_folders(const std::string &dir)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        errno = S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        return S_ISDIR(st.st_mode);
    }
    std::size_t slash = dir.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash)))
        return false;
#ifdef _WIN32
    int made = ::mkdir(dir.c_str());
#else
    int made = ::mkdir(dir.c_str(), 0777);
#endif
    return made == 0 || (errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}


// Each input into DIR under its own name (-d), each in its place only when
// it is whole; the run goes on after an input that fails.
int to_folder(const filter_info &info, const std::vector<const char *> &names, const char *dir, scan_fn scan)
{
    if (names.empty())
        return open_failed(info, EINVAL);
    for (const char *name : names)
        if (!std::strcmp(name, "-")) {
            std::fprintf(stderr, "%s: -d writes each input under its own name, and standard input has none; "
                                 "use -o FILE or > FILE for it\n", info.name);
            return EINVAL;
        }
    // two inputs of one name would write one file: refused before any is
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (file_name_of(names[i]) == file_name_of(names[j])) {
                tell((std::string(dir) + "/" + file_name_of(names[i])).c_str(),
                     ("not written, " + std::string(names[j]) + " and " + names[i] + " would both be written there")
                         .c_str());
                return EINVAL;
            }
    if (!make_folders(dir)) {
        tell(dir, std::strerror(errno));
        return 1;
    }
    read_errors_end_input = true;
    int status = 0;
    for (const char *name : names) {
        std::string target = std::string(dir) + "/" + file_name_of(name);
        if (same_file(name, target)) {
            tell(name, ("not written, its result would replace it (" + target + ")").c_str());
            if (!status)
                status = EINVAL;
            continue;
        }
        output_file file;
        if (!file.open(target)) {
            tell(target.c_str(), std::strerror(errno));
            if (!status)
                status = 1;
            continue;
        }
        writing = &file;
        bool whole = scan_one_of_many(name, scan, status);
        writing = nullptr;
        if (whole && !file.commit()) {
            tell(target.c_str(), std::strerror(errno));
            if (!status)
                status = 1;
        }
    }
    return status;
}

} // namespace

char out_detail::buf[out_detail::size];
std::size_t out_detail::len;
filter_watch watch;

void out_write_input(const char *text, std::size_t n)
{
    if (!std::memchr(text, '\0', n) && !std::memchr(text, escape, n))
        return out_write(text, n);
    static std::string escaped_text;
    escape_into(text, n, escaped_text);
    escapes_made = true;
    out_write(escaped_text.data(), escaped_text.size());
}

void out_detail::make_room() { flush_buffer(); }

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
    if (escaped_at < escaped_rest.size()) {
        std::size_t n = std::min(max, escaped_rest.size() - escaped_at);
        std::memcpy(buf, escaped_rest.data() + escaped_at, n);
        escaped_at += n;
        return n;
    }
    if (in_ended) {
        if (newline_supplied || !in_any || in_last == '\n')
            return 0;
        newline_supplied = true;
        buf[0] = '\n';
        return 1;
    }
    bool failed = false, plain = false;
    std::size_t n = reader ? reader(reader_self, buf, max, failed, plain) : std::fread(buf, 1, max, in);
    if (failed || std::ferror(in)) {
        if (!read_errors_end_input)
            read_failed();
        read_error = errno ? errno : EIO;
        in_ended = newline_supplied = true;
        return 0;
    }
    if (n < max)
        in_ended = true;
    if (plain && n > 0 && !check.counting) {
        in_any = true;
        in_last = buf[n - 1];
        return n;
    }
    if (const void *eof = std::memchr(buf, 0x1A, n)) {
        std::size_t at = static_cast<std::size_t>(static_cast<const char *>(eof) - buf);
        if (check.counting) {
            check_bytes(buf, at);
            check_ctrlz(in, buf + at, n - at);
        }
        n = at;
        in_ended = true;
    } else if (check.counting) {
        check_bytes(buf, n);
    }
    if (n == 0)
        return read_input(in, buf, max);
    in_any = true;
    in_last = buf[n - 1];
    if (reader_escapes(buf, n)) {
        escape_into(buf, n, escaped_rest);
        escaped_at = 0;
        escapes_made = true;
        return read_input(in, buf, max);
    }
    return n;
}

namespace {

// An input that cannot be read on ends the run: "PROGRAM: NAME: REASON",
// the output of the inputs before it written, status 1.
[[noreturn]] void input_ends_run(const std::string &reason)
{
    tell(input_name, reason.c_str());
    finish_output();
    discard_output();
    std::exit(1);
}

void read_failed() { input_ends_run(std::strerror(errno ? errno : EIO)); }

std::size_t kept_in_memory_most()
{
    static const std::size_t most = [] {
        const char *v = std::getenv("KOV_KEPT_IN_MEMORY");
        char *end = nullptr;
        unsigned long long n = v ? std::strtoull(v, &end, 10) : 0;
        return v && *v && end && !*end ? static_cast<std::size_t>(n) : std::size_t(2) << 20;
    }();
    return most;
}

// TMPDIR, or /tmp; on Windows the folder GetTempPath gives (TMP, TEMP ...)
std::string temporary_folder()
{
#ifdef _WIN32
    char dir[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof dir, dir);
    return n && n <= MAX_PATH ? std::string(dir, n) : std::string(".");
#else
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
#endif
}

[[noreturn]] void keeping_failed(int err)
{
    input_ends_run("no temporary file for its second reading in " + temporary_folder() + ": " + std::strerror(err));
}

// An unnamed temporary file, read and written, in TMPDIR or /tmp.
FILE *unnamed_file()
{
#ifdef _WIN32
    // (tmpfile() makes its file in the root of the drive, which a user may
    // not write): a new name in the temporary folder, removed when closed
    char name[MAX_PATH + 1];
    if (!GetTempFileNameA(temporary_folder().c_str(), "kov", 0, name))
        keeping_failed(EACCES);
    int fd = _open(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY);
    if (fd < 0) {
        int err = errno;
        DeleteFileA(name);
        keeping_failed(err);
    }
#else
    std::string name = temporary_folder() + "/kov-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0)
        keeping_failed(errno);
    unlink(name.c_str());
#endif
    FILE *f = fdopen(fd, "w+b");
    if (!f) {
        int err = errno;
        close(fd);
        keeping_failed(err);
    }
    return f;
}

} // namespace

void kept_input::clear()
{
    std::string().swap(memory_);
    at_ = 0;
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void kept_input::add(const char *p, std::size_t n)
{
    if (!file_ && memory_.size() + n <= kept_in_memory_most()) {
        memory_.append(p, n);
        return;
    }
    if (!file_) {
        file_ = unnamed_file();
        if (std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
            keeping_failed(errno ? errno : EIO);
        std::string().swap(memory_);
    }
    if (std::fwrite(p, 1, n, file_) != n)
        keeping_failed(errno ? errno : EIO);
}

void kept_input::rewind()
{
    at_ = 0;
    if (file_ && (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0))
        keeping_failed(errno ? errno : EIO);
}

std::size_t kept_input::read(char *buf, std::size_t max)
{
    if (!file_) {
        std::size_t n = std::min(max, memory_.size() - at_);
        std::memcpy(buf, memory_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::size_t n = std::fread(buf, 1, max, file_);
    if (n == 0 && std::ferror(file_))
        keeping_failed(errno ? errno : EIO);
    return n;
}

void scanner_fatal(const char *msg)
{
    if (program && is_alloc_message(msg))
        msg = program->nomem_msg;
    std::fprintf(stderr, "%s\n", msg);
    finish_output();
    discard_output();
    std::exit(1);
}

namespace {

#ifndef __EMSCRIPTEN__
std::thread::id program_thread;
#endif

// Memory that the program's own thread cannot have ends the run as the
// scanner's buffer does ("PROGRAM: out of memory", status 1, what was
// written kept); in a thread of its own (the first pass's survey) the
// allocation fails as it would, for that thread to take.
void out_of_memory()
{
#if !defined(__EMSCRIPTEN__) && defined(__cpp_exceptions)
    if (std::this_thread::get_id() != program_thread)
        throw std::bad_alloc();
#endif
    scanner_fatal(program->nomem_msg);
}

} // namespace

int run_filter(int argc, char **argv, const filter_info &info, scan_fn scan)
{
    program = &info;
#ifndef __EMSCRIPTEN__
    program_thread = std::this_thread::get_id();
#endif
    std::set_new_handler(out_of_memory);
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
    if (cmd.output && cmd.output_dir) {
        std::fprintf(stderr, "%s: -o and -d do not go together\n", info.name);
        return EINVAL;
    }
    std::vector<const char *> names(argv + cmd.first_file, argv + argc);
    int status = cmd.output_dir ? to_folder(info, names, cmd.output_dir, scan)
                                : to_one_output(info, names, cmd.output, scan);
    if (cmd.output && writing) {
        if (inputs_failed) {
            std::fprintf(stderr, "%s: %s not written: %zu of %zu input%s failed\n", info.name, cmd.output, inputs_failed,
                         names.size(), names.size() == 1 ? "" : "s");
            status = 2;
        } else if (status == 0 && !writing->commit()) {
            tell(cmd.output, std::strerror(errno));
            status = 1;
        }
        writing->discard();
        writing = nullptr;
    }
    // diagnostics are output too: one that could not be written fails the run
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = 1;
    return status;
}

void output_to(FILE *stream) { redirected = stream; }

bool input_rewindable(FILE *) { return in_start >= 0; }

namespace {

// The reader goes on at `at` of a regular file: false, the input ended as
// a read error ends it, where it cannot (a regular file cannot only when
// it failed).
bool seek_input(FILE *in, long at)
{
    std::clearerr(in);
    if (std::fseek(in, at, SEEK_SET) == 0)
        return true;
    read_error = errno ? errno : EIO;
    if (!read_errors_end_input)
        read_failed();
    in_ended = newline_supplied = true;
    return false;
}

} // namespace

void rewind_input(FILE *in)
{
    if (!seek_input(in, in_start))
        return;
    in_ended = in_any = newline_supplied = false;
    in_last = 0;
    escaped_rest.clear();
    escaped_at = 0;
    check.counting = false;  // the first reading has met every byte
}

bool raw_input(FILE *in, int &fd, long &start)
{
    fd = in ? fileno(in) : -1;
    start = in_start;
    return fd >= 0 && in_start >= 0 && !check.counting && !in_any && !in_ended && escaped_at >= escaped_rest.size();
}

void read_on_from(FILE *in, long at)
{
    if (!seek_input(in, at))
        return;
    in_any = at > in_start;
    in_last = '\n';
}

bool reader_escapes(const char *p, std::size_t n) { return std::memchr(p, '\0', n) || std::memchr(p, escape, n); }

std::string escaped_line(std::string_view raw)
{
    std::string to;
    escape_into(raw.data(), raw.size(), to);
    return to;
}

void read_through(raw_reader from, void *self)
{
    reader = from;
    reader_self = self;
}

int scan_whole(FILE *in, const char *name, scan_fn scan)
{
    struct stat st;
    int fd = in ? fileno(in) : -1;
    // a regular file can be read again, and so can a stream of memory (the
    // page's), which has no descriptor
    in_start = in && (fd < 0 || (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) ? std::ftell(in) : -1;
    in_ended = in_any = newline_supplied = false;
    reader = nullptr;
    escape_state = plain;
    in_last = 0;
    read_error = 0;
    escaped_rest.clear();
    escaped_at = 0;
    olen = 0;
    int status = scan(in, name);
    finish_output();
    return status;
}
