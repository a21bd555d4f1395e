// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checksum lists as the coreutils checksum tools write and check them:
// "HEX  NAME" and BSD "TAG (NAME) = HEX" lines, escaped names, and --check
// with --quiet, --status, --strict and --ignore-missing.
#include <cerrno>
#include <cstring>

#include "cli.hpp"

#include <sys/stat.h>

namespace cli {

const OptionDef kSumOptions[7] = {
    {"--tag", false},    {"--zero", false, "-z"},   {"--quiet", false},
    {"--status", false}, {"--strict", false},       {"--ignore-missing", false},
    {"--check", false, "-c"}};

bool sum_options(const Args &args, bool check, SumOptions &o) {
    o.tag = args.has("--tag");
    o.zero = args.has("--zero");
    o.quiet = args.has("--quiet");
    o.status = args.has("--status");
    o.strict = args.has("--strict");
    o.ignore_missing = args.has("--ignore-missing");
    if (check && o.tag) {
        error("the --tag option is meaningless when verifying checksums");
        return false;
    }
    if (!check) {
        for (const char *only : {"--quiet", "--status", "--strict", "--ignore-missing"}) {
            if (args.has(only)) {
                error("the %s option is meaningful only when verifying checksums", only);
                return false;
            }
        }
    }
    return true;
}

namespace {

bool needs_escape(const std::string &name) {
    return name.find_first_of("\\\n\r") != std::string::npos;
}

// The name with backslash, line feed and carriage return escaped.
std::string escaped(const std::string &name) {
    std::string out;
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// "NAME: RESULT", escaped as a list line is, so that every result is one line.
void print_result(const SumOptions &o, const std::string &name, const char *result) {
    if (!o.zero && needs_escape(name))
        std::printf("\\%s: %s\n", escaped(name).c_str(), result);
    else
        std::printf("%s: %s%c", name.c_str(), result, o.zero ? '\0' : '\n');
}

bool is_hex(const std::string &s) {
    for (char c : s)
        if (!std::strchr("0123456789abcdefABCDEF", c) || c == '\0') return false;
    return true;
}

// Undoes the escapes of a name; false on an unknown one.
bool unescape(const std::string &in, bool is_escaped, std::string &name) {
    name.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (!is_escaped || c != '\\') {
            name += c;
            continue;
        }
        if (++i >= in.size()) return false;
        char e = in[i];
        if (e == '\\')
            name += '\\';
        else if (e == 'n')
            name += '\n';
        else if (e == 'r')
            name += '\r';
        else
            return false;
    }
    return !name.empty();
}

bool equal_hex(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'F') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'F') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool missing(const std::string &name) {
#ifdef _WIN32
    struct _stati64 st;
    return _stati64(name.c_str(), &st) != 0 && errno == ENOENT;
#else
    struct stat st;
    return ::stat(name.c_str(), &st) != 0 && errno == ENOENT;
#endif
}

}  // namespace

std::string format_sum_line(const Summer &s, const SumOptions &o, const std::string &hex,
                            const std::string &name) {
    bool escape = !o.zero && needs_escape(name);
    const std::string shown = escape ? escaped(name) : name;
    std::string line;
    if (escape) line += '\\';
    if (o.tag) {
        line += s.tag;
        line += " (";
        line += shown;
        line += ") = ";
        line += hex;
    } else {
        line += hex;
        line += o.one_space ? " " : "  ";
        line += shown;
    }
    line += o.zero ? '\0' : '\n';
    return line;
}

bool parse_sum_line(const std::string &line, size_t hex_digits, std::string &tag,
                    std::string &hex, std::string &name) {
    tag.clear();
    const bool is_escaped = !line.empty() && line[0] == '\\';
    const std::string body = line.substr(is_escaped ? 1 : 0);
    // BSD: TAG (NAME) = HEX
    size_t open = body.find(" (");
    if (open != std::string::npos && open > 0 && body.size() > hex_digits + 4 &&
        body.compare(body.size() - hex_digits - 4, 4, ") = ") == 0 &&
        body.find(' ') == open) {
        hex = body.substr(body.size() - hex_digits);
        if (!is_hex(hex)) return false;
        tag = body.substr(0, open);
        return unescape(body.substr(open + 2, body.size() - hex_digits - 4 - open - 2),
                        is_escaped, name);
    }
    // HEX  NAME, HEX *NAME, or HEX NAME
    if (body.size() < hex_digits + 2) return false;
    hex = body.substr(0, hex_digits);
    if (!is_hex(hex) || body[hex_digits] != ' ') return false;
    size_t start = hex_digits + 1;
    if (body[start] == ' ' || body[start] == '*') ++start;
    return unescape(body.substr(start), is_escaped, name);
}

