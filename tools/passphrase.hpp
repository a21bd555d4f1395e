// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Passphrases: the first line of a file named with --pass-file, or asked for
// on the terminal without echo. Never taken from the command line itself.
#pragma once

#include <string>

namespace cli {

// The --pass-file of the running command (null: ask on the terminal).
void set_pass_file(const std::string *path);

// Reads the passphrase for WHAT ("the key file k.pem"); confirm: ask twice
// (for a new one). Prints the error and returns false when there is none.
bool read_passphrase(const char *what, bool confirm, std::string &out);

}  // namespace cli
