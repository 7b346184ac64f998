// The frame both filters share: command line, input, output, fatal errors.
//
// A filter's scanner reads its input through read_input(), which its YY_INPUT
// calls, and writes everything it produces through out_write().  run_filter()
// does the rest: it opens the input, calls the scanner once, and turns the
// outcome into the exit status.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <cstring>

// The program's scanner: scans all of `in` as a whole input of its own (its
// first line a line start, its state started afresh), returns 0.  `name` is
// the input's name as given ("-" for standard input).
using scan_fn = int (*)(FILE *in, const char *name);

// An option of one program: its long name, its letter, its line in --help;
// given, it sets its flag and, where it has one, chooses another scanner.
// An option with a value (--case=lower) has no letter and no flag: take
// gets its value and says whether it is one of the option's, and value
// names it in --help.
struct filter_option {
    const char *name;
    char letter;
    const char *help;
    bool *flag;
    scan_fn scanner = nullptr;
    bool (*take)(const char *value) = nullptr;
    const char *value = nullptr;
};

struct filter_info {
    const char *name;       // "kov", "lower": printed by --version
    const char *banner;     // the framed usage banner, line ends included
    const char *nomem_msg;  // the message for an input buffer that cannot be allocated
    const filter_option *options = nullptr;  // the program's own, ended by a null name
    const char *summary = "";  // what the program does, for --help: a sentence
    // the program's -w: when set, what in an input is not what it seems is
    // told (bytes after a Ctrl-Z, a binary file, lines that end in CR alone)
    const bool *warnings = nullptr;
};

// What watches the output as it is written and the inputs as they end
// (kov's warnings); unset, nothing watches.
struct filter_watch {
    void (*output)(const char *text, std::size_t n) = nullptr;
    void (*end)() = nullptr;
};
extern filter_watch watch;

// The command line: options anywhere (getopt_long), then each file in turn
// onto standard output; "-" is standard input.  With one file a failed open
// prints the usage banner; with several, the others are still scanned and
// the first failure's error number is the exit status.
int run_filter(int argc, char **argv, const filter_info &info, scan_fn scan);

// Scans one whole input and flushes the output, with the reader and the
// writer started afresh: what run_filter does once, and what a process that
// scans many inputs (the fuzz targets) does for each.  The scanner must be
// reset between inputs too (yylex_destroy).
int scan_whole(FILE *in, const char *name, scan_fn scan);
// Under -w, what the reading of the next input scan_whole reads meets that
// is not what it seems (bytes after its Ctrl-Z, a binary file, lines that
// end in CR alone): looked for when `on`, and told onto `to` as
// "NAME:LINE: warning: TEXT" when the input has ended.
void check_input(bool on);
void tell_input_checks(const char *name, FILE *to);
// One warning about an input, "NAME:LINE: warning: TEXT", onto `to`.
void tell_warning(FILE *to, const char *name, std::size_t line, const std::string &text);

// Where the output of scan_whole goes instead of standard output, for a
// program that keeps it (the web page's module); null is standard output.
void output_to(FILE *stream);

// Fills buf with up to max input bytes and returns how many; 0 at the end.
// A Ctrl-Z byte ends the input.  When the input does not end in a newline, one
// newline is supplied at its end (and dropped again from the output), so that
// every rule that needs a line end finds one on the last line too.
std::size_t read_input(FILE *in, char *buf, std::size_t max);

// For a scanner that reads its input twice: whether the input can be read
// again from where it began (a regular file; a pipe cannot), and reading
// it again, the reader started afresh.
bool input_rewindable(FILE *in);
void rewind_input(FILE *in);

// For a first reading by other means than read_input: the descriptor of
// an input that is a regular file, not read yet, and whose reading looks
// for nothing (no -w), and where in it the input begins; false for any
// other input.  read_on_from then has the reader go on at `at`, a line
// start, as though it had read the input up to there.
bool raw_input(FILE *in, int &fd, long &start);
void read_on_from(FILE *in, long at);
// Where read_input takes the bytes of the input being read from: its
// stream, or `from` (a reader of its own, `self` its state), which fills
// the whole buffer but at the input's end, sets `failed` (and errno) where
// it cannot read, and `plain` where it knows the bytes it gave to hold no
// byte that read_input changes (a NUL, a Ctrl-Z, the escape byte).  Each
// input begins with its stream.
using raw_reader = std::size_t (*)(void *self, char *buf, std::size_t max, bool &failed, bool &plain);
void read_through(raw_reader from, void *self);
// Whether n bytes at p hold one that read_input escapes (a NUL, the escape
// byte); and a line's bytes that do, as read_input gives them (escaped),
// for a first reading by other means.
bool reader_escapes(const char *p, std::size_t n);
std::string escaped_line(std::string_view raw);

// What the first reading of an input that cannot be read again (a pipe)
// keeps for the second: in memory up to a limit (2 MB), beyond it in an
// unnamed temporary file in TMPDIR (or /tmp).  A temporary file that cannot
// be made or written ends the run as a read error does: "PROGRAM: NAME:
// REASON", status 1, the output of earlier inputs kept.  The limit can be
// set lower for tests with the environment variable KOV_KEPT_IN_MEMORY
// (bytes).
class kept_input {
public:
    void clear();
    void add(const char *p, std::size_t n);
    // the second reading, from the start
    void rewind();
    std::size_t read(char *buf, std::size_t max);

    kept_input() = default;
    kept_input(const kept_input &) = delete;
    kept_input &operator=(const kept_input &) = delete;
    kept_input &operator=(kept_input &&other) noexcept
    {
        if (this != &other) {
            clear();
            memory_.swap(other.memory_);
            at_ = other.at_;
            file_ = other.file_;
            other.file_ = nullptr;
        }
        return *this;
    }
    ~kept_input() { clear(); }

private:
    std::string memory_;
    std::size_t at_ = 0;
    FILE *file_ = nullptr;
};

