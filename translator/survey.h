// The reading of a regular file by other threads than the program's own:
// the survey of the first pass, and the reading ahead of the second.
//
// The survey: the first pass's reading of a regular file by several
// threads at once.  The file is read in pieces (128 KB), each worker
// taking every n-th of them (pread) while the first pass is at most two
// rounds behind; in its piece a worker finds the whole lines, counts them,
// and marks those that the first pass must read (the look is the first
// pass's own: survey_lines).  The first pass takes the pieces in order
// (next) and reads the lines marked, and the parts of lines that cross
// from one piece into the next.
//
// A line with a NUL or an escape byte is marked, and read as the reader
// gives it (escaped).  A piece ends early at a Ctrl-Z, which ends the
// input, or where the file cannot be read: the first pass reads on from
// the start of the line that holds it through the reader, which knows
// them.  Where threads cannot be had (the page's
// module, Windows, a machine of one processor, a small file) there is no
// survey, and the first pass reads through the reader alone.
//
// The reading ahead: one thread reads the file from its start in blocks
// (256 KB, four ahead at most), and the reader takes its bytes from them
// (read_through), so that the second pass does not wait for the system to
// copy them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct surveyed_piece {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    const char *text = nullptr;
    std::size_t size = 0;
    bool first = false;    // the file's first piece: its first line begins at 0
    bool last = false;     // the file ends with it
    bool stopped = false;  // it ends at a Ctrl-Z (or a read error)
    // where its first whole line begins (none when no line ends in it), and
    // where its last one ends; from the one to the other its whole lines
    std::size_t first_start = none, last_end = 0;
    std::size_t lines = 0;    // its whole lines
    std::size_t longest = 0;  // the longest of them, its \n counted
    // the lines the first pass reads: where each begins, its number among
    // the piece's whole lines (from 0), its length (\n apart), whether it
    // holds a !, and a NUL or an escape byte; and of a line that defines its
    // label and nothing more, where the label is in it, and its symbol_hash
    // (symbols.h)
    struct mark {
        std::uint32_t at, line, len;
        bool bang = false, escaped = false, label_only = false;
        std::uint32_t label_at = 0, label_len = 0;
        std::uint64_t hash = 0;
    };
    std::vector<mark> marks;
    // the labels of the lines that define their label and nothing more,
    // each spelling once: where it first stands, its hash, and how many of
    // those lines it has (the first pass needs no more of them, when no
    // body is open in the piece)
    struct label {
        std::uint32_t at, len, times;
        std::uint64_t hash;
    };
    std::vector<label> labels;
    static constexpr std::size_t label_slots_count = 1024;  // a power of two
    std::vector<std::uint32_t> label_slots;  // (the survey's own: labels by hash)

    std::string_view label_of(const mark &m) const { return std::string_view(text + m.at + m.label_at, m.label_len); }
};

// The first pass's look at a piece: its whole lines, counted and marked.
void survey_lines(surveyed_piece &piece);

class line_survey {
public:
    line_survey();
    ~line_survey();
    line_survey(const line_survey &) = delete;
    line_survey &operator=(const line_survey &) = delete;

    // The survey of the file `fd` from the byte `start` on begins: false,
    // and no survey, where there can be none.
    bool begin(int fd, long start);
    // The next piece, in order; the one before it is given back.  The piece
    // after the last is never asked for.
    const surveyed_piece &next();
    // Where the piece that next gave last begins in the file.
    long piece_start() const;

private:
    struct workers;
    std::unique_ptr<workers> w_;
};

class read_ahead {
public:
    read_ahead();
    ~read_ahead();
    read_ahead(const read_ahead &) = delete;
    read_ahead &operator=(const read_ahead &) = delete;

    // The file `fd` is read ahead from the byte `start` on: false, and it
    // is not, where no thread can be had.
    bool begin(int fd, long start);
    // Up to max bytes, the next: fewer only at the file's end, or where a
    // read failed (`failed` set, and errno); `plain` when they hold no NUL,
    // Ctrl-Z or escape byte.
    std::size_t read(char *buf, std::size_t max, bool &failed, bool &plain);

private:
    struct reader;
    std::unique_ptr<reader> r_;
};
