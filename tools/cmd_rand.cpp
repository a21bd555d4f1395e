// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// tavel rand N: random bytes from a fresh generator, as hex.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli.hpp"

namespace cli {

int cmd_rand(int argc, char **argv) {
    Args args;
    int rc = parse_command(argc, argv, nullptr, 0, args);
    if (rc >= 0) return rc;
    if (args.positional.size() != 1)
        return error("expects one argument, the number of bytes (see 'tavel rand --help')");

    const std::string &text = args.positional[0];
    char *end = nullptr;
    errno = 0;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '+' || text[0] == '-' || errno == ERANGE ||
        n < 0 || n > 2147483647LL)
        return error("'%s' is not a byte count from 0 to 2147483647", text.c_str());

    Random_ctx rng;
    std::memset(&rng, 0, sizeof rng);
    // Draws in chunks that are multiples of 4 bytes: the output is then the same
    // byte string that one call of Tavel_Random_Fill for all N bytes would give.
    constexpr size_t kRandChunk = 1u << 16;
    std::vector<uint8_t> buf(kRandChunk);
    long long left = n;
    bool ok = true;
    while (ok && left > 0) {
        size_t take = left < static_cast<long long>(kRandChunk) ? static_cast<size_t>(left)
                                                                 : kRandChunk;
        int st = Tavel_Random_Fill(&rng, buf.data(), static_cast<int32_t>(take));
        if (st != 0) {
            library_error("Tavel_Random_Fill", st);
            ok = false;
            break;
        }
        std::string hex = to_hex(buf.data(), take);
        ok = write_out(hex.data(), hex.size());
        wipe(hex);
        left -= static_cast<long long>(take);
    }
    if (ok) ok = write_out("\n", 1);
    wipe(buf);
    wipe(&rng, sizeof rng);
    if (!ok) return kExitError;
    return finish_out() ? kExitOk : kExitError;
}

}  // namespace cli
