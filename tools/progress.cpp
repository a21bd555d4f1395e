// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The progress line of long inputs, on a terminal only.
#include "cli.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {

namespace {
constexpr uint64_t kProgressThreshold = 64ull << 20;  // inputs over 64 MiB
constexpr uint64_t kProgressStep = 16ull << 20;        // one update per 16 MiB

bool stderr_is_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}
}  // namespace

Progress::Progress(const std::string &name, int64_t total)
    : name_(name == "-" ? std::string("standard input") : name), total_(total),
      next_(kProgressStep), tty_(stderr_is_terminal()) {}

Progress::~Progress() { done(); }

bool Progress::wanted(int64_t total) {
    return total > static_cast<int64_t>(kProgressThreshold) && stderr_is_terminal();
}

void Progress::advance(size_t n) {
    seen_ += n;
    if (!tty_ || seen_ < next_) return;
    next_ = seen_ + kProgressStep;
    bool big = total_ >= 0 ? static_cast<uint64_t>(total_) > kProgressThreshold
                           : seen_ > kProgressThreshold;
    if (!big) return;
    unsigned long long mib = static_cast<unsigned long long>(seen_ >> 20);
    if (total_ > 0) {
        unsigned long long all = static_cast<unsigned long long>(total_) >> 20;
        unsigned pct = static_cast<unsigned>(seen_ * 100 / static_cast<uint64_t>(total_));
        std::fprintf(stderr, "\rtavel: %s: %llu of %llu MiB (%u%%) ", name_.c_str(), mib, all,
                     pct);
    } else {
        std::fprintf(stderr, "\rtavel: %s: %llu MiB ", name_.c_str(), mib);
    }
    std::fflush(stderr);
    shown_ = true;
}

void Progress::done() {
    if (!shown_) return;
    // Blank the line so that the result lines that follow start clean.
    std::string blank(name_.size() + 48, ' ');
    std::fprintf(stderr, "\r%s\r", blank.c_str());
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace cli
