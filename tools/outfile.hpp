// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Output files that appear whole or not at all: written under a new name
// beside the target (created exclusively, its mode set before the first
// byte) and moved into place only when complete.
#pragma once

#include <cstddef>
#include <string>

namespace cli {

class OutFile {
public:
    OutFile() = default;
    ~OutFile();  // a file not committed is removed
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    // secret: mode 0600 (0644 before the umask otherwise). An existing PATH is
    // refused unless force. Print errors and return false.
    bool open(const std::string &path, bool secret, bool force);
    bool write(const void *p, size_t n);
    // Moves the complete file into place (replacing PATH only with force).
    bool commit();
    // Removes the new file; PATH is untouched.
    void abort();

private:
    std::string path_, tmp_;
    int fd_ = -1;
    bool force_ = false;
};

// Creates PATH with TEXT through an OutFile. Prints errors.
bool write_new_file(const std::string &path, const std::string &text, bool secret, bool force);

}  // namespace cli
