// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Messages of the tavel program: one line per error or warning on standard
// error, and the names of the library's status codes.
#include <cstdarg>
#include <cstdio>

#include "cli.hpp"

namespace cli {

namespace {
const char *g_command = nullptr;

void vmessage(const char *kind, const char *fmt, va_list ap) {
    std::fflush(stdout);
    if (g_command)
        std::fprintf(stderr, "tavel %s: %s", g_command, kind);
    else
        std::fprintf(stderr, "tavel: %s", kind);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
}
}  // namespace

void set_command(const char *name) { g_command = name; }

int error(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vmessage("", fmt, ap);
    va_end(ap);
    return kExitError;
}

void warning(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vmessage("warning: ", fmt, ap);
    va_end(ap);
}

namespace {
struct StatusInfo {
    const char *name;
    const char *text;
};
const StatusInfo kStatus[] = {
    {"TAVEL_OK", "success"},
    {"TAVEL_ALREADY_INIT", "the context is already initialised"},
    {"TAVEL_NOT_INIT", "the context is not initialised"},
    {"TAVEL_NO_KEY", "the key that the operation needs is not present"},
    {"TAVEL_KEY_PRESENT", "the key to be set or generated is already present"},
    {"TAVEL_SIG_MISMATCH", "the signature does not verify"},
    {"TAVEL_SIG_FIRST_ZERO", "r is zero"},
    {"TAVEL_SIG_SECOND_ZERO", "s is zero"},
    {"TAVEL_SIG_FIRST_RANGE", "r is not below q"},
    {"TAVEL_SIG_SECOND_RANGE", "s is not below q"},
    {"TAVEL_FILE_OPEN", "the file cannot be opened for reading"},
    {"TAVEL_FILE_SEEK", "the file's length cannot be determined"},
    {"TAVEL_FILE_READ", "the file could not be read completely"},
    {"TAVEL_FILE_CLOSE", "closing the file failed"},
    {"TAVEL_BAD_MAGIC", "the context has a wrong magic value"},
    {"TAVEL_NULL_ARG", "a required pointer argument is null"},
    {"TAVEL_BAD_LENGTH", "a length argument has an unsupported value"},
    {"TAVEL_BAD_PARAMETER", "a parameter or a peer's public value is not usable"},
};
}  // namespace

const char *status_name(int status) {
    if (status >= 0 && status < static_cast<int>(sizeof kStatus / sizeof kStatus[0]))
        return kStatus[status].name;
    return "TAVEL_UNKNOWN_STATUS";
}

const char *status_text(int status) {
    if (status >= 0 && status < static_cast<int>(sizeof kStatus / sizeof kStatus[0]))
        return kStatus[status].text;
    return "unknown status code";
}

int library_error(const char *what, int status) {
    return error("%s failed: %s (%s)", what, status_name(status), status_text(status));
}

}  // namespace cli
