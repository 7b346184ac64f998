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

#else

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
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

// Where the bytes of p[0..n) first hold one that the reader turns into
// others: n for none.
std::size_t first_changed(const char *p, std::size_t n)
{
    for (char c : {'\0', '\x1A', escapes::mark})
        if (const void *at = std::memchr(p, c, n))
            n = static_cast<std::size_t>(static_cast<const char *>(at) - p);
    return n;
}

// Waits until ready() holds: looked at for a while (the other side is
// mostly that near), then asleep on `wake` until it is woken, `asleep`
// set meanwhile, under `lock`.
template <class F>
void wait_until(F ready, std::mutex &lock, std::condition_variable &wake, std::atomic<bool> &asleep)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (unsigned spin = 1;; ++spin) {
        if (ready())
            return;
        if (spin % 64 == 0 && std::chrono::steady_clock::now() > until)
            break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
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
            const std::size_t kept = first_changed(p.text, got);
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
        for (unsigned k = 0; k < w->count; ++k)
            w->threads.emplace_back(&workers::work, w.get(), k);
    } catch (const std::system_error &) {
        // no threads to be had: those begun stop, and the reader reads alone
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

#endif
