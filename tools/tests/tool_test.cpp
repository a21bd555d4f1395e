// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Behaviour of the tavel program, run as a child process: output formats,
// error messages and exit statuses, key file permissions and round trips.
// Expected values are published known answers or calls of the library made
// here, so the program's plumbing (chunking, hex, byte order) is what is tested.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;        // exit status
    bool signaled = false;  // ended by a signal (a crash)
    std::string out, err;
};

std::string read_file(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const fs::path &p, const std::string &data) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << data;
}

// The shared hex helpers, on strings of bytes.
std::string hex(const std::string &bytes) {
    return tavel::test::to_hex(bytes.data(), bytes.size());
}

std::string unhex(const std::string &h) {
    std::vector<uint8_t> b = tavel::test::from_hex(h);
    return std::string(b.begin(), b.end());
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto &c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

unsigned count_lines(const std::string &s) {
    unsigned n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

class Tool : public ::testing::Test {
protected:
    static fs::path dir_;

    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/tavel-tool-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static fs::path path(const std::string &name) { return dir_ / name; }

    // Runs the program with ARGS and INPUT on standard input. stderr_fd >= 0
    // replaces the captured standard error (a terminal for the progress test).
    static Result run(const std::vector<std::string> &args, const std::string &input = "",
                   int stderr_fd = -1) {
        static int serial = 0;
        std::string tag = std::to_string(++serial);
        fs::path in = path("stdin." + tag), out = path("stdout." + tag),
                 err = path("stderr." + tag);
        write_file(in, input);
        Result r;
        pid_t pid = fork();
        if (pid == 0) {
            int i = open(in.c_str(), O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = stderr_fd >= 0 ? stderr_fd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(i, 0);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(TAVEL_TOOL_PATH));
            for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(TAVEL_TOOL_PATH, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.signaled = WIFSIGNALED(status);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(out);
        r.err = stderr_fd >= 0 ? std::string() : read_file(err);
        fs::remove(in);
        fs::remove(out);
        fs::remove(err);
        EXPECT_FALSE(r.signaled) << "crashed: tavel " << args.at(0);
        return r;
    }

    // An error: exit status 2, one line on stderr naming the program, nothing on stdout.
    static void expect_error(const std::vector<std::string> &args, const std::string &input = "",
                             const std::string &mention = "") {
        std::string cmd;
        for (const auto &a : args) cmd += a + " ";
        Result r = run(args, input);
        EXPECT_EQ(r.status, 2) << cmd << "\n" << r.err;
        EXPECT_EQ(count_lines(r.err), 1u) << cmd << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("tavel", 0), 0u) << cmd << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << cmd << "\n" << r.out;
        if (!mention.empty()) { EXPECT_NE(r.err.find(mention), std::string::npos) << r.err; }
    }
};

fs::path Tool::dir_;

// ---- the library, called directly for expected values ---------------------
// The test parameter set of GOST R 34.11-94, from the unit tests' reference cipher.
const tavel::test::RefCipher kTestBoxes = tavel::test::default_ref();

struct Lib {
    G28147_1989_sbox sbox{};
    Random_ctx rng{};
    Lib() { std::memcpy(sbox.rows, kTestBoxes.rows, sizeof kTestBoxes.rows); }

    std::string ecb(const std::string &key, std::string data, bool enc) {
        G28147_1989_block_ctx c{};
        Tavel_G28147_1989_block_clear(&c);
        EXPECT_EQ(Tavel_G28147_1989_block_init(&c, &sbox, &rng, key.data()), 0);
        int32_t n = static_cast<int32_t>(data.size() / 8);
        EXPECT_EQ(enc ? Tavel_G28147_1989_block_encrypt(&c, data.data(), data.data(), n)
                      : Tavel_G28147_1989_block_decrypt(&c, data.data(), data.data(), n),
                  0);
        Tavel_G28147_1989_block_clear(&c);
        return data;
    }
    std::string gamma(const std::string &key, const std::string &iv, std::string data) {
        G28147_1989_gamma_ctx c{};
        Tavel_G28147_1989_gamma_clear(&c);
        EXPECT_EQ(Tavel_G28147_1989_gamma_init(&c, &sbox, &rng, key.data(),
                                               iv.empty() ? nullptr : iv.data()),
                  0);
        EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&c, data.data(), data.data(),
                                                static_cast<int32_t>(data.size())),
                  0);
        Tavel_G28147_1989_gamma_clear(&c);
        return data;
    }
    std::string cfb(const std::string &key, const std::string &iv, std::string data, bool enc) {
        G28147_1989_gamma_ofb_ctx c{};
        Tavel_G28147_1989_gamma_ofb_clear(&c);
        EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, &rng, key.data(),
                                                   iv.empty() ? nullptr : iv.data()),
                  0);
        int32_t n = static_cast<int32_t>(data.size());
        EXPECT_EQ(enc ? Tavel_G28147_1989_gamma_ofb_encrypt(&c, data.data(), data.data(), n)
                      : Tavel_G28147_1989_gamma_ofb_decrypt(&c, data.data(), data.data(), n),
                  0);
        Tavel_G28147_1989_gamma_ofb_clear(&c);
        return data;
    }
    std::string mac(const std::string &key, const std::string &iv, const std::string &data) {
        G28147_1989_mac_ctx c{};
        Tavel_G28147_1989_mac_clear(&c);
        EXPECT_EQ(Tavel_G28147_1989_mac_init(&c, &sbox, &rng, key.data(),
                                             iv.empty() ? nullptr : iv.data()),
                  0);
        EXPECT_EQ(Tavel_G28147_1989_mac_update(&c, data.data(), static_cast<int32_t>(data.size())),
                  0);
        uint8_t m[8];
        EXPECT_EQ(Tavel_G28147_1989_mac_final(&c, m), 0);
        Tavel_G28147_1989_mac_clear(&c);
        return std::string(reinterpret_cast<char *>(m), 8);
    }
};

