// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher/file_mac.hpp"
#include "cipher/sbox.hpp"
#include "modes_reference.hpp"
#include "support/test_support.hpp"
#include "tavel.h"
#include "tavel_settings.hpp"

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace ref = tavel::modes_ref;
using tavel::test::from_hex;
using tavel::test::to_hex;

const uint8_t kKey[32] = {TAVEL_FILE_MAC_KEY_BYTES};
const uint8_t kIv[8] = {TAVEL_FILE_MAC_IV_BYTES};

struct TempFile {
    fs::path path;
    explicit TempFile(const std::string &name) {
        std::string file = "tavel_file_mac_";
        file += std::to_string(static_cast<long>(::getpid()));
        file += '_';
        file += name;
        path = fs::temp_directory_path() / file;
    }
    ~TempFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
    void write(const std::vector<uint8_t> &data) const {
        std::FILE *f = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!data.empty()) {
            ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
        }
        ASSERT_EQ(std::fclose(f), 0);
    }
};

// The MAC mode over the same bytes, the built-in key and IV and default_sbox,
// in one update.
std::string memory_mac(const std::vector<uint8_t> &data) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_mac_ctx c;
    Tavel_G28147_1989_mac_clear(&c);
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&c, &sbox, &rng, kKey, kIv), 0);
    if (!data.empty())
        Tavel_G28147_1989_mac_update(&c, data.data(), static_cast<int32_t>(data.size()));
    uint8_t m[8];
    Tavel_G28147_1989_mac_final(&c, m);
    return to_hex(m, 8);
}

TEST(FileMac, SettingsAreTheDefaults) {
    // The build's defaults; a build configured with other values skips this.
    if (std::string(TAVEL_FILE_MAC_KEY_HEX) !=
            "0b1f9e3bf584419f3d0584802067063b3b99a82fad85b3143309b35e0904aab1" ||
        std::string(TAVEL_FILE_MAC_IV_HEX) != "92701289f6d7cb14")
        GTEST_SKIP() << "built with a non-default file MAC key or IV";
    EXPECT_EQ(to_hex(kKey, 32), TAVEL_FILE_MAC_KEY_HEX);
    EXPECT_EQ(to_hex(kIv, 8), TAVEL_FILE_MAC_IV_HEX);
}

TEST(FileMac, EqualsInMemoryMacAcrossChunkBoundaries) {
    for (std::size_t n : {0u, 1u, 8u, 9u, 16383u, 16384u, 16385u, 32768u, 40000u}) {
        const auto data = ref::pattern(n, static_cast<uint32_t>(n) + 1);
        TempFile f("sizes_" + std::to_string(n));
        f.write(data);
        uint8_t m[8];
        ASSERT_EQ(Tavel_G28147_1989_mac_file_const(f.path.string().c_str(), m), TAVEL_OK);
        EXPECT_EQ(to_hex(m, 8), memory_mac(data)) << n;
        if (n == 0) {
            EXPECT_EQ(to_hex(m, 8), to_hex(kIv, 8));
        }
    }
}

TEST(FileMac, StatusCodes) {
    uint8_t m[8];
    std::memset(m, 0x77, 8);
    const TempFile missing("does_not_exist");
    EXPECT_EQ(Tavel_G28147_1989_mac_file_const(missing.path.string().c_str(), m),
              TAVEL_FILE_OPEN);
    EXPECT_EQ(to_hex(m, 8), "7777777777777777");
    EXPECT_EQ(Tavel_G28147_1989_mac_file_const(nullptr, m), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_file_const(missing.path.string().c_str(), nullptr),
              TAVEL_NULL_ARG);
#if defined(__linux__)
    // A pipe opens but cannot be positioned: 11, mac untouched.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string pipe_name = "/proc/self/fd/" + std::to_string(fds[0]);
    EXPECT_EQ(Tavel_G28147_1989_mac_file_const(pipe_name.c_str(), m), TAVEL_FILE_SEEK);
    EXPECT_EQ(to_hex(m, 8), "7777777777777777");
    ::close(fds[0]);
    ::close(fds[1]);
    // A FIFO without a writer: the open does not wait for one; 11 as for the pipe.
    const TempFile fifo("fifo");
    ASSERT_EQ(::mkfifo(fifo.path.string().c_str(), 0600), 0);
    EXPECT_EQ(Tavel_G28147_1989_mac_file_const(fifo.path.string().c_str(), m), TAVEL_FILE_SEEK);
    EXPECT_EQ(to_hex(m, 8), "7777777777777777");
    // A directory opens for reading on Linux, and its reads fail: 12, with
    // mac holding the initial value. Other outcomes are allowed where the
    // file system reports no length for it.
    const int st = Tavel_G28147_1989_mac_file_const(fs::temp_directory_path().string().c_str(), m);
    EXPECT_NE(st, TAVEL_OK);
    if (st == TAVEL_FILE_OPEN || st == TAVEL_FILE_SEEK) {
        EXPECT_EQ(to_hex(m, 8), "7777777777777777");
    } else {
        EXPECT_EQ(st, TAVEL_FILE_READ);
        EXPECT_EQ(to_hex(m, 8), to_hex(kIv, 8));
    }
#endif
}

