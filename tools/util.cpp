// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Shared helpers of the tavel program: messages, secret wiping, hex, options,
// binary input and output, the progress line and the hash's substitution box.
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "cli.hpp"
#include "params.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

// ---- errors ---------------------------------------------------------------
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

// ---- secrets ----------------------------------------------------------------
void wipe(void *p, size_t n) {
    volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
    while (n--) *b++ = 0;
}

void wipe(std::string &s) {
    if (!s.empty()) wipe(&s[0], s.size());
    s.clear();
}

void wipe(std::vector<uint8_t> &v) {
    if (!v.empty()) wipe(v.data(), v.size());
    v.clear();
}

// ---- hex ------------------------------------------------------------------
void append_hex(std::string &s, const void *p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
}

std::string to_hex(const void *p, size_t n) {
    std::string s;
    s.reserve(2 * n);
    append_hex(s, p, n);
    return s;
}

std::string hex_line(const void *p, size_t n) {
    std::string s;
    s.reserve(2 * n + 1);
    append_hex(s, p, n);
    s += '\n';
    return s;
}

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool from_hex(const std::string &text, std::vector<uint8_t> &out) {
    return from_hex(text.data(), text.size(), out);
}

bool from_hex(const char *text, size_t n, std::vector<uint8_t> &out) {
    wipe(out);
    if (n % 2 != 0) return false;
    out.resize(n / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hex_value(text[2 * i]);
        int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            wipe(out);
            return false;
        }
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

bool parse_hex_arg(const char *option, const std::string &text, size_t nbytes,
                   std::vector<uint8_t> &out) {
    for (char c : text) {
        if (hex_value(c) < 0) {
            error("%s: not a hexadecimal string (only the digits 0-9, a-f, A-F are allowed)",
                  option);
            return false;
        }
    }
    if (text.size() != 2 * nbytes) {
        error("%s: must be %zu bytes (%zu hex digits), got %zu hex digit%s", option, nbytes,
              2 * nbytes, text.size(), text.size() == 1 ? "" : "s");
        return false;
    }
    return from_hex(text, out);
}

// ---- options --------------------------------------------------------------
bool Args::has(const char *name) const { return get(name) != nullptr; }

const std::string *Args::get(const char *name) const {
    const std::string *found = nullptr;
    for (const auto &o : options)
        if (o.first == name) found = &o.second;
    return found;
}

void Args::wipe_value(const char *name) {
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].first != name) continue;
        if (raw_values[i]) wipe(raw_values[i], std::strlen(raw_values[i]));
        wipe(options[i].second);
    }
}

bool parse_args(int argc, char **argv, int first, const OptionDef *defs, size_t ndefs,
                Args &out) {
    bool options_done = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        // "-" (standard input) and negative numbers are arguments, not options.
        if (options_done || arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            out.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out.options.emplace_back("--help", "");
            out.raw_values.push_back(nullptr);
            continue;
        }
        std::string name = arg;
        char *raw = nullptr;
        bool inline_value = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            raw = argv[i] + eq + 1;
            inline_value = true;
        }
        const OptionDef *def = nullptr;
        for (size_t k = 0; k < ndefs; ++k)
            if (name == defs[k].name) def = &defs[k];
        if (!def) {
            error("unknown option '%s' (see 'tavel %s --help')", name.c_str(), argv[0]);
            return false;
        }
        if (!def->takes_value) {
            if (inline_value) {
                error("option '%s' takes no value", name.c_str());
                return false;
            }
            out.options.emplace_back(name, "");
            out.raw_values.push_back(nullptr);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                error("option '%s' needs a value", name.c_str());
                return false;
            }
            raw = argv[++i];
        }
        out.options.emplace_back(name, raw);
        out.raw_values.push_back(raw);
    }
    return true;
}

int parse_command(int argc, char **argv, const OptionDef *defs, size_t ndefs, Args &out) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return print_help(argv[0]);
    }
    if (!parse_args(argc, argv, 1, defs, ndefs, out)) return kExitError;
    return -1;
}

// ---- input and output -----------------------------------------------------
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

// ---- progress ---------------------------------------------------------------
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

// ---- hashing ----------------------------------------------------------------
namespace {
// The hash context of one run, with its substitution box record beside it.
struct Hasher {
    G28147_1989_sbox sbox;
    Random_ctx rng;
    R34_11_1994_ctx ctx;

    explicit Hasher(const SboxInfo &s) {
        fill_sbox(s, sbox);
        std::memset(&rng, 0, sizeof rng);
        std::memset(&ctx, 0, sizeof ctx);
    }
    ~Hasher() {
        Tavel_R34_11_1994_clear(&ctx);
        wipe(&rng, sizeof rng);
    }
    bool init() {
        int st = Tavel_R34_11_1994_clear(&ctx);
        if (st == 0) st = Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr);
        if (st != 0) library_error("Tavel_R34_11_1994_init", st);
        return st == 0;
    }
    bool update(const uint8_t *data, int32_t n) {
        int st = Tavel_R34_11_1994_update(&ctx, data, n);
        if (st != 0) library_error("Tavel_R34_11_1994_update", st);
        return st == 0;
    }
    bool final(uint8_t out[32]) {
        int st = Tavel_R34_11_1994_final(&ctx, out);
        if (st != 0) library_error("Tavel_R34_11_1994_final", st);
        return st == 0;
    }
};
}  // namespace

bool hash_input(Input &in, const SboxInfo &sbox, uint8_t out[32]) {
    Hasher h(sbox);
    if (!h.init()) return false;
    bool ok = feed_input(in, [&](const uint8_t *data, int32_t n) { return h.update(data, n); });
    return ok && h.final(out);
}

bool hash_bytes(const SboxInfo &sbox, const uint8_t *data, size_t n, uint8_t out[32]) {
    Hasher h(sbox);
    return h.init() && h.update(data, static_cast<int32_t>(n)) && h.final(out);
}

}  // namespace cli