const std::vector<std::string> kCommands = {"rand", "ecb", "gamma", "cfb", "mac", "mac-file",
                                            "hash", "keygen", "pubkey", "sign", "verify", "dh",
                                            "selftest"};

// ---- help, version, usage errors --------------------------------------------
TEST_F(Tool, HelpAndVersion) {
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: tavel COMMAND", 0), 0u);
    for (const auto &c : kCommands) {
        EXPECT_NE(r.out.find("\n  " + c + " "), std::string::npos) << c;
        Result h = run({c, "--help"});
        EXPECT_EQ(h.status, 0) << c;
        EXPECT_EQ(h.out.rfind("Usage: tavel " + c, 0), 0u) << c << ": " << h.out;
        EXPECT_TRUE(h.err.empty()) << c;
        // --help wins over anything else on the line, as for "help CMD".
        EXPECT_EQ(run({c, "--bogus", "--help"}).out, h.out) << c;
        EXPECT_EQ(run({"help", c}).out, h.out) << c;
    }
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("tavel ", 0), 0u);
    EXPECT_EQ(count_lines(r.out), 1u);

    r = run({});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: tavel"), std::string::npos);
}

TEST_F(Tool, ErrorsAreOneLineWithStatus2) {
    const std::string key(64, 'a');
    write_file(path("notakey"), "hello\n");
    write_file(path("badpub"), "tavel-public-key-file: 1\nalgorithm: gost2001\npublic: 1234\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string mention;
    };
    const Case cases[] = {
        {{"frobnicate"}, "", "unknown command"},
        {{"--frobnicate"}, "", "unknown option"},
        {{"rand"}, "", ""},
        {{"rand", "x"}, "", "byte count"},
        {{"rand", "-1"}, "", "byte count"},
        {{"rand", "2147483648"}, "", "byte count"},
        {{"rand", "1", "2"}, "", ""},
        {{"ecb", "encrypt"}, "", "--key"},
        {{"ecb", "encrypt", "--key"}, "", "needs a value"},
        {{"ecb", "encrypt", "--key", std::string(63, 'a') + "g"}, "", "hexadecimal"},
        {{"ecb", "encrypt", "--key", std::string(62, 'a')}, "", "32 bytes"},
        {{"ecb", "encrypt", "--key", key, "--iv", "0011223344556677"}, "", "unknown option"},
        {{"ecb", "sideways", "--key", key}, "", "direction"},
        {{"ecb", "encrypt", "--key", key}, "0123456789", "8-byte blocks"},
        {{"gamma", "encrypt", "--key", key, "--iv", "00112233"}, "", "8 bytes"},
        {{"cfb", "decrypt", "--key", key, "--iv", "xx112233445566778"}, "", "hexadecimal"},
        {{"cfb", "decrypt", "--key=" + key, "--iv=00"}, "", "8 bytes"},
        {{"mac", "--key", key, path("missing").string()}, "", "cannot open"},
        {{"mac", "--key", key, "a", "b"}, "", ""},
        {{"mac-file"}, "", "FILE"},
        {{"mac-file", path("missing").string()}, "", "TAVEL_FILE_OPEN"},
        {{"mac-file", "-"}, "", "standard input"},
        {{"mac-file", "--check", path("missing").string()}, "", "cannot open"},
        {{"hash", path("missing").string()}, "", "cannot open"},
        {{"hash", "--sbox", "frobbox"}, "", "substitution box"},
        {{"gamma", "encrypt", "--key", key}, "", "--iv"},
        {{"cfb", "encrypt", "--key", key}, "", "--iv"},
        {{"ecb", "encrypt", "--key", key, "--key-file", path("notakey").string()}, "", "once"},
        {{"ecb", "encrypt", "--key-file", path("notakey").string()}, "", "32 bytes"},
        {{"hash", "--check", path("missing").string()}, "", "cannot open"},
        {{"keygen", "--alg", "rsa", "--out", path("k").string()}, "", "unknown algorithm"},
        {{"keygen", "--alg", "gost2001"}, "", "--out"},
        {{"keygen", "--alg", "gost2001", "--out", "-"}, "", "standard output"},
        {{"pubkey", path("missing").string()}, "", "cannot open"},
        {{"pubkey", path("notakey").string()}, "", "not a tavel key file"},
        {{"pubkey", path("badpub").string()}, "", "64 bytes"},
        {{"sign", "--key", path("notakey").string()}, "", "not a tavel key file"},
        {{"sign", "--key", path("badpub").string()}, "", ""},
        {{"sign"}, "", "--key"},
        {{"verify", "--pub", path("badpub").string(), "--sig", "00"}, "", "64 bytes"},
        {{"verify", "--pub", path("badpub").string()}, "", "--sig"},
        {{"dh", "--key", path("notakey").string(), "--peer", "00"}, "", ""},
        {{"selftest", "extra"}, "", "unexpected"},
    };
    for (const Case &c : cases) expect_error(c.args, c.input, c.mention);
}

// ---- rand -----------------------------------------------------------------
TEST_F(Tool, RandPrintsHexOfNBytes) {
    for (int n : {0, 1, 5, 16, 65537}) {
        Result r = run({"rand", std::to_string(n)});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 2u * n + 1) << n;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(r.out.find_first_not_of("0123456789abcdef"), 2u * n) << n;
    }
    // Each run seeds a fresh generator.
    EXPECT_NE(run({"rand", "32"}).out, run({"rand", "32"}).out);
}

