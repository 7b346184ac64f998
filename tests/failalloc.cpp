// Preloaded into a filter: fails the allocation of the scanner's input buffer
// (16384 characters and its two end marks), and only that one; or, with
// FAILALLOC_SIZE set, every allocation of that many bytes.
#include <cstddef>
#include <cstdlib>

extern "C" void *__libc_malloc(std::size_t);

extern "C" void *malloc(std::size_t n)
{
    static const std::size_t failing = [] {
        const char *v = std::getenv("FAILALLOC_SIZE");
        return v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : std::size_t(16384 + 2);
    }();
    return n == failing ? nullptr : __libc_malloc(n);
}
