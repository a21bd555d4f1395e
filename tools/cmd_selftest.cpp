// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// tavel selftest: the library's known-answer self tests.
#include "cli.hpp"

namespace cli {

int cmd_selftest(int argc, char **argv) {
    Args args;
    int rc = parse_command(argc, argv, nullptr, 0, args);
    if (rc >= 0) return rc;
    if (!args.positional.empty())
        return error("unexpected argument '%s'", args.positional[0].c_str());

    struct Test {
        const char *label;
        int (*run)();
    };
    static const Test tests[] = {
        {"cipher modes (Tavel_TestCryptoFunctions_)", [] { return Tavel_TestCryptoFunctions_(); }},
        {"hash, signatures, key agreement, 512-bit sets (Tavel_TestSignFunctions_(64))",
         [] { return Tavel_TestSignFunctions_(64); }},
        {"hash, signatures, key agreement, 1024-bit sets (Tavel_TestSignFunctions_(128))",
         [] { return Tavel_TestSignFunctions_(128); }},
    };
    int failed = 0;
    for (const Test &t : tests) {
        int st = t.run();
        if (st == 0) {
            std::printf("%s: OK\n", t.label);
        } else {
            std::printf("%s: FAILED (result %d)\n", t.label, st);
            ++failed;
        }
        std::fflush(stdout);
    }
    if (!finish_out()) return kExitError;
    if (failed) {
        error("%d of 3 self tests failed", failed);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