// ---- block cipher modes -----------------------------------------------------
// A peer known answer (libgcrypt, Botan and Crypto++ with this S-box): key
// 000102..1f, block 0001..07 -> d48f98745d38b9d2 in their little-endian words;
// each 4-byte group reversed gives this library's big-endian interface form.
TEST_F(Tool, EcbKnownAnswerRoundTripAndLibrary) {
    const std::string key = "03020100070605040b0a09080f0e0d0c13121110171615141b1a19181f1e1d1c";
    Result r = run({"ecb", "encrypt", "--key", key}, unhex("0302010007060504"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hex(r.out), "74988fd4d2b9385d");
    EXPECT_EQ(run({"ecb", "decrypt", "--key", key}, r.out).out, unhex("0302010007060504"));

    // A partial block in a long input redirected from a file: nothing is written.
    std::string partial = random_bytes((size_t(2) << 20) + 3, 8);
    expect_error({"ecb", "encrypt", "--key", key}, partial, "8-byte blocks");

    Lib lib;
    const std::string k = random_bytes(32, 1);
    for (size_t n : {size_t(0), size_t(8), size_t(4096), (size_t(3) << 20) + 64}) {
        std::string data = random_bytes(n, static_cast<unsigned>(n));
        Result e = run({"ecb", "encrypt", "--key", hex(k)}, data);
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, lib.ecb(k, data, true)) << n;
        EXPECT_EQ(run({"ecb", "decrypt", "--key", hex(k)}, e.out).out, data) << n;
    }
}

TEST_F(Tool, GammaAndCfbStreamAsOneLibraryCall) {
    Lib lib;
    const std::string k = random_bytes(32, 2), iv = random_bytes(8, 3);
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(9), (size_t(1) << 20) + 13,
                     (size_t(2) << 20) + 5}) {
        std::string data = random_bytes(n, static_cast<unsigned>(n) + 7);
        for (bool with_iv : {true}) {
            std::vector<std::string> opt = {"--key", hex(k)};
            if (with_iv) opt.insert(opt.end(), {"--iv", hex(iv)});
            const std::string use_iv = with_iv ? iv : std::string();
            auto args = [&](const char *mode, const char *dir) {
                std::vector<std::string> a = {mode, dir};
                a.insert(a.end(), opt.begin(), opt.end());
                return a;
            };
            Result g = run(args("gamma", "encrypt"), data);
            ASSERT_EQ(g.status, 0) << g.err;
            EXPECT_EQ(g.out, lib.gamma(k, use_iv, data)) << n;
            EXPECT_EQ(run(args("gamma", "decrypt"), g.out).out, data) << n;

            Result c = run(args("cfb", "encrypt"), data);
            ASSERT_EQ(c.status, 0) << c.err;
            EXPECT_EQ(c.out, lib.cfb(k, use_iv, data, true)) << n;
            Result d = run(args("cfb", "decrypt"), c.out);
            EXPECT_EQ(d.out, data) << n;
            EXPECT_EQ(d.out, lib.cfb(k, use_iv, c.out, false)) << n;
        }
    }
    // The key from a file: 32 bytes, or their hex.
    std::string data = random_bytes(100, 9);
    write_file(path("raw.key"), k);
    write_file(path("hex.key"), hex(k) + "\n");
    const std::string want = lib.gamma(k, iv, data);
    EXPECT_EQ(run({"gamma", "encrypt", "--key-file", path("raw.key").string(), "--iv", hex(iv)}, data).out, want);
    EXPECT_EQ(run({"gamma", "encrypt", "--key-file", path("hex.key").string(), "--iv", hex(iv)}, data).out, want);
}

TEST_F(Tool, MacOfStdinAndFile) {
    Lib lib;
    const std::string k = random_bytes(32, 4), iv = random_bytes(8, 5);
    for (size_t n : {size_t(0), size_t(5), size_t(8), size_t(9), (size_t(1) << 20) + 3}) {
        std::string data = random_bytes(n, static_cast<unsigned>(n) + 11);
        write_file(path("macdata"), data);
        Result s = run({"mac", "--key", hex(k), "--iv", hex(iv)}, data);
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.out, hex(lib.mac(k, iv, data)) + "\n") << n;
        EXPECT_EQ(run({"mac", "--key", hex(k), "--iv", hex(iv), path("macdata").string()}).out,
                  s.out);
        EXPECT_EQ(run({"mac", "--key", hex(k)}, data).out, hex(lib.mac(k, "", data)) + "\n");
    }
    // The MAC of no data is the initial value.
    EXPECT_EQ(run({"mac", "--key", hex(k), "--iv", hex(iv)}).out, hex(iv) + "\n");
}

TEST_F(Tool, MacFileLinesAndCheck) {
    std::vector<std::string> names;
    std::string expected;
    for (size_t n : {size_t(0), size_t(1), size_t(16385)}) {
        std::string name = path("mf" + std::to_string(n)).string();
        write_file(name, random_bytes(n, static_cast<unsigned>(n) + 21));
        uint8_t mac[8];
        ASSERT_EQ(Tavel_G28147_1989_mac_file_const(name.c_str(), mac), 0);
        expected += hex(std::string(reinterpret_cast<char *>(mac), 8)) + "  " + name + "\n";
        names.push_back(name);
    }
    std::vector<std::string> args = {"mac-file"};
    args.insert(args.end(), names.begin(), names.end());
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    write_file(path("mf.list"), r.out);
    Result c = run({"mac-file", "--check", path("mf.list").string()});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, names[0] + ": OK\n" + names[1] + ": OK\n" + names[2] + ": OK\n");
    EXPECT_EQ(run({"mac-file", "--check", "-"}, r.out).out, c.out);

    write_file(names[1], "x");
    c = run({"mac-file", "--check", path("mf.list").string()});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, names[0] + ": OK\n" + names[1] + ": FAILED\n" + names[2] + ": OK\n");
    EXPECT_NE(c.err.find("did NOT match"), std::string::npos);
}