#if !defined(_WIN32)
// A sparse file of the given size with a few marked bytes; false where the
// file system cannot hold one cheaply.
struct SparseFile : TempFile {
    uint64_t size;
    static constexpr uint8_t kMark[3] = {0xa5, 0x5a, 0xc3};
    std::vector<uint64_t> marks;
    bool ok = false;
    SparseFile(const std::string &name, uint64_t n) : TempFile(name), size(n) {
        marks = {0, (uint64_t{1} << 31) - 1, (uint64_t{1} << 31), n - 1};
        const int fd = ::open(path.string().c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (fd < 0) return;
        ok = ::ftruncate(fd, static_cast<off_t>(n)) == 0;
        for (uint64_t pos : marks)
            ok = ok && ::pwrite(fd, &kMark[pos % 3], 1, static_cast<off_t>(pos)) == 1;
        struct stat st {};
        ok = ok && ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_blocks) * 512 < n / 16;
        ::close(fd);
    }
};

// Lengths of 2 GiB and more are measured in full: a file just over 4 GiB
// would read as a tiny length through a 32-bit position.
TEST(FileMac, MeasuresLengthsBeyond32Bits) {
    for (uint64_t size : {(uint64_t{1} << 31) + 8, (uint64_t{1} << 32) + 12345}) {
        SparseFile f("measure", size);
        if (!f.ok) GTEST_SKIP() << "no sparse files here";
        std::FILE *fp = std::fopen(f.path.string().c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        int64_t len = -1;
        EXPECT_EQ(tavel::cipher::measure_file(fp, &len), TAVEL_OK);
        EXPECT_EQ(static_cast<uint64_t>(len), size);
        uint8_t first = 0;
        EXPECT_EQ(std::fread(&first, 1, 1, fp), 1u);  // back at the start
        EXPECT_EQ(first, SparseFile::kMark[0]);
        std::fclose(fp);
    }
}

// The whole MAC of a file over 2 GiB against the in-memory MAC of the same
// content. Reading and MACing 2 GiB twice takes tens of seconds, so it is
// outside the default run: --gtest_also_run_disabled_tests runs it.
TEST(FileMac, DISABLED_MacOfFileOver2GiB) {
    SparseFile f("long", (uint64_t{1} << 31) + 8);
    if (!f.ok) GTEST_SKIP() << "no sparse files here";
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_mac_ctx c;
    Tavel_G28147_1989_mac_clear(&c);
    Tavel_G28147_1989_mac_init(&c, &sbox, &rng, kKey, kIv);
    std::vector<uint8_t> chunk(1 << 20);
    for (uint64_t off = 0; off < f.size; off += chunk.size()) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), f.size - off));
        std::fill(chunk.begin(), chunk.end(), 0);
        for (uint64_t pos : f.marks)
            if (pos >= off && pos < off + n) chunk[pos - off] = SparseFile::kMark[pos % 3];
        Tavel_G28147_1989_mac_update(&c, chunk.data(), static_cast<int32_t>(n));
    }
    uint8_t expect[8], got[8];
    Tavel_G28147_1989_mac_final(&c, expect);
    ASSERT_EQ(Tavel_G28147_1989_mac_file_const(f.path.string().c_str(), got), TAVEL_OK);
    EXPECT_EQ(to_hex(got, 8), to_hex(expect, 8));
}
#endif

}  // namespace
