// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Output files moved into place when complete.
#include "outfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

#ifdef _WIN32
int create_exclusive(const char *path, bool) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool write_all(int fd, const char *p, size_t n) {
    while (n > 0) {
        int w = _write(fd, p, n > 65536 ? 65536u : static_cast<unsigned>(n));
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
int close_fd(int fd) { return _close(fd); }
int remove_file(const char *path) { return _unlink(path); }
bool exists(const char *path) {
    struct _stati64 st;
    return _stati64(path, &st) == 0;
}
// rename does not replace an existing file on Windows: that is the no-force move.
int move_new(const char *from, const char *to) { return std::rename(from, to); }
int move_replace(const char *from, const char *to) {
    if (_unlink(to) != 0 && errno != ENOENT) return -1;
    return std::rename(from, to);
}
#else
int create_exclusive(const char *path, bool secret) {
    mode_t mode = secret ? 0600 : 0644;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
    // The mode is settled before the first byte is written.
    if (fd >= 0 && secret && fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlink(path);
        return -1;
    }
    return fd;
}
bool write_all(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
int close_fd(int fd) { return ::close(fd); }
int remove_file(const char *path) { return ::unlink(path); }
bool exists(const char *path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}
// A hard link never replaces an existing file; where the file system has no
// links, a rename after a last look.
int move_new(const char *from, const char *to) {
    if (::link(from, to) == 0) return ::unlink(from);
    if (errno == EEXIST) return -1;
    if (exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}
int move_replace(const char *from, const char *to) { return std::rename(from, to); }
#endif

}  // namespace

OutFile::~OutFile() { abort(); }

bool OutFile::open(const std::string &path, bool secret, bool force) {
    abort();
    if (path.empty()) {
        error("the output file name is empty");
        return false;
    }
    if (!force && exists(path.c_str())) {
        error("%s already exists (use --force to replace it)", path.c_str());
        return false;
    }
    path_ = path;
    tmp_ = path + ".tavel-new";
    force_ = force;
    remove_file(tmp_.c_str());
    fd_ = create_exclusive(tmp_.c_str(), secret);
    if (fd_ < 0) {
        error("%s: cannot create: %s", tmp_.c_str(), std::strerror(errno));
        tmp_.clear();
        return false;
    }
    return true;
}

bool OutFile::write(const void *p, size_t n) {
    if (fd_ < 0) return false;
    if (write_all(fd_, static_cast<const char *>(p), n)) return true;
    error("%s: write error: %s", tmp_.c_str(), std::strerror(errno));
    abort();
    return false;
}

bool OutFile::commit() {
    if (fd_ < 0) return false;
    int rc = close_fd(fd_);
    fd_ = -1;
    if (rc != 0) {
        error("%s: write error: %s", tmp_.c_str(), std::strerror(errno));
        abort();
        return false;
    }
    if ((force_ ? move_replace : move_new)(tmp_.c_str(), path_.c_str()) != 0) {
        int e = errno;
        if (e == EEXIST)
            error("%s already exists (use --force to replace it)", path_.c_str());
        else
            error("%s: cannot create: %s", path_.c_str(), std::strerror(e));
        abort();
        return false;
    }
    tmp_.clear();
    return true;
}

void OutFile::abort() {
    if (fd_ >= 0) close_fd(fd_);
    fd_ = -1;
    if (!tmp_.empty()) remove_file(tmp_.c_str());
    tmp_.clear();
}

bool write_new_file(const std::string &path, const std::string &text, bool secret, bool force) {
    OutFile f;
    return f.open(path, secret, force) && f.write(text.data(), text.size()) && f.commit();
}

}  // namespace cli