// ---- hash -------------------------------------------------------------------
TEST_F(Tool, HashKnownAnswersAndFormats) {
    struct Case {
        std::string name, data, digest;
    };
    const Case cases[] = {
        {"m32", "This is message, length=32 bytes",
         "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
        {"m50", "Suppose the original message has length = 50 bytes",
         "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
        {"empty", "", "891d358a84c6033cf17bac82d77bb5d6791695a08ffce3768d39fbcacf8b29bd"},
        {"one", "\x03", "08bff65fead7b35f85da5de88509124921df0acb26f32b0c9eab966436d2780e"},
    };
    std::vector<std::string> args = {"hash", "--sbox", "test"};
    std::string expected;
    for (const Case &c : cases) {
        write_file(path(c.name), c.data);
        args.push_back(path(c.name).string());
        expected += c.digest + "  " + path(c.name).string() + "\n";
        EXPECT_EQ(run({"hash"}, c.data).out, c.digest + "  -\n");
        EXPECT_EQ(run({"hash", "-"}, c.data).out, c.digest + "  -\n");
    }
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    // A long input streamed in chunks hashes as one library call over it.
    std::string big = random_bytes((size_t(3) << 20) + 17, 31);
    uint8_t h[32];
    G28147_1989_sbox sbox{};
    std::memcpy(sbox.rows, kTestBoxes.rows, sizeof kTestBoxes.rows);
    Random_ctx rng{};
    R34_11_1994_ctx ctx{};
    Tavel_R34_11_1994_clear(&ctx);
    ASSERT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr), 0);
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, big.data(), static_cast<int32_t>(big.size())), 0);
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, h), 0);
    EXPECT_EQ(run({"hash"}, big).out, hex(std::string(reinterpret_cast<char *>(h), 32)) + "  -\n");

    // One unreadable file among good ones: its error, the others' lines, status 2.
    Result m = run({"hash", path("m32").string(), path("missing").string(), path("m50").string()});
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(count_lines(m.out), 2u);
    EXPECT_EQ(count_lines(m.err), 1u);
}

TEST_F(Tool, HashCheck) {
    write_file(path("a"), "alpha");
    write_file(path("b"), "beta");
    const std::string odd = path("new\nline\\name").string();
    write_file(odd, "gamma");
    Result r = run({"hash", path("a").string(), path("b").string(), odd});
    ASSERT_EQ(r.status, 0) << r.err;
    // A name with a line break is escaped, and the line starts with a backslash.
    EXPECT_NE(r.out.find("\n\\"), std::string::npos);
    EXPECT_NE(r.out.find("new\\nline\\\\name"), std::string::npos);
    write_file(path("list"), r.out);

    Result c = run({"hash", "--check", path("list").string()});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(count_lines(c.out), 3u);
    EXPECT_EQ(c.out.rfind(path("a").string() + ": OK\n", 0), 0u);

    // Upper-case digits and CRLF line ends are accepted.
    std::string upper = r.out.substr(0, 64);
    for (auto &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    write_file(path("list2"), upper + "  " + path("a").string() + "\r\n");
    EXPECT_EQ(run({"hash", "--check", path("list2").string()}).out, path("a").string() + ": OK\n");

    // A changed file, a missing file and a malformed line each fail the check.
    write_file(path("b"), "BETA");
    fs::remove(path("a"));
    write_file(path("list"), r.out + "not a checksum line\n");
    c = run({"hash", "--check", path("list").string()});
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.out.find(path("a").string() + ": FAILED open or read\n"), std::string::npos);
    EXPECT_NE(c.out.find(path("b").string() + ": FAILED\n"), std::string::npos);
    EXPECT_NE(c.err.find("improperly formatted"), std::string::npos);

    write_file(path("list3"), "nothing here\n");
    EXPECT_EQ(run({"hash", "--check", path("list3").string()}).status, 1);
}

