// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Binary input and output: named files or the standard streams.
#include <cerrno>
#include <cstring>

#include "cli.hpp"

#ifdef _WIN32
#include <io.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

void set_binary_stdio() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

namespace {
// Length of the open file when it is a regular file, else -1.
int64_t regular_file_size(std::FILE *fp) {
#ifdef _WIN32
    struct _stati64 st;
    if (_fstati64(_fileno(fp), &st) != 0) return -1;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return static_cast<int64_t>(st.st_size);
#else
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
#endif
}
}  // namespace

Input::~Input() { close(); }

bool Input::open(const std::string &file) {
    close();
    name = file;
    if (file == "-") {
        fp = stdin;
        is_stdin = true;
    } else {
        fp = std::fopen(file.c_str(), "rb");
        if (!fp) {
            error("%s: cannot open: %s", file.c_str(), std::strerror(errno));
            return false;
        }
        is_stdin = false;
    }
    size = regular_file_size(fp);
    return true;
}

long long Input::read(void *buf, size_t n) {
    errno = 0;
    size_t got = std::fread(buf, 1, n, fp);
    if (got < n && std::ferror(fp)) {
        int e = errno;
        error("%s: read error: %s", is_stdin ? "standard input" : name.c_str(),
              e ? std::strerror(e) : "unknown error");
        return -1;
    }
    return static_cast<long long>(got);
}

void Input::close() {
    if (fp && !is_stdin) std::fclose(fp);
    fp = nullptr;
}

bool write_out(const void *p, size_t n) {
    if (n == 0) return true;
    if (std::fwrite(p, 1, n, stdout) != n) {
        error("write error on standard output: %s", std::strerror(errno));
        return false;
    }
    return true;
}

bool finish_out() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        error("write error on standard output: %s", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace cli
