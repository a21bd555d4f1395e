// A zeroing that survives optimisation: the stores go through a volatile
// pointer, and a compiler barrier keeps them from being sunk or merged away.
#include "frame.hpp"

namespace tavel {

void wipe(void *p, std::size_t n) noexcept {
    auto *v = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
}

}  // namespace tavel
