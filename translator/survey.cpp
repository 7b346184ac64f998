#include "survey.h"

#include <cstdlib>
#include <cstring>

#include "filter.h"

#if defined(__EMSCRIPTEN__) || defined(_WIN32)

struct line_survey::workers {};
line_survey::line_survey() = default;
line_survey::~line_survey() = default;
bool line_survey::begin(int, long) { return false; }
const surveyed_piece &line_survey::next()
{
    static const surveyed_piece nothing;
    return nothing;
}
long line_survey::piece_start() const { return 0; }

struct read_ahead::reader {};
read_ahead::read_ahead() = default;
read_ahead::~read_ahead() = default;
bool read_ahead::begin(int, long) { return false; }
std::size_t read_ahead::read(char *, std::size_t, bool &, bool &) { return 0; }

#else

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How large a piece is: 128 KB, or what the environment variable
// KOV_SURVEY_PIECE says (bytes; 0 for no survey), for the tests that cross
// many pieces' edges with small files.
std::size_t piece_bytes()
{
    static const std::size_t bytes = [] {
        const char *v = std::getenv("KOV_SURVEY_PIECE");
        char *end = nullptr;
        unsigned long long n = v ? std::strtoull(v, &end, 10) : 0;
        return v && *v && end && !*end ? static_cast<std::size_t>(std::min(n, 1ull << 30)) : std::size_t(1) << 17;
    }();
    return bytes;
}

// The survey needs a file of this many pieces at least.
constexpr long fewest_pieces = 8;
// At most this many workers (and each has two pieces in hand at most).
constexpr unsigned most_workers = 8;

// Up to n bytes of the file at `at`: fewer only at its end; a read that
// fails stops there too.
std::size_t read_at(int fd, long at, char *to, std::size_t n, bool &failed)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, to + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            failed = r < 0;
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    return got;
}

// Where the bytes of p[0..n) first hold a Ctrl-Z, which ends the input:
// n for none.
std::size_t first_ctrl_z(const char *p, std::size_t n)
{
    const void *at = std::memchr(p, '\x1A', n);
    return at ? static_cast<std::size_t>(static_cast<const char *>(at) - p) : n;
}

// Whether p[0..n) holds no byte that the reader turns into others (a NUL,
// a Ctrl-Z, the escape byte).
bool plain_bytes(const char *p, std::size_t n) { return first_ctrl_z(p, n) == n && !reader_escapes(p, n); }

// Waits until ready() holds: looked at for a while (the other side is
// mostly that near), the processor given up to any other thread between
// the looks, then asleep on `wake` until it is woken, `asleep` set
// meanwhile, under `lock`.
template <class F>
void wait_until(F ready, std::mutex &lock, std::condition_variable &wake, std::atomic<bool> &asleep)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1000);
    for (unsigned look = 1;; ++look) {
        if (ready())
            return;
        if (look % 16 == 0 && std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> hold(lock);
    asleep.store(true);
    while (!ready())
        wake.wait(hold);
    asleep.store(false);
}

// What ready() waits for has come: the side that sleeps on it, if it does,
// is woken.
void wake_up(std::mutex &lock, std::condition_variable &wake, const std::atomic<bool> &asleep)
{
    if (asleep.load()) {
        std::lock_guard<std::mutex> hold(lock);
        wake.notify_one();
    }
}

} // namespace

struct line_survey::workers {
    int fd = -1;
    long start = 0;
    std::size_t piece = 0;
    unsigned count = 0;
    struct slot {
        std::vector<char> bytes;
        surveyed_piece piece;
        std::atomic<std::size_t> holds{surveyed_piece::none};  // the number of the piece it holds, ready
    };
    // each worker's sleep
    struct sleeper {
        std::mutex lock;
        std::condition_variable wake;
        std::atomic<bool> asleep{false};
    };
    std::vector<slot> slots;  // two for each worker
    std::vector<sleeper> sleepers;  // a worker's, and last the first pass's
    std::vector<std::thread> threads;
    std::atomic<std::size_t> given{0};  // the pieces before this one are given back
    std::size_t next = 0;               // the piece that next gives
    std::atomic<bool> stop{false};

    void work(unsigned k)
    {
        sleeper &me = sleepers[k];
        for (std::size_t j = k;; j += count) {
            wait_until([&] { return stop.load() || j < given.load() + slots.size(); }, me.lock, me.wake, me.asleep);
            if (stop.load())
                return;
            slot &s = slots[j % slots.size()];
            bool failed = false;
            const long at = start + static_cast<long>(j * piece);
            std::size_t got = read_at(fd, at, s.bytes.data(), piece, failed);
            surveyed_piece &p = s.piece;
            p.text = s.bytes.data();
            p.first = j == 0;
            p.last = got < piece;
            const std::size_t kept = first_ctrl_z(p.text, got);
            p.stopped = failed || kept < got;
            p.size = kept;
            try {
                survey_lines(p);
            } catch (const std::bad_alloc &) {
                // no room for its marks: the reader reads on from the piece
                p.stopped = true;
                p.size = 0;
                p.first_start = surveyed_piece::none;
            }
            s.holds.store(j);
            sleeper &first_pass = sleepers.back();
            wake_up(first_pass.lock, first_pass.wake, first_pass.asleep);
            if (p.last || p.stopped)
                return;
        }
    }

    // The piece j, once a worker has it.
    const surveyed_piece &wait_for(std::size_t j)
    {
        slot &s = slots[j % slots.size()];
        sleeper &me = sleepers.back();
        wait_until([&] { return s.holds.load() == j; }, me.lock, me.wake, me.asleep);
        return s.piece;
    }

