// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The file MAC of the library with a progress line. The library reads the
// file itself; on Linux the program runs the call on a second thread and
// follows the position of the library's descriptor of the file in
// /proc/self/fdinfo. Elsewhere, or when no line would be shown, the call is
// made directly.
#include <cstring>
#include <string>

#include "cli.hpp"

#ifdef __linux__
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#endif

namespace cli {

#ifdef __linux__
namespace {

// The read position of the descriptor open on the file (dev, ino), or -1.
long long position_of(dev_t dev, ino_t ino) {
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    long long pos = -1;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string fd = e->d_name;
        struct stat st;
        if (::stat(("/proc/self/fd/" + fd).c_str(), &st) != 0 || st.st_dev != dev ||
            st.st_ino != ino)
            continue;
        std::FILE *info = std::fopen(("/proc/self/fdinfo/" + fd).c_str(), "r");
        if (!info) continue;
        char line[128];
        while (std::fgets(line, sizeof line, info))
            if (std::strncmp(line, "pos:", 4) == 0) pos = std::strtoll(line + 4, nullptr, 10);
        std::fclose(info);
        if (pos >= 0) break;
    }
    closedir(d);
    return pos;
}

}  // namespace
#endif

int mac_file_with_progress(const std::string &name, uint8_t mac[8]) {
#ifdef __linux__
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Progress::wanted(st.st_size)) {
        std::atomic<bool> done{false};
        int status = 0;
        std::thread worker([&] {
            status = Tavel_G28147_1989_mac_file_const(name.c_str(), mac);
            done = true;
        });
        Progress progress(name, static_cast<int64_t>(st.st_size));
        long long seen = 0;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            long long pos = position_of(st.st_dev, st.st_ino);
            if (pos > seen) {
                progress.advance(static_cast<size_t>(pos - seen));
                seen = pos;
            }
        }
        worker.join();
        progress.done();
        return status;
    }
#endif
    return Tavel_G28147_1989_mac_file_const(name.c_str(), mac);
}

}  // namespace cli
