// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The tavel command-line program: declarations shared by the command files.
// Everything here is built on the public interface (tavel.h) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tavel.h"

#if defined(__MINGW32__)
#define CLI_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define CLI_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define CLI_PRINTF(f, a)
#endif

namespace cli {

// Exit statuses of every command.
constexpr int kExitOk = 0;       // success
constexpr int kExitFailed = 1;   // a check ran and failed: verify, --check, selftest
constexpr int kExitError = 2;    // usage error, bad input, I/O error, library error

// ---- errors ---------------------------------------------------------------
// The command being run, for the "tavel CMD: ..." prefix of messages.
void set_command(const char *name);
// Prints one line "tavel[ CMD]: message" on stderr; returns kExitError.
int error(const char *fmt, ...) CLI_PRINTF(1, 2);
// A warning line on stderr ("tavel CMD: warning: ...").
void warning(const char *fmt, ...) CLI_PRINTF(1, 2);

// Name and meaning of a library status code ("TAVEL_SIG_MISMATCH").
const char *status_name(int status);
const char *status_text(int status);
// Reports a failed library call: "tavel CMD: WHAT failed: NAME (text)".
int library_error(const char *what, int status);

// ---- secrets ----------------------------------------------------------------
// Zeroes memory through volatile stores, so the compiler keeps the writes.
void wipe(void *p, size_t n);
void wipe(std::string &s);
void wipe(std::vector<uint8_t> &v);
// Whether n bytes are all zero, looking at every byte whatever they hold.
bool all_zero(const void *p, size_t n);

// ---- hex ------------------------------------------------------------------
std::string to_hex(const void *p, size_t n);
// Appends the hex of n bytes to s (one allocation when s has the room reserved).
void append_hex(std::string &s, const void *p, size_t n);
// The hex of n bytes and a line feed, in one allocation (safe to wipe afterwards).
std::string hex_line(const void *p, size_t n);
// Decodes n hex characters at text into out (n/2 bytes); false on a bad digit.
bool from_hex(const char *text, size_t n, std::vector<uint8_t> &out);
// Decodes an even-length string of hex digits; false on any other character.
bool from_hex(const std::string &text, std::vector<uint8_t> &out);
// Decodes OPTION's value, which must be exactly NBYTES bytes. On failure prints
// the error and returns false. out has NBYTES bytes on success.
bool parse_hex_arg(const char *option, const std::string &text, size_t nbytes,
                   std::vector<uint8_t> &out);

// ---- options --------------------------------------------------------------
struct OptionDef {
    const char *name;   // "--key"
    bool takes_value;
    const char *alias = nullptr;  // a short form ("-c"), reported under name
};

struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // in command-line order
    std::vector<char *> raw_values;  // argv storage of option values (to wipe secrets)

    bool has(const char *name) const;
    // Value of the last occurrence; null when absent.
    const std::string *get(const char *name) const;
    // Overwrites every copy of the option's value (ours and argv's).
    void wipe_value(const char *name);
};

// Parses argv[first..argc). Unknown options, missing values: error printed, false.
// "--help" is always accepted; "--" ends the options; "-" is a positional argument.
bool parse_args(int argc, char **argv, int first, const OptionDef *defs, size_t ndefs,
                Args &out);
// A command's arguments (argv[0] is the command name). Returns -1 to go on, or
// the exit status to return at once: --help printed the help (0), or an error.
int parse_command(int argc, char **argv, const OptionDef *defs, size_t ndefs, Args &out);

// ---- input and output -----------------------------------------------------
constexpr size_t kChunk = 1u << 20;  // streaming unit: 1 MiB, a multiple of 32

void set_binary_stdio();

// An input opened for binary reading: a named file, or standard input for "-".
struct Input {
    std::FILE *fp = nullptr;
    std::string name;      // as given ("-" for standard input)
    int64_t size = -1;     // length of a regular file, -1 when unknown
    bool is_stdin = false;

    ~Input();
    // Opens NAME; prints the error and returns false on failure.
    bool open(const std::string &name);
    // Reads up to n bytes (fewer only at the end); returns -1 after printing a read error.
    long long read(void *buf, size_t n);
    void close();
};

// Writes to standard output; prints the error and returns false on failure.
bool write_out(const void *p, size_t n);
// Flushes standard output and reports a pending write error.
bool finish_out();

// Progress line on stderr for inputs over 64 MiB, only when stderr is a terminal.
class Progress {
public:
    Progress(const std::string &name, int64_t total);
    ~Progress();
    // Whether an input of TOTAL bytes would show a line here (on a terminal).
    static bool wanted(int64_t total);
    void advance(size_t n);
    void done();

private:
    std::string name_;
    int64_t total_;
    uint64_t seen_ = 0;
    uint64_t next_ = 0;
    bool tty_ = false;
    bool shown_ = false;
};