int print_sums(const Summer &s, const SumOptions &o, const std::vector<std::string> &names) {
    int rc = kExitOk;
    for (const std::string &name : names) {
        std::string hex;
        if (s.compute(name, hex, s.user) != 0) {
            rc = kExitError;
            continue;
        }
        std::string line = format_sum_line(s, o, hex, name);
        if (!write_out(line.data(), line.size())) return kExitError;
        std::fflush(stdout);
    }
    if (!finish_out()) return kExitError;
    return rc;
}

namespace {

struct Counts {
    unsigned long bad_format = 0, mismatched = 0, unreadable = 0, ok = 0;
};

// Checks the lines of one list. False after a read error of the list.
bool check_list(const Summer &s, const SumOptions &o, const std::string &list, Counts &n,
                bool &any_line) {
    Input in;
    if (!in.open(list)) return false;
    const std::string list_name = in.is_stdin ? "standard input" : list;
    std::string line;
    for (;;) {
        int c = std::fgetc(in.fp);
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (c == EOF && std::ferror(in.fp)) {
            int e = errno;
            error("%s: read error: %s", list_name.c_str(), e ? std::strerror(e) : "unknown error");
            return false;
        }
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag, want, name;
        if (!parse_sum_line(line, s.hex_digits, tag, want, name) || !s.accept_tag(tag, s.user)) {
            ++n.bad_format;
        } else if (o.ignore_missing && missing(name)) {
            any_line = true;  // well formed, but not counted as verified
        } else {
            any_line = true;
            std::string got;
            const int r = s.compute(name, got, s.user);
            if (r != 0) {
                ++n.unreadable;
                if (!o.status) print_result(o, name, "FAILED open or read");
            } else if (equal_hex(got, want)) {
                ++n.ok;
                if (!o.status && !o.quiet) print_result(o, name, "OK");
            } else {
                ++n.mismatched;
                if (!o.status) print_result(o, name, "FAILED");
            }
            std::fflush(stdout);
        }
        line.clear();
        if (c == EOF) break;
    }
    return true;
}

}  // namespace

int run_check(const Summer &s, const SumOptions &o, const std::vector<std::string> &lists) {
    bool failed = false, unreadable_list = false;
    for (const std::string &list : lists) {
        Counts n;
        bool any_line = false;
        if (!check_list(s, o, list, n, any_line)) {
            unreadable_list = true;
            continue;
        }
        const std::string list_name = list == "-" ? "standard input" : list;
        if (!o.status) {
            if (n.bad_format)
                warning("%s: %lu line%s improperly formatted", list_name.c_str(), n.bad_format,
                        n.bad_format == 1 ? " is" : "s are");
            if (n.unreadable)
                warning("%lu listed file%s could not be read", n.unreadable,
                        n.unreadable == 1 ? "" : "s");
            if (n.mismatched)
                warning("%lu computed checksum%s did NOT match", n.mismatched,
                        n.mismatched == 1 ? "" : "s");
        }
        if (!any_line) {
            error("%s: no properly formatted checksum lines found", list_name.c_str());
            failed = true;
        } else if (o.ignore_missing && n.ok + n.mismatched + n.unreadable == 0) {
            error("%s: no file was verified", list_name.c_str());
            failed = true;
        }
        if (n.mismatched || n.unreadable || (o.strict && n.bad_format)) failed = true;
    }
    if (!finish_out() || unreadable_list) return kExitError;
    return failed ? kExitFailed : kExitOk;
}

}  // namespace cli