// Buffered output to standard output.  A write error ends the process with
// "Output: <reason>" on standard error and exit status 1.  The common case, a
// short piece that fits the buffer, is copied inline.
namespace out_detail {
constexpr std::size_t size = 1 << 16;
extern char buf[size];
extern std::size_t len;
void write_long(const char *text, std::size_t n);
void make_room();
}

// n bytes, at most 32, as two copies of a fixed size that overlap; both
// read before either is written, so that `to` may be at or before `from`
// in the same bytes
template <std::size_t size> inline void copy_two(char *to, const char *from, std::size_t n)
{
    char a[size], b[size];
    std::memcpy(a, from, size);
    std::memcpy(b, from + n - size, size);
    std::memcpy(to, a, size);
    std::memcpy(to + n - size, b, size);
}
inline void copy_short(char *to, const char *from, std::size_t n)
{
    if (n >= 16) {
        copy_two<16>(to, from, n);
    } else if (n >= 8) {
        copy_two<8>(to, from, n);
    } else if (n >= 4) {
        copy_two<4>(to, from, n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

inline void out_write(const char *text, std::size_t n)
{
    using namespace out_detail;
    if (n > 32 || n > size - len)
        return write_long(text, n);
    copy_short(buf + len, text, n);
    len += n;
}

// Text gathered a piece at a time (kov's line being laid out, lower's
// comments kept past its scanner), a short piece that fits copied inline
// (the storage's size is its room).
class line_buffer {
public:
    const char *data() const { return room_.data(); }
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    void clear() { len_ = 0; }
    std::string_view view() const { return std::string_view(room_.data(), len_); }
    // the first n bytes go
    void erase_front(std::size_t n)
    {
        std::memmove(&room_[0], room_.data() + n, len_ - n);
        len_ -= n;
    }
    void append(const char *p, std::size_t n)
    {
        if (n > 32 || n > room_.size() - len_)
            return append_long(p, n);
        copy_short(&room_[len_], p, n);
        len_ += n;
    }
    // two pieces, one after the other
    void append(const char *p, std::size_t n, const char *q, std::size_t m)
    {
        if (n > 32 || m > 32 || n + m > room_.size() - len_) {
            append(p, n);
            return append(q, m);
        }
        copy_short(&room_[len_], p, n);
        copy_short(&room_[len_ + n], q, m);
        len_ += n + m;
    }

private:
    void append_long(const char *p, std::size_t n)
    {
        if (n > room_.size() - len_)
            room_.resize(std::max(2 * room_.size(), len_ + n + 64));
        std::memcpy(&room_[len_], p, n);
        len_ += n;
    }
    std::string room_;
    std::size_t len_ = 0;
};

// The reader's escapes.  NUL bytes never reach a scanner: flex takes a NUL
// for the end of its buffer and reads the match again from its start for
// each one, so a run of NULs would cost the square of its length.  The
// reader writes a run of k NULs as 0xFF, k in base 64 (digits 0x80 to 0xBF,
// the lowest first) and 0xC1, and an 0xFF as 0xFF 0xC0: bytes of no class,
// which every rule takes as it takes a NUL, so that a run costs what one NUL
// costs.  The writer turns them back; what reads the text a character at a
// time (TDL's .ASCII) takes an escape as one character.
namespace escapes {
constexpr char mark = '\xFF';
constexpr unsigned char literal = 0xC0, run_end = 0xC1;
inline bool count_digit(unsigned char c) { return c >= 0x80 && c < 0xC0; }

// The escape of a run of n NULs (n at least 1), added to `to`.
inline void append_run(std::string &to, std::size_t n)
{
    to += mark;
    for (; n; n >>= 6)
        to += static_cast<char>(0x80 | (n & 63));
    to += static_cast<char>(run_end);
}

// Where the character at i of s ends: one byte, or a whole escape.
inline std::size_t character_end(std::string_view s, std::size_t i)
{
    if (s[i] != mark)
        return i + 1;
    std::size_t e = i + 1;
    if (e < s.size() && static_cast<unsigned char>(s[e]) == literal)
        return e + 1;
    while (e < s.size() && count_digit(static_cast<unsigned char>(s[e])))
        ++e;
    return e < s.size() && static_cast<unsigned char>(s[e]) == run_end ? e + 1 : e;
}

// How many NULs the escape of a run stands for (0 for the escape of 0xFF).
inline std::size_t run_length(std::string_view run)
{
    std::size_t n = 0;
    unsigned shift = 0;
    for (std::size_t k = 1; k < run.size() && count_digit(static_cast<unsigned char>(run[k])) && shift < 60;
         ++k, shift += 6)
        n |= static_cast<std::size_t>(run[k] & 63) << shift;
    return n;
}
} // namespace escapes

// Room for n bytes, n at most the buffer's size, at the end of the output
// buffer (written out first where they do not fit), for a program that
// makes its output in place: it fills them, then calls out_wrote(n).
inline char *out_room(std::size_t n)
{
    using namespace out_detail;
    if (n > size - len)
        make_room();
    return buf + len;
}
inline void out_wrote(std::size_t n) { out_detail::len += n; }

// Input bytes that a program copies to the output itself, past the reader
// (lower's leading * lines): written as the reader gives bytes to a
// scanner, so that the writer turns them back alike.
void out_write_input(const char *text, std::size_t n);

// A fatal scanner error: the message on standard error, the output so far
// flushed, exit status 1.  flex's message for a failed buffer allocation is
// replaced by the program's own.
[[noreturn]] void scanner_fatal(const char *msg);
