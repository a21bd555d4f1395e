// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checksum-style commands: tavel hash (GOST R 34.11-94) and tavel mac-file
// (the MAC of a file under the library's built-in key).
#include <algorithm>
#include <cctype>

#include "cli.hpp"
#include "params.hpp"

namespace cli {
namespace {

// The options of a checksum command: its own, then the shared ones.
template <size_t N>
std::vector<OptionDef> with_sum_options(const OptionDef (&own)[N]) {
    std::vector<OptionDef> defs(own, own + N);
    defs.insert(defs.end(), std::begin(kSumOptions), std::end(kSumOptions));
    return defs;
}

// ---- hash -------------------------------------------------------------------
struct HashSum {
    const SboxInfo *chosen;  // --sbox, or the default
    const SboxInfo *sbox;    // of the line being checked
    bool sbox_given;  // --sbox: BSD lines must name this one
    bool reverse;     // --reverse: the bytes in the order gostsum prints
    std::string tag;
};

// The BSD tag of hash parameters, as rhash writes them: GOST94 for the test
// parameters, GOST94-CRYPTOPRO, and GOST94-NAME for the others.
std::string hash_tag(const SboxInfo &s) {
    if (&s == &test_sbox()) return "GOST94";
    std::string t = "GOST94-";
    for (const char *c = s.name; *c; ++c) t += static_cast<char>(std::toupper(*c));
    return t;
}

int hash_one(const std::string &name, std::string &hex, void *user) {
    const HashSum &h = *static_cast<const HashSum *>(user);
    Input in;
    if (!in.open(name)) return 1;
    uint8_t d[32];
    if (!hash_input(in, *h.sbox, d)) return 1;
    if (h.reverse) std::reverse(d, d + 32);
    hex = to_hex(d, sizeof d);
    return 0;
}

bool hash_accepts(const std::string &tag, void *user) {
    HashSum &h = *static_cast<HashSum *>(user);
    h.sbox = h.chosen;
    if (h.sbox_given || tag.empty()) return tag.empty() || tag == h.tag;
    // Without --sbox, the line's tag names the parameters.
    for (const char *name : {"test", "cryptopro", "cryptopro-a", "cryptopro-b", "cryptopro-c",
                             "cryptopro-d", "tc26-z"}) {
        const SboxInfo *s = find_sbox(name);
        if (tag == hash_tag(*s)) {
            h.sbox = s;
            return true;
        }
    }
    return false;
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
    int st = mac_file_with_progress(name, mac);
    if (st != 0) {
        error("%s: %s (%s)", name.c_str(), file_status_text(st), status_name(st));
        return 1;
    }
    hex = to_hex(mac, sizeof mac);
    return 0;
}

constexpr const char *kMacTag = "GOST28147-MAC";

bool mac_accepts(const std::string &tag, void *) { return tag.empty() || tag == kMacTag; }

}  // namespace

int cmd_hash(int argc, char **argv) {
    static const OptionDef own[] = {{"--sbox", true}, {"--reverse", false}};
    static const std::vector<OptionDef> defs = with_sum_options(own);
    Args args;
    int rc = parse_command(argc, argv, defs.data(), defs.size(), args);
    if (rc >= 0) return rc;
    const bool check = args.has("--check");
    SumOptions o;
    if (!sum_options(args, check, o)) return kExitError;
    const SboxInfo *sbox = sbox_option(args.get("--sbox"));
    HashSum h{sbox, sbox, args.has("--sbox"), args.has("--reverse"), ""};
    if (!h.sbox) return kExitError;
    if (h.reverse && o.tag) return error("--reverse cannot be combined with --tag");
    o.one_space = h.reverse;
    h.tag = hash_tag(*h.sbox);
    Summer s{64, h.tag.c_str(), hash_one, hash_accepts, &h};
    std::vector<std::string> names = args.positional;
    if (names.empty()) names.push_back("-");
    return check ? run_check(s, o, names) : print_sums(s, o, names);
}

int cmd_mac_file(int argc, char **argv) {
    Args args;
    int rc = parse_command(argc, argv, kSumOptions, std::size(kSumOptions), args);
    if (rc >= 0) return rc;
    const bool check = args.has("--check");
    SumOptions o;
    if (!sum_options(args, check, o)) return kExitError;
    Summer s{16, kMacTag, mac_file_one, mac_accepts, nullptr};
    if (check) {
        std::vector<std::string> lists = args.positional;
        if (lists.empty()) lists.push_back("-");
        return run_check(s, o, lists);
    }
    if (args.positional.empty()) return error("expects at least one FILE");
    for (const std::string &name : args.positional)
        if (name == "-")
            return error("standard input cannot be used: the library reads the named file");
    return print_sums(s, o, args.positional);
}

}  // namespace cli
