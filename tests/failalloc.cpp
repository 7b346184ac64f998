// Preloaded into a filter: fails the allocation of the scanner's input buffer
// (16384 characters and its two end marks), and only that one.
#include <cstddef>

extern "C" void *__libc_malloc(std::size_t);

extern "C" void *malloc(std::size_t n)
{
    return n == 16384 + 2 ? nullptr : __libc_malloc(n);
}
