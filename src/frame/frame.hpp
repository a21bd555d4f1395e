// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Shared mechanics of every exported function: byte order, wiping, the
// context lifecycle (clear, the init tests) and the status codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "tavel.h"

namespace tavel {

// The library's own byte reversal. Internal code never calls the exported
// htonl/htons, so programs that also link libc's versions are unaffected.
constexpr uint32_t bswap32(uint32_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap32(x);
#else
    return (x >> 24) | ((x >> 8) & 0xff00u) | ((x << 8) & 0xff0000u) | (x << 24);
#endif
}

inline uint32_t load_be32(const void *p) noexcept {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return bswap32(w);
}
inline void store_be32(void *p, uint32_t w) noexcept {
    w = bswap32(w);
    std::memcpy(p, &w, 4);
}
inline uint32_t load_le32(const void *p) noexcept {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void store_le32(void *p, uint32_t w) noexcept { std::memcpy(p, &w, 4); }

// Reads nwords big-endian words from bytes into host words.
inline void load_be_words(uint32_t *dst, const void *src, std::size_t nwords) noexcept {
    const auto *b = static_cast<const uint8_t *>(src);
    for (std::size_t i = 0; i < nwords; ++i) dst[i] = load_be32(b + 4 * i);
}
// Writes nwords host words as big-endian bytes.
inline void store_be_words(void *dst, const uint32_t *src, std::size_t nwords) noexcept {
    auto *b = static_cast<uint8_t *>(dst);
    for (std::size_t i = 0; i < nwords; ++i) store_be32(b + 4 * i, src[i]);
}
// Reverses the bytes of each of nwords words in place.
inline void bswap_words(uint32_t *w, std::size_t nwords) noexcept {
    for (std::size_t i = 0; i < nwords; ++i) w[i] = bswap32(w[i]);
}

// Zeroes memory in a way the compiler may not remove: a memset followed by a
// compiler barrier that claims to read the memory, so the stores are never
// dead. Inline, so the hot paths that wipe their temporaries pay no call.
#if defined(__GNUC__) || defined(__clang__)
inline void wipe(void *p, std::size_t n) noexcept {
    if (n == 0) return;
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}
#else
void wipe(void *p, std::size_t n) noexcept;  // wipe.cpp
#endif

template <class T>
inline void wipe_object(T &obj) noexcept {
    static_assert(std::is_trivially_copyable_v<T>);
    wipe(&obj, sizeof obj);
}

// Clear of any context type: every byte zero, then the type's magic.
template <class Ctx>
inline void clear_record(Ctx *ctx, uint32_t magic) noexcept {
    wipe(ctx, sizeof *ctx);
    ctx->magic = magic;
}

// The clear function of a context type: 15 for null, else clear and 0.
template <class Ctx>
inline int clear_ctx(Ctx *ctx, uint32_t magic) noexcept {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    clear_record(ctx, magic);
    return TAVEL_OK;
}

// The state tests of an init, after its pointer tests: 1 when the flag is
// set; otherwise a record with a foreign magic is cleared.
template <class Ctx>
inline int init_state_check(Ctx *ctx, uint32_t flag, uint32_t magic) noexcept {
    if (flag != 0) return TAVEL_ALREADY_INIT;
    if (ctx->magic != magic) clear_record(ctx, magic);
    return TAVEL_OK;
}

// Wipes the listed objects when it goes out of scope.
template <class... T>
class scoped_wipe {
public:
    explicit scoped_wipe(T &...objs) noexcept : objs_(objs...) {}
    ~scoped_wipe() { std::apply([](auto &...o) { (wipe(&o, sizeof o), ...); }, objs_); }
    scoped_wipe(const scoped_wipe &) = delete;
    scoped_wipe &operator=(const scoped_wipe &) = delete;

private:
    std::tuple<T &...> objs_;
};

// Overwrites the Depth bytes of stack below the caller's frame: the dead
// frames of the calls the caller made just before, with whatever registers
// they spilled there (a kernel's words, which no wipe of a named buffer
// reaches). The callee must not have been inlined into the caller.
template <std::size_t Depth>
__attribute__((noinline)) void wipe_stack() noexcept {
    unsigned char area[Depth];
    wipe(area, sizeof area);
}

// The OR of the n words, formed without a branch or an index on them.
inline uint32_t or_words(const uint32_t *x, std::size_t n) noexcept {
    uint32_t acc = 0;
    for (std::size_t i = 0; i < n; ++i) acc |= x[i];
    return acc;
}
// status when acc is 0, else 0. The one place a bit of secret-derived data
// decides a branch: a degenerate secret or result (zero, one, the point at
// infinity) is refused, and that refusal is the call's public status. The
// returned value is a constant of the path taken, so nothing secret flows on.
int status_if_zero(uint32_t acc, int status) noexcept;  // outcome.cpp

// Fills buf with bytes from the operating system's random source; false on failure.
bool os_random(void *buf, std::size_t n) noexcept;

// Low 32 bits of the time-stamp counter (the exported rdtick).
uint32_t read_tick() noexcept;

}  // namespace tavel
