// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// MAC of a whole file under the build's built-in key and initial value.
//
// Positions are 64-bit on every platform, so files of 2 GiB and more are
// measured and read in full instead of failing to report their length.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64  // 64-bit off_t for fseeko/ftello on 32-bit Linux
#endif

#include <sys/types.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>

#include "../frame/frame.hpp"
#include "file_mac.hpp"
#include "sbox.hpp"
#include "tavel_settings.hpp"

namespace tavel::cipher {
namespace {

constexpr uint8_t kFileMacKey[32] = {TAVEL_FILE_MAC_KEY_BYTES};
constexpr uint8_t kFileMacIv[8] = {TAVEL_FILE_MAC_IV_BYTES};
// Bytes read per update: with the records of the call and the update's own
// tables the call stays well within 16 KiB of stack.
constexpr std::size_t kChunk = 4096;

#if defined(_WIN32)
inline int seek64(std::FILE *f, int64_t off, int whence) { return _fseeki64(f, off, whence); }
inline int64_t tell64(std::FILE *f) { return _ftelli64(f); }
#else
static_assert(sizeof(off_t) == 8, "64-bit file positions required");
inline int seek64(std::FILE *f, int64_t off, int whence) {
    return fseeko(f, static_cast<off_t>(off), whence);
}
inline int64_t tell64(std::FILE *f) { return static_cast<int64_t>(ftello(f)); }
#endif

}  // namespace

int measure_file(std::FILE *f, int64_t *length) noexcept {
    if (seek64(f, 0, SEEK_END) != 0) return TAVEL_FILE_SEEK;
    const int64_t len = tell64(f);
    if (len < 0 || seek64(f, 0, SEEK_SET) != 0) return TAVEL_FILE_SEEK;
    *length = len;
    return TAVEL_OK;
}

namespace {

// Working records of one call, wiped on every return after the open.
struct FileMacWork {
    G28147_1989_mac_ctx mac;
    Random_ctx rng;
    G28147_1989_sbox sbox;
    uint8_t buf[kChunk];
};

// The runtime's open for binary reading, except that on POSIX systems it
// does not wait: opening a FIFO that has no writer would block until one
// appears. The descriptor is then made blocking again and read as usual (a
// FIFO fails its seek, 11, as it would after the runtime's open).
std::FILE *open_for_reading(const char *filename) noexcept {
#if defined(_WIN32)
    return std::fopen(filename, "rb");
#else
    const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int fl = ::fcntl(fd, F_GETFL);
    std::FILE *f = fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return f;
#endif
}

int mac_file(const char *filename, void *mac, FileMacWork &w) noexcept {
    std::memcpy(&w.sbox, &default_sbox, sizeof w.sbox);
    std::FILE *f = open_for_reading(filename);
    if (f == nullptr) return TAVEL_FILE_OPEN;
    int64_t length = 0;
    if (measure_file(f, &length) != TAVEL_OK) {
        std::fclose(f);
        return TAVEL_FILE_SEEK;
    }
    std::memcpy(mac, kFileMacIv, 8);
    Tavel_G28147_1989_mac_init(&w.mac, &w.sbox, &w.rng, kFileMacKey, mac);
    auto remaining = static_cast<uint64_t>(length);
    while (remaining != 0) {
        const std::size_t n = remaining < kChunk ? static_cast<std::size_t>(remaining) : kChunk;
        if (std::fread(w.buf, 1, n, f) != n) {
            std::fclose(f);
            return TAVEL_FILE_READ;
        }
        Tavel_G28147_1989_mac_update(&w.mac, w.buf, static_cast<int32_t>(n));
        remaining -= n;
    }
    if (std::fclose(f) != 0) return TAVEL_FILE_CLOSE;
    Tavel_G28147_1989_mac_final(&w.mac, mac);
    Tavel_G28147_1989_mac_clear(&w.mac);
    return TAVEL_OK;
}

}  // namespace
}  // namespace tavel::cipher

extern "C" TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_file_const(const char *filename,
                                                                    void *mac) {
    if (filename == nullptr || mac == nullptr) return TAVEL_NULL_ARG;
    tavel::cipher::FileMacWork w{};
    const int st = tavel::cipher::mac_file(filename, mac, w);
    tavel::wipe(&w, sizeof w);
    return st;
}