    // The pieces before j are given back: the worker that waits for the
    // room of piece j - 1 may go on.
    void give_back(std::size_t j)
    {
        given.store(j);
        sleeper &w = sleepers[(j - 1) % count];
        wake_up(w.lock, w.wake, w.asleep);
    }

    ~workers()
    {
        stop.store(true);
        for (sleeper &w : sleepers) {
            std::lock_guard<std::mutex> hold(w.lock);
            w.wake.notify_one();
        }
        for (std::thread &t : threads)
            t.join();
    }
};

line_survey::line_survey() = default;
line_survey::~line_survey() = default;

bool line_survey::begin(int fd, long start)
{
    const std::size_t piece = piece_bytes();
    const unsigned cores = std::thread::hardware_concurrency();
    struct stat st;
    if (piece == 0 || cores < 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_size - start) / static_cast<long>(piece) < fewest_pieces)
        return false;
    auto w = std::make_unique<workers>();
    w->fd = fd;
    w->start = start;
    w->piece = piece;
    w->count = std::min(cores, most_workers);
    w->slots = std::vector<workers::slot>(2 * w->count);
    w->sleepers = std::vector<workers::sleeper>(w->count + 1);
    for (auto &s : w->slots)
        s.bytes.resize(piece);
    try {
        w->threads.reserve(w->count);
        for (unsigned k = 0; k < w->count; ++k)
            w->threads.emplace_back(&workers::work, w.get(), k);
    } catch (...) {
        // no threads to be had (nor room for one): those begun stop, and
        // the reader reads alone
        return false;
    }
    w_ = std::move(w);
    return true;
}

const surveyed_piece &line_survey::next()
{
    const std::size_t j = w_->next++;
    if (j > 0)
        w_->give_back(j);
    return w_->wait_for(j);
}

long line_survey::piece_start() const { return w_->start + static_cast<long>((w_->next - 1) * w_->piece); }

struct read_ahead::reader {
    static constexpr std::size_t ahead = 4;
    int fd = -1;
    long start = 0;
    std::size_t block = 0;  // two pieces' size
    struct slot {
        std::vector<char> bytes;
        std::size_t got = 0;
        bool failed = false, plain = false;
        int error = 0;
        std::atomic<std::size_t> holds{surveyed_piece::none};
    };
    slot slots[ahead];
    struct sleeper {
        std::mutex lock;
        std::condition_variable wake;
        std::atomic<bool> asleep{false};
    } sleepers[2];  // the reader's, the program's
    std::atomic<std::size_t> given{0};  // the blocks before this one are given back
    std::atomic<bool> stop{false};
    std::thread thread;
    std::size_t next = 0, at = 0;  // the block being taken, and where in it
    bool taking = false, ended = false;

    void work()
    {
        sleeper &me = sleepers[0], &program = sleepers[1];
        for (std::size_t j = 0;; ++j) {
            wait_until([&] { return stop.load() || j < given.load() + ahead; }, me.lock, me.wake, me.asleep);
            if (stop.load())
                return;
            slot &s = slots[j % ahead];
            s.failed = false;
            s.got = read_at(fd, start + static_cast<long>(j * block), s.bytes.data(), block, s.failed);
            s.error = errno;
            s.plain = plain_bytes(s.bytes.data(), s.got);
            s.holds.store(j);
            wake_up(program.lock, program.wake, program.asleep);
            if (s.got < block)
                return;
        }
    }

    ~reader()
    {
        stop.store(true);
        for (sleeper &w : sleepers) {
            std::lock_guard<std::mutex> hold(w.lock);
            w.wake.notify_one();
        }
        if (thread.joinable())
            thread.join();
    }
};

read_ahead::read_ahead() = default;
read_ahead::~read_ahead() = default;

bool read_ahead::begin(int fd, long start)
{
    struct stat st;
    const std::size_t block = 2 * piece_bytes();
    if (block == 0 || std::thread::hardware_concurrency() < 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size - start < static_cast<long>(block))
        return false;
    auto r = std::make_unique<reader>();
    r->fd = fd;
    r->start = start;
    r->block = block;
    for (auto &s : r->slots)
        s.bytes.resize(block);
    try {
        r->thread = std::thread(&reader::work, r.get());
    } catch (...) {
        return false;  // no thread to be had
    }
    r_ = std::move(r);
    return true;
}

std::size_t read_ahead::read(char *buf, std::size_t max, bool &failed, bool &plain)
{
    reader &r = *r_;
    std::size_t n = 0;
    plain = true;
    while (n < max && !r.ended) {
        reader::slot &s = r.slots[r.next % reader::ahead];
        if (!r.taking) {
            reader::sleeper &me = r.sleepers[1];
            wait_until([&] { return s.holds.load() == r.next; }, me.lock, me.wake, me.asleep);
            r.taking = true;
            r.at = 0;
        }
        plain &= s.plain;
        const std::size_t k = std::min(max - n, s.got - r.at);
        std::memcpy(buf + n, s.bytes.data() + r.at, k);
        n += k;
        r.at += k;
        if (r.at < s.got)
            break;
        if (s.got < r.block) {
            // the file's end, or where it could not be read
            r.ended = true;
            if (s.failed) {
                failed = true;
                errno = s.error;
            }
            break;
        }
        // the block is taken whole: its slot goes back to the reader
        r.taking = false;
        r.given.store(++r.next);
        reader::sleeper &w = r.sleepers[0];
        wake_up(w.lock, w.wake, w.asleep);
    }
    return n;
}

#endif
