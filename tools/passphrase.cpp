// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Passphrases from a file or from the terminal, with echo turned off.
#include "passphrase.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli.hpp"
#include "keyfile.hpp"

#ifdef _WIN32
#include <conio.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

std::string g_pass_file;
bool g_have_pass_file = false;

constexpr size_t kMaxPassphrase = 1024;

// One line from the terminal without echo; false when there is no terminal.
bool ask(const char *prompt, std::string &out) {
    out.clear();
    out.reserve(kMaxPassphrase + 1);
#ifdef _WIN32
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    for (;;) {
        int c = _getch();
        if (c == '\r' || c == '\n' || c == EOF) break;
        if (c == 3) return false;  // Ctrl-C
        if (c == '\b') {
            if (!out.empty()) out.pop_back();
            continue;
        }
        if (out.size() < kMaxPassphrase) out += static_cast<char>(c);
    }
    std::fputs("\n", stderr);
    return true;
#else
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    struct termios old;
    bool restore = tcgetattr(fd, &old) == 0;
    if (restore) {
        struct termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ssize_t w = ::write(fd, prompt, std::strlen(prompt));
    (void)w;
    bool ok = false;
    for (;;) {
        char c;
        ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (c == '\n') {
            ok = true;
            break;
        }
        if (out.size() < kMaxPassphrase) out += c;
    }
    if (restore) tcsetattr(fd, TCSAFLUSH, &old);
    ::close(fd);
    if (!ok) wipe(out);
    return ok;
#endif
}

}  // namespace

void set_pass_file(const std::string *path) {
    g_have_pass_file = path != nullptr;
    g_pass_file = path ? *path : std::string();
}

bool read_passphrase(const char *what, bool confirm, std::string &out) {
    wipe(out);
    if (g_have_pass_file) {
        std::string text;
        if (!read_small_file(g_pass_file, text, nullptr)) return false;
        size_t end = text.find('\n');
        if (end == std::string::npos) end = text.size();
        if (end > 0 && text[end - 1] == '\r') --end;
        out.reserve(end + 1);
        out.assign(text, 0, end);
        wipe(text);
        if (out.empty()) {
            error("%s: the first line (the passphrase) is empty", g_pass_file.c_str());
            return false;
        }
        return true;
    }
    std::string prompt = std::string("Passphrase for ") + what + ": ";
    if (!ask(prompt.c_str(), out)) {
        error("a passphrase is needed for %s: give --pass-file FILE (no terminal to ask on)",
              what);
        return false;
    }
    if (out.empty()) {
        error("an empty passphrase is refused");
        return false;
    }
    if (confirm) {
        std::string again;
        if (!ask("Again: ", again) || again != out) {
            wipe(again);
            wipe(out);
            error("the two passphrases differ");
            return false;
        }
        wipe(again);
    }
    return true;
}

}  // namespace cli