// Reads IN to its end in kChunk pieces and passes each non-empty piece to
// UPDATE(data, n) (free to change the bytes in place), which reports its own
// error and returns false to stop.
// Shows progress and wipes the buffer. False after a read error or a stop.
template <typename Update>
bool feed_input(Input &in, Update update) {
    std::vector<uint8_t> buf(kChunk);
    Progress progress(in.name, in.size);
    bool ok = true;
    for (;;) {
        long long n = in.read(buf.data(), buf.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n > 0) {
            if (!update(buf.data(), static_cast<int32_t>(n))) {
                ok = false;
                break;
            }
            progress.advance(static_cast<size_t>(n));
        }
        if (static_cast<size_t>(n) < buf.size()) break;
    }
    progress.done();
    wipe(buf);
    return ok;
}

// ---- hashing ----------------------------------------------------------------
struct SboxInfo;
// Hashes the whole input with GOST R 34.11-94 (the given parameters, zero
// start vector); out receives the 32 bytes as Tavel_R34_11_1994_final writes
// them, which is the order the other GOST tools print.
bool hash_input(Input &in, const SboxInfo &sbox, uint8_t out[32]);
// The same over n bytes in memory.
bool hash_bytes(const SboxInfo &sbox, const uint8_t *data, size_t n, uint8_t out[32]);

// The library's MAC of a named file (Tavel_G28147_1989_mac_file_const), with
// the progress line on a terminal where the platform lets the program watch
// the library read (Linux). Returns the library's status.
int mac_file_with_progress(const std::string &name, uint8_t mac[8]);

// ---- checksum lists ("HEX  NAME" lines) -----------------------------------
// The conventions of the coreutils checksum tools (sha256sum), shared by
// hash and mac-file.
struct SumOptions {
    bool tag = false;       // --tag: BSD lines "TAG (NAME) = HEX"
    bool zero = false;      // -z: lines end in NUL, names unescaped
    bool quiet = false;     // --quiet: no "OK" lines
    bool status = false;    // --status: no output at all, the exit status only
    bool strict = false;    // --strict: improperly formatted lines fail the check
    bool ignore_missing = false;  // --ignore-missing: missing files are skipped
    bool one_space = false;  // "HEX NAME", as gostsum writes (hash --reverse)
};

// The options above, as each checksum command takes them.
extern const OptionDef kSumOptions[7];
// Reads them from ARGS; prints the error and returns false on a bad combination.
bool sum_options(const Args &args, bool check, SumOptions &o);

// What a checksum command computes. compute returns 0 and the hex, or
// non-zero after printing why NAME could not be read. accept_tag sees the
// BSD tag of every list line ("" for the other forms) before it is checked.
struct Summer {
    size_t hex_digits;
    const char *tag;  // written by --tag
    int (*compute)(const std::string &name, std::string &hex, void *user);
    bool (*accept_tag)(const std::string &tag, void *user);
    void *user;
};

// One output line: "HEX  NAME", or with o.tag "TAG (NAME) = HEX". Names with
// a backslash or a line break are escaped and the line starts with a
// backslash, except with o.zero, where the line ends in NUL instead.
std::string format_sum_line(const Summer &s, const SumOptions &o, const std::string &hex,
                            const std::string &name);
// Parses one list line (without its line end): "HEX  NAME", "HEX *NAME",
// "HEX NAME" (one space, as gostsum writes) or "TAG (NAME) = HEX".
bool parse_sum_line(const std::string &line, size_t hex_digits, std::string &tag,
                    std::string &hex, std::string &name);
// Prints the line of every name; unreadable files are reported, the rest go on.
int print_sums(const Summer &s, const SumOptions &o, const std::vector<std::string> &names);
// The --check of every list ("-" is standard input): "NAME: OK", "NAME: FAILED",
// "NAME: FAILED open or read"; a summary of the failures on stderr.
int run_check(const Summer &s, const SumOptions &o, const std::vector<std::string> &lists);

// ---- commands -------------------------------------------------------------
struct Command {
    const char *name;
    const char *summary;
    const char *help;   // full text of "tavel NAME --help"
    int (*run)(int argc, char **argv);  // argv[0] is the command name
};

int cmd_rand(int argc, char **argv);
int cmd_ecb(int argc, char **argv);
int cmd_gamma(int argc, char **argv);
int cmd_cfb(int argc, char **argv);
int cmd_mac(int argc, char **argv);
int cmd_mac_file(int argc, char **argv);
int cmd_encrypt(int argc, char **argv);
int cmd_decrypt(int argc, char **argv);
int cmd_hash(int argc, char **argv);
int cmd_keygen(int argc, char **argv);
int cmd_pubkey(int argc, char **argv);
int cmd_sign(int argc, char **argv);
int cmd_verify(int argc, char **argv);
int cmd_dh(int argc, char **argv);
int cmd_selftest(int argc, char **argv);

const Command *find_command(const std::string &name);
// Prints the command's help on stdout; returns kExitOk.
int print_help(const char *command);

}  // namespace cli
