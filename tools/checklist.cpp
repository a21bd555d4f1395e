// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checksum lists: "HEX  NAME" lines as the coreutils checksum tools write
// them, and the --check run over such a list.
#include <cerrno>
#include <cstring>

#include "cli.hpp"

namespace cli {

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

// "NAME: RESULT", escaped as the list line was, so that every result is one line.
void print_result(const std::string &name, const char *result) {
    if (needs_escape(name))
        std::printf("\\%s: %s\n", escaped(name).c_str(), result);
    else
        std::printf("%s: %s\n", name.c_str(), result);
}
}  // namespace

std::string format_sum_line(const std::string &hex, const std::string &name) {
    bool escape = needs_escape(name);
    std::string line;
    if (escape) line += '\\';
    line += hex;
    line += "  ";
    line += escape ? escaped(name) : name;
    line += '\n';
    return line;
}

bool parse_sum_line(const std::string &line, size_t hex_digits, std::string &hex,
                    std::string &name) {
    size_t pos = 0;
    bool is_escaped = !line.empty() && line[0] == '\\';
    if (is_escaped) pos = 1;
    if (line.size() < pos + hex_digits + 3) return false;
    hex = line.substr(pos, hex_digits);
    for (char c : hex)
        if (!std::strchr("0123456789abcdefABCDEF", c)) return false;
    pos += hex_digits;
    // Two spaces, or a space and the '*' of binary mode.
    if (line[pos] != ' ' || (line[pos + 1] != ' ' && line[pos + 1] != '*')) return false;
    pos += 2;
    name.clear();
    for (; pos < line.size(); ++pos) {
        char c = line[pos];
        if (is_escaped && c == '\\') {
            if (++pos >= line.size()) return false;
            char e = line[pos];
            if (e == '\\')
                name += '\\';
            else if (e == 'n')
                name += '\n';
            else if (e == 'r')
                name += '\r';
            else
                return false;
        } else {
            name += c;
        }
    }
    return !name.empty();
}

namespace {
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
}  // namespace

int run_check(const std::string &list, size_t hex_digits,
              int (*compute)(const std::string &name, std::string &hex, void *user),
              void *user) {
    Input in;
    if (!in.open(list)) return kExitError;
    const std::string list_name = in.is_stdin ? "standard input" : list;

    unsigned long lines = 0, bad_format = 0, mismatched = 0, unreadable = 0, ok = 0;
    std::string line;
    bool read_error = false;
    int read_errno = 0;
    for (;;) {
        int c = std::fgetc(in.fp);
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (c == EOF && std::ferror(in.fp)) {
            read_error = true;
            read_errno = errno;
            break;
        }
        if (c == EOF && line.empty()) break;
        ++lines;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string want, name;
        if (!parse_sum_line(line, hex_digits, want, name)) {
            ++bad_format;
        } else {
            std::string got;
            if (compute(name, got, user) != 0) {
                ++unreadable;
                print_result(name, "FAILED open or read");
            } else if (equal_hex(got, want)) {
                ++ok;
                print_result(name, "OK");
            } else {
                ++mismatched;
                print_result(name, "FAILED");
            }
            std::fflush(stdout);
        }
        line.clear();
        if (c == EOF) break;
    }
    in.close();
    if (read_error)
        return error("%s: read error: %s", list_name.c_str(),
                     read_errno ? std::strerror(read_errno) : "unknown error");
    if (!finish_out()) return kExitError;

    if (bad_format)
        warning("%s: %lu line%s improperly formatted", list_name.c_str(), bad_format,
                bad_format == 1 ? " is" : "s are");
    if (unreadable)
        warning("%lu listed file%s could not be read", unreadable, unreadable == 1 ? "" : "s");
    if (mismatched)
        warning("%lu computed checksum%s did NOT match", mismatched,
                mismatched == 1 ? "" : "s");
    if (ok + mismatched + unreadable == 0) {
        error("%s: no properly formatted checksum lines found", list_name.c_str());
        return kExitFailed;
    }
    (void)lines;
    return (bad_format || unreadable || mismatched) ? kExitFailed : kExitOk;
}

}  // namespace cli