TEST_F(Tool, ChecksumConventions) {
    const std::string a = path("cv.a").string(), b = path("cv.b").string();
    write_file(a, "alpha");
    write_file(b, "beta");
    const std::string sums = run({"hash", a, b}).out;
    const std::string ha = sums.substr(0, 64), hb = sums.substr(sums.find('\n') + 1, 64);
    // BSD lines, NUL-ended lines, and the gostsum form (bytes reversed, one space).
    EXPECT_EQ(run({"hash", "--tag", a}).out, "GOST94 (" + a + ") = " + ha + "\n");
    EXPECT_EQ(run({"hash", "--tag", "--sbox", "cryptopro", a}).out.rfind("GOST94-CRYPTOPRO (", 0),
              0u);
    EXPECT_EQ(run({"hash", "-z", a, b}).out,
              ha + "  " + a + std::string(1, '\0') + hb + "  " + b + std::string(1, '\0'));
    std::string reversed;
    for (size_t i = 0; i < 64; i += 2) reversed = ha.substr(i, 2) + reversed;
    EXPECT_EQ(run({"hash", "--reverse", a}).out, reversed + " " + a + "\n");
    EXPECT_EQ(run({"mac-file", "--tag", a}).out.rfind("GOST28147-MAC (" + a + ") = ", 0), 0u);

    // Every form of line is read; several lists are checked in turn.
    write_file(path("cv.l1"), "GOST94 (" + a + ") = " + ha + "\n" + hb + " " + b + "\n");
    write_file(path("cv.l2"), hb + " *" + b + "\n" + "a malformed line\n");
    write_file(path("cv.l3"), reversed + " " + a + "\n");
    const std::string l1 = path("cv.l1").string(), l2 = path("cv.l2").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err_mentions;
    };
    const std::string ok_a = a + ": OK\n", ok_b = b + ": OK\n";
    const std::vector<Case> cases = {
        {{"-c", l1, l2}, 0, ok_a + ok_b + ok_b, "1 line is improperly formatted"},
        {{"--check", "--strict", l1, l2}, 1, ok_a + ok_b + ok_b, "improperly formatted"},
        {{"-c", "--quiet", l1, l2}, 0, "", "improperly formatted"},
        {{"-c", "--status", "--strict", l1, l2}, 1, "", ""},
        {{"-c", "--status", l1}, 0, "", ""},
        {{"-c", "-z", l1}, 0, a + ": OK" + std::string(1, '\0') + b + ": OK" + std::string(1, '\0'),
         ""},
        {{"-c", "--reverse", path("cv.l3").string()}, 0, ok_a, ""},
        // A BSD tag that is not the --sbox given is an improperly formatted line.
        {{"-c", "--sbox", "cryptopro", "--strict", l1}, 1, b + ": FAILED\n", "improperly"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"hash"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        std::string cmd;
        for (const auto &x : args) cmd += x + " ";
        EXPECT_EQ(r.status, c.status) << cmd << r.err;
        EXPECT_EQ(r.out, c.out) << cmd;
        if (c.err_mentions.empty()) {
            EXPECT_EQ(r.err, "") << cmd;
        } else {
            EXPECT_NE(r.err.find(c.err_mentions), std::string::npos) << cmd << r.err;
        }
    }

    // --ignore-missing: missing files are neither reported nor failed, but a
    // list of nothing but missing files verifies nothing.
    write_file(path("cv.m"), ha + "  " + path("cv.gone").string() + "\n" + ha + "  " + a + "\n");
    Result r = run({"hash", "-c", "--ignore-missing", path("cv.m").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ok_a);
    r = run({"hash", "-c", path("cv.m").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cv.gone: FAILED open or read"), std::string::npos);
    write_file(path("cv.m"), ha + "  " + path("cv.gone").string() + "\n");
    r = run({"hash", "-c", "--ignore-missing", path("cv.m").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no file was verified"), std::string::npos);

    // The check-only options without --check, --tag with it, --tag with --reverse.
    expect_error({"hash", "--quiet", a}, "", "only when verifying");
    expect_error({"hash", "--ignore-missing", a}, "", "only when verifying");
    expect_error({"hash", "-c", "--tag", l1}, "", "meaningless");
    expect_error({"hash", "--tag", "--reverse", a});
    expect_error({"mac-file", "--status", a}, "", "only when verifying");
}

// ---- keys, signatures, key agreement ---------------------------------------
std::string field(const std::string &text, const std::string &name) {
    size_t p = text.find("\n" + name + ": ");
    if (p == std::string::npos) return std::string();
    p += name.size() + 3;
    return text.substr(p, text.find('\n', p) - p);
}

TEST_F(Tool, KeysSignVerifyAgreeForEveryAlgorithm) {
    struct Alg {
        const char *name;
        size_t public_len;
        size_t shared_len;
    };
    for (const Alg &alg : {Alg{"gost94-512", 64, 64}, Alg{"gost94-1024", 128, 128}}) {
        SCOPED_TRACE(alg.name);
        const std::string a = path(std::string(alg.name) + ".a").string();
        const std::string b = path(std::string(alg.name) + ".b").string();
        Result ka = run({"keygen", "--alg", alg.name, "--out", a});
        ASSERT_EQ(ka.status, 0) << ka.err;
        struct stat st;
        ASSERT_EQ(stat(a.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const std::string key_text = read_file(a);
        const std::string secret = field(key_text, "secret");
        const std::string pub = field(key_text, "public");
        ASSERT_EQ(secret.size(), 64u);
        ASSERT_EQ(pub.size(), 2 * alg.public_len);
        // keygen prints the public key file; the secret only when asked.
        EXPECT_EQ(ka.out.find(secret), std::string::npos);
        EXPECT_EQ(field(ka.out, "public"), pub);
        EXPECT_EQ(field(ka.out, "algorithm"), alg.name);

        // An existing file is kept unless --force; the new one is 0600 again.
        Result again = run({"keygen", "--alg", alg.name, "--out", a});
        EXPECT_EQ(again.status, 2);
        EXPECT_NE(again.err.find("--force"), std::string::npos);
        EXPECT_EQ(read_file(a), key_text);
        write_file(b, "old");
        chmod(b.c_str(), 0644);
        Result kb = run({"keygen", "--alg", alg.name, "--out", b, "--force", "--show-secret"});
        ASSERT_EQ(kb.status, 0) << kb.err;
        ASSERT_EQ(stat(b.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(field(kb.out, "secret"), field(read_file(b), "secret"));
        const std::string pub_b = field(read_file(b), "public");
        EXPECT_NE(pub_b, pub);

        // pubkey: the public key file, bare hex, a written .pub file.
        Result p = run({"pubkey", a});
        ASSERT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.out, ka.out);
        EXPECT_EQ(run({"pubkey", "--hex", a}).out, pub + "\n");
        EXPECT_EQ(run({"pubkey", "--show-secret", a}).out, key_text);
        const std::string pubfile = a + ".pub";
        EXPECT_EQ(run({"pubkey", "--out", pubfile, a}).status, 0);
        EXPECT_EQ(read_file(pubfile), ka.out);
        EXPECT_EQ(run({"pubkey", "--out", pubfile, a}).status, 2);
        EXPECT_EQ(run({"pubkey", "--hex", pubfile}).out, pub + "\n");

        // sign and verify, from a file and from standard input.
        const std::string msg = random_bytes(1000, 41);
        write_file(path("msg"), msg);
        Result s = run({"sign", "--key", a, path("msg").string()});
        ASSERT_EQ(s.status, 0) << s.err;
        ASSERT_EQ(s.out.size(), 129u);
        const std::string sig = s.out.substr(0, 128);
        EXPECT_EQ(s.out.find(secret), std::string::npos);
        Result v = run({"verify", "--pub", pubfile, "--sig", sig, path("msg").string()});
        EXPECT_EQ(v.status, 0) << v.err;
        EXPECT_EQ(v.out, "OK\n");
        EXPECT_EQ(run({"verify", "--pub", a, "--sig", sig}, msg).out, "OK\n");
        Result si = run({"sign", "--key", a}, msg);
        EXPECT_EQ(run({"verify", "--pub", pubfile, "--sig", si.out.substr(0, 128)}, msg).status, 0);

        Result bad = run({"verify", "--pub", pubfile, "--sig", sig}, msg + "x");
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.out, "TAVEL_SIG_MISMATCH\n");
        Result other = run({"verify", "--pub", b, "--sig", sig}, msg);
        EXPECT_EQ(other.status, 1);
        Result zero = run({"verify", "--pub", pubfile, "--sig", std::string(128, '0')}, msg);
        EXPECT_EQ(zero.status, 1);
        EXPECT_EQ(zero.out, "TAVEL_SIG_FIRST_ZERO\n");
        Result range = run({"verify", "--pub", pubfile, "--sig", std::string(128, 'f')}, msg);
        EXPECT_EQ(range.out, "TAVEL_SIG_FIRST_RANGE\n");

        // Key agreement: both sides get the same value.
        Result ab = run({"dh", "--key", a, "--peer", pub_b});
        Result ba = run({"dh", "--key", b, "--peer", pub});
        ASSERT_EQ(ab.status, 0) << ab.err;
        EXPECT_EQ(ab.out.size(), 2 * alg.shared_len + 1);
        EXPECT_EQ(ab.out, ba.out);
        EXPECT_EQ(ab.out.find(secret), std::string::npos);
        expect_error({"dh", "--key", a, "--peer", pub.substr(2)}, "", "bytes");
        // A peer value outside the group is refused before the library sees it.
        expect_error({"dh", "--key", a, "--peer", std::string(2 * alg.public_len - 1, '0') + "1"},
                     "", "2..p-1");
        expect_error({"dh", "--key", pubfile, "--peer", pub_b}, "", "public key file");
    }
}

// GOST R 34.10-2001 keys on every named curve: PEM files, sign and verify,
// key agreement with and without a UKM.
TEST_F(Tool, Gost2001PemKeysOnEveryCurve) {
    const std::string msg = random_bytes(3000, 77);
    write_file(path("msg01"), msg);
    for (const char *curve : {"test", "cryptopro-a", "cryptopro-b", "cryptopro-c",
                              "cryptopro-xcha", "cryptopro-xchb", "tc26-256-a"}) {
        SCOPED_TRACE(curve);
        const std::string a = path(std::string(curve) + ".a.pem").string();
        const std::string b = path(std::string(curve) + ".b.pem").string();
        Result ka = run({"keygen", "--alg", "gost2001", "--curve", curve, "--out", a});
        ASSERT_EQ(ka.status, 0) << ka.err;
        Result kb = run({"keygen", "--alg", "gost2001", "--curve", curve, "--out", b});
        ASSERT_EQ(kb.status, 0) << kb.err;
        struct stat st;
        ASSERT_EQ(stat(a.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(read_file(a).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
        EXPECT_EQ(ka.out.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
        EXPECT_EQ(run({"pubkey", a}).out, ka.out);
        write_file(a + ".pub", ka.out);
        write_file(b + ".pub", kb.out);
        const std::string hex_a = run({"pubkey", "--hex", a}).out;
        ASSERT_EQ(hex_a.size(), 129u);
        EXPECT_EQ(run({"pubkey", "--hex", a + ".pub"}).out, hex_a);

        if (std::string(curve) == "tc26-256-a") {
            expect_error({"sign", "--key", a, path("msg01").string()}, "", "34.11-2012");
        } else {
            Result s = run({"sign", "--key", a, path("msg01").string()});
            ASSERT_EQ(s.status, 0) << s.err;
            ASSERT_EQ(s.out.size(), 129u);
            EXPECT_EQ(run({"verify", "--pub", a + ".pub", "--sig", s.out.substr(0, 128)}, msg).out,
                      "OK\n");
            // --out writes the 64 bytes; verify takes the file.
            const std::string sigfile = a + ".sig";
            ASSERT_EQ(run({"sign", "--key", a, "--out", sigfile}, msg).status, 0);
            EXPECT_EQ(read_file(sigfile).size(), 64u);
            EXPECT_EQ(run({"verify", "--pub", a + ".pub", "--sig", sigfile}, msg).status, 0);
            EXPECT_EQ(run({"sign", "--key", a, "--out", sigfile}, msg).status, 2);
            Result bad = run({"verify", "--pub", a + ".pub", "--sig", sigfile}, msg + "x");
            EXPECT_EQ(bad.status, 1);
            EXPECT_EQ(bad.out, "TAVEL_SIG_MISMATCH\n");
            EXPECT_EQ(run({"verify", "--pub", b + ".pub", "--sig", sigfile}, msg).status, 1);
        }

        Result ab = run({"dh", "--key", a, "--peer", b + ".pub"});
        ASSERT_EQ(ab.status, 0) << ab.err;
        EXPECT_EQ(ab.out.size(), 129u);
        EXPECT_EQ(run({"dh", "--key", b, "--peer", a + ".pub"}).out, ab.out);
        EXPECT_EQ(run({"dh", "--key", b, "--peer", hex_a.substr(0, 128)}).out, ab.out);
        Result ukm = run({"dh", "--key", a, "--peer", b + ".pub", "--ukm", "0102030405060708"});
        ASSERT_EQ(ukm.status, 0) << ukm.err;
        EXPECT_EQ(ukm.out.size(), 65u);
        EXPECT_EQ(run({"dh", "--key", b, "--peer", a + ".pub", "--ukm", "0102030405060708"}).out,
                  ukm.out);
        EXPECT_NE(run({"dh", "--key", b, "--peer", a + ".pub", "--ukm", "0102030405060709"}).out,
                  ukm.out);
    }
    // A peer on another curve is refused.
    expect_error({"dh", "--key", path("cryptopro-a.a.pem").string(), "--peer",
                  path("cryptopro-b.b.pem.pub").string()},
                 "", "other parameters");
    expect_error({"keygen", "--alg", "gost2001", "--curve", "p256", "--out", path("x").string()},
                 "", "unknown curve");
}

// Keys that must not be used: a public key that does not match the secret,
// points off the curve or at infinity, files that are not regular files.
TEST_F(Tool, BadKeysAreRefused) {
    const std::string d = "7A929ADE789BB9BE10ED359DD39A72C11B60961F49397EEE1D19CE9891EC3B28";
    const std::string qx = "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B";
    const std::string qy = "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA";
    auto keyfile = [&](const std::string &name, const std::string &pub, bool secret) {
        const std::string p = path(name).string();
        write_file(p, std::string(secret ? "tavel-key-file: 1\n" : "tavel-public-key-file: 1\n") +
                          "algorithm: gost2001\npublic: " + pub + "\n" +
                          (secret ? "secret: " + d + "\n" : ""));
        chmod(p.c_str(), 0600);
        return p;
    };
    std::string other_y = qy;
    other_y[63] = other_y[63] == '0' ? '1' : '0';
    const std::string mismatch = keyfile("mismatch.key", qx + other_y, true);
    const std::string offcurve = keyfile("off.pub", qx + other_y, false);
    const std::string infinity = keyfile("inf.pub", std::string(128, '0'), false);
    const std::string good = keyfile("good.key", qx + qy, true);
    expect_error({"sign", "--key", mismatch}, "m", "does not match");
    expect_error({"verify", "--pub", offcurve, "--sig", std::string(128, '1')}, "m", "not a point");
    expect_error({"verify", "--pub", infinity, "--sig", std::string(128, '1')}, "m", "infinity");
    expect_error({"dh", "--key", good, "--peer", qx + other_y}, "", "not a point");
    expect_error({"dh", "--key", good, "--peer", std::string(128, '0')}, "", "infinity");
    expect_error({"dh", "--key", good, "--peer", offcurve}, "", "not a point");
    // A FIFO or a directory named as a key file: refused at once, never read.
    const std::string fifo = path("key.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    expect_error({"sign", "--key", fifo}, "m", "not a regular file");
    expect_error({"pubkey", dir_.string()}, "", "not a regular file");
    // A PEM block that is not a key, and a truncated one.
    write_file(path("cert.pem"), "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    expect_error({"pubkey", path("cert.pem").string()}, "", "CERTIFICATE");
    write_file(path("short.pem"), "-----BEGIN PUBLIC KEY-----\nMGMwHAYGKoUDAgITMBIGByqF\n-----END PUBLIC KEY-----\n");
    expect_error({"pubkey", path("short.pem").string()}, "", "not a usable GOST key");
}

// The example of GOST R 34.10-2001 written as key files by hand: the format
// and byte order of the files meet the library's on a published key pair.
TEST_F(Tool, Gost2001ExampleKeyFiles) {
    const std::string d = "7A929ADE789BB9BE10ED359DD39A72C11B60961F49397EEE1D19CE9891EC3B28";
    const std::string q = "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B"
                          "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA";
    const std::string key = path("example.key").string(), pub = path("example.pub").string();
    write_file(key, "# the standard's example\ntavel-key-file: 1\nalgorithm: gost2001\n"
                    "public: " + q + "\nsecret: " + d + "\n");
    chmod(key.c_str(), 0600);
    write_file(pub, "tavel-public-key-file: 1\r\nalgorithm: gost2001\r\npublic: " + q + "\r\n");
    const std::string msg = "message to sign";
    Result s = run({"sign", "--key", key}, msg);
    ASSERT_EQ(s.status, 0) << s.err;
    Result v = run({"verify", "--pub", pub, "--sig", s.out.substr(0, 128)}, msg);
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out, "OK\n");

    // A public key file is refused where the secret is needed, and a world-readable
    // key file draws a warning.
    expect_error({"sign", "--key", pub}, msg, "public key file");
    chmod(key.c_str(), 0644);
    Result w = run({"sign", "--key", key}, msg);
    EXPECT_EQ(w.status, 0);
    EXPECT_NE(w.err.find("0600"), std::string::npos);
}

// ---- self test and progress -------------------------------------------------
TEST_F(Tool, EncryptDecryptRoundTripAndEveryAlterationRefused) {
    const fs::path key = path("crypt.key"), other = path("crypt.other"), pw = path("crypt.pw");
    write_file(key, hex(random_bytes(32, 71)) + "\n");
    write_file(other, random_bytes(32, 72));
    write_file(pw, "a passphrase\n");
    // Around the 32 bytes held back for the tag and the 1 MiB read chunk.
    for (size_t n : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33},
                     size_t{(1u << 20) - 16}, size_t{(1u << 20) + 40}}) {
        SCOPED_TRACE(n);
        const std::string plain = random_bytes(n, static_cast<unsigned>(n) + 5);
        Result e = run({"encrypt", "--key-file", key.string()}, plain);
        ASSERT_EQ(e.status, 0) << e.err;
        ASSERT_EQ(e.out.size(), n + 70);
        EXPECT_EQ(e.out.compare(0, 9, std::string("TAVELENC\x01", 9)), 0);
        // A fresh salt and IV every time.
        EXPECT_NE(run({"encrypt", "--key-file", key.string()}, plain).out, e.out);
        const fs::path c = path("crypt.c");
        write_file(c, e.out);
        Result d = run({"decrypt", "--key-file", key.string(), c.string()});
        ASSERT_EQ(d.status, 0) << d.err;
        EXPECT_TRUE(d.out == plain);
        const fs::path o = path("crypt.out");
        fs::remove(o);
        d = run({"decrypt", "--key-file", key.string(), "--out", o.string()}, e.out);
        ASSERT_EQ(d.status, 0) << d.err;
        EXPECT_TRUE(read_file(o) == plain);
        EXPECT_EQ(fs::status(o).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // Every altered byte, a cut and an added byte: status 1, nothing written.
        std::vector<std::string> bad;
        for (size_t at : {size_t{0}, size_t{8}, size_t{9}, size_t{13}, size_t{20}, size_t{33},
                          size_t{38}, e.out.size() - 33, e.out.size() - 1}) {
            if (at >= e.out.size()) continue;
            std::string b = e.out;
            b[at] = static_cast<char>(b[at] ^ 0x10);
            bad.push_back(b);
        }
        bad.push_back(e.out.substr(0, e.out.size() - 1));
        bad.push_back(e.out + "x");
        for (const std::string &b : bad) {
            write_file(c, b);
            fs::remove(o);
            for (bool to_file : {false, true}) {
                std::vector<std::string> args = {"decrypt", "--key-file", key.string(), c.string()};
                if (to_file) args.insert(args.begin() + 1, {"--out", o.string()});
                Result r = run(args);
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_TRUE(r.out.empty());
                EXPECT_EQ(count_lines(r.err), 1u) << r.err;
                EXPECT_FALSE(fs::exists(o));
                EXPECT_FALSE(fs::exists(o.string() + ".tavel-new"));
            }
        }
        write_file(c, e.out);
        Result w = run({"decrypt", "--key-file", other.string(), c.string()});
        EXPECT_EQ(w.status, 1);
        EXPECT_TRUE(w.out.empty());
    }
    // A passphrase; the wrong one, and the wrong kind of key.
    const std::string plain = random_bytes(5000, 9);
    Result e = run({"encrypt", "--pass-file", pw.string()}, plain);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(run({"decrypt", "--pass-file", pw.string()}, e.out).out, plain);
    write_file(path("crypt.pw2"), "another passphrase\n");
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"decrypt", "--pass-file", path("crypt.pw2").string()},
             {"decrypt", "--key-file", key.string()}}) {
        Result r = run(args, e.out);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // An existing output is kept without --force, replaced with it.
    const fs::path o = path("crypt.keep");
    write_file(o, "old");
    expect_error({"decrypt", "--pass-file", pw.string(), "--out", o.string()}, e.out,
                 "already exists");
    EXPECT_EQ(read_file(o), "old");
    EXPECT_EQ(run({"decrypt", "--pass-file", pw.string(), "--out", o.string(), "--force"}, e.out)
                  .status,
              0);
    EXPECT_TRUE(read_file(o) == plain);
    expect_error({"encrypt", "--key-file", key.string(), "--pass-file", pw.string()}, plain);
    expect_error({"encrypt", "--key-file", path("missing").string()}, plain);
}

TEST_F(Tool, Selftest) {
    Result r = run({"selftest"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(count_lines(r.out), 3u);
    size_t ok = 0;
    for (size_t p = r.out.find(": OK\n"); p != std::string::npos; p = r.out.find(": OK\n", p + 1))
        ++ok;
    EXPECT_EQ(ok, 3u);
}

TEST_F(Tool, ProgressOnlyOnATerminalAndOnlyForLargeInputs) {
    const std::string big = random_bytes((size_t(64) << 20) + (size_t(1) << 20), 51);
    write_file(path("big"), big);
    write_file(path("small"), big.substr(0, size_t(64) << 20));
    Result quiet = run({"hash", path("big").string()});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.err.empty());

    // mac-file, whose file the library reads, as the commands that read their own.
    for (const char *cmd : {"hash", "mac-file"})
    for (const char *name : {"big", "small"}) {
        SCOPED_TRACE(cmd);
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        Result r = run({cmd, path(name).string()}, "", slave);
        close(slave);
        std::string tty;
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) tty.append(buf, static_cast<size_t>(n));
        close(master);
        EXPECT_EQ(r.status, 0);
        if (std::string(name) == "big" && std::string(cmd) == "hash") {
            EXPECT_EQ(r.out, quiet.out);
        }
        bool shown = tty.find("MiB") != std::string::npos;
        EXPECT_EQ(shown, std::string(name) == "big") << tty;
    }
}

}  // namespace
