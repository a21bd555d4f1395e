// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checksum-style commands: tavel hash (GOST R 34.11-94) and tavel mac-file
// (the MAC of a file under the library's built-in key).
#include "cli.hpp"
#include "params.hpp"

namespace cli {
namespace {

// ---- hash -------------------------------------------------------------------
int hash_one(const std::string &name, std::string &hex, void *user) {
    Input in;
    if (!in.open(name)) return 1;
    uint8_t h[32];
    if (!hash_input(in, *static_cast<const SboxInfo *>(user), h)) return 1;
    hex = to_hex(h, sizeof h);
    return 0;
}

// ---- mac-file ---------------------------------------------------------------
const char *file_status_text(int st) {
    switch (st) {
    case TAVEL_FILE_OPEN: return "cannot open the file for reading";
    case TAVEL_FILE_SEEK: return "cannot determine the file's length";
    case TAVEL_FILE_READ: return "read error (fewer bytes than the file's length)";
    case TAVEL_FILE_CLOSE: return "closing the file failed";
    default: return status_text(st);
    }
}

int mac_file_one(const std::string &name, std::string &hex, void *) {
    uint8_t mac[8];
    int st = Tavel_G28147_1989_mac_file_const(name.c_str(), mac);
    if (st != 0) {
        error("%s: %s (%s)", name.c_str(), file_status_text(st), status_name(st));
        return 1;
    }
    hex = to_hex(mac, sizeof mac);
    return 0;
}

// Prints "SUM  NAME" for every name; errors are reported and the rest go on.
int sum_files(const std::vector<std::string> &names,
              int (*compute)(const std::string &, std::string &, void *), void *user) {
    int rc = kExitOk;
    for (const std::string &name : names) {
        std::string hex;
        if (compute(name, hex, user) != 0) {
            rc = kExitError;
            continue;
        }
        std::string line = format_sum_line(hex, name);
        if (!write_out(line.data(), line.size())) return kExitError;
        std::fflush(stdout);
    }
    if (!finish_out()) return kExitError;
    return rc;
}

}  // namespace

int cmd_hash(int argc, char **argv) {
    static const OptionDef defs[] = {{"--sbox", true}, {"--check", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    const SboxInfo *sbox = sbox_option(args.get("--sbox"));
    if (!sbox) return kExitError;
    void *user = const_cast<SboxInfo *>(sbox);
    if (const std::string *list = args.get("--check")) {
        if (!args.positional.empty())
            return error("--check LIST takes no FILE arguments");
        return run_check(*list, 64, hash_one, user);
    }
    std::vector<std::string> names = args.positional;
    if (names.empty()) names.push_back("-");
    return sum_files(names, hash_one, user);
}

int cmd_mac_file(int argc, char **argv) {
    static const OptionDef defs[] = {{"--check", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    if (const std::string *list = args.get("--check")) {
        if (!args.positional.empty())
            return error("--check LIST takes no FILE arguments");
        return run_check(*list, 16, mac_file_one, nullptr);
    }
    if (args.positional.empty()) return error("expects at least one FILE");
    for (const std::string &name : args.positional)
        if (name == "-")
            return error("standard input cannot be used: the library reads the named file");
    return sum_files(args.positional, mac_file_one, nullptr);
}

}  // namespace cli
