// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// tavel: command-line access to the tavel library (GOST 28147-89,
// GOST R 34.11-94, GOST R 34.10-94 and GOST R 34.10-2001).
#include <cstring>
#include <string>

#include "cli.hpp"

#ifndef TAVEL_TOOL_VERSION
#define TAVEL_TOOL_VERSION "unknown"
#endif

namespace cli {
namespace {

const char kMainHelp[] =
    "Usage: tavel COMMAND [OPTIONS] [ARGUMENTS]\n"
    "       tavel COMMAND --help\n"
    "       tavel --help | --version\n"
    "\n"
    "GOST 28147-89, GOST R 34.11-94, GOST R 34.10-94 and GOST R 34.10-2001\n"
    "from the command line, through the tavel library.\n"
    "\n"
    "Commands:\n";

const char kMainFooter[] =
    "\n"
    "Keys, initial values and signatures are hexadecimal strings (upper or lower\n"
    "case). Data goes from standard input to standard output unless a FILE is named.\n"
    "Exit status: 0 success, 1 a check failed (verify, decrypt, --check, selftest),\n"
    "2 an error (usage, bad input, unreadable file, library error).\n";

// The help of the checksum options that hash and mac-file share, around
// each one's --tag line.
#define CHECKSUM_OPTIONS_HEAD \
    "Checksum options (as sha256sum has them):\n" \
    "  -c, --check       read LISTs of such lines (\"-\" or none: standard input) and\n" \
    "                    check them: \"NAME: OK\", \"NAME: FAILED\"; exit status 1 if any\n" \
    "                    failed. GNU lines (two spaces or \" *\"), single-space lines\n" \
    "                    and BSD lines are all read\n"

#define CHECKSUM_OPTIONS_TAIL \
    "  -z, --zero        end each output line with NUL, with names unescaped\n" \
    "      --quiet       with --check: no OK lines\n" \
    "      --status      with --check: no output, the exit status only\n" \
    "      --strict      with --check: improperly formatted lines fail the check\n" \
    "      --ignore-missing  with --check: skip files that do not exist\n"

const Command kCommands[] = {
    {"rand", "print N random bytes as hex",
     "Usage: tavel rand N\n"
     "\n"
     "Prints N bytes (0 <= N <= 2147483647) from a fresh random generator as one\n"
     "line of hex. The generator seeds itself from the processor's time-stamp\n"
     "counter, the clock and the operating system's random source.\n",
     cmd_rand},
    {"ecb", "GOST 28147-89 simple replacement (electronic code book), raw",
     "Usage: tavel ecb encrypt|decrypt (--key HEX | --key-file FILE) [--sbox NAME]\n"
     "\n"
     "Encrypts or decrypts standard input to standard output in simple replacement\n"
     "mode. The input must be a whole number of 8-byte blocks. A raw mode, for\n"
     "interoperability: no integrity, equal blocks give equal ciphertext; to protect\n"
     "a file use 'tavel encrypt'.\n"
     "\n"
     "Options:\n"
     "  --key HEX        the 256-bit key: 64 hex digits (eight big-endian 32-bit words)\n"
     "  --key-file FILE  the key from FILE: 32 bytes, or 64 hex digits\n"
     "  --sbox NAME      substitution box by name or OID (default test): test,\n"
     "                   cryptopro, cryptopro-a, cryptopro-b, cryptopro-c, cryptopro-d,\n"
     "                   tc26-z (1.2.643.7.1.2.5.1.1)\n",
     cmd_ecb},
    {"gamma", "GOST 28147-89 gamma (counter) mode, raw",
     "Usage: tavel gamma encrypt|decrypt (--key HEX | --key-file FILE) --iv HEX\n"
     "                   [--sbox NAME]\n"
     "\n"
     "Encrypts or decrypts standard input to standard output in gamma mode. Any\n"
     "length; the data is streamed. Encryption and decryption are the same operation.\n"
     "A raw mode, for interoperability: no integrity, and an initial value used twice\n"
     "under one key reveals both messages; to protect a file use 'tavel encrypt'.\n"
     "\n"
     "Options:\n"
     "  --key HEX        the 256-bit key: 64 hex digits\n"
     "  --key-file FILE  the key from FILE: 32 bytes, or 64 hex digits\n"
     "  --iv HEX         the 64-bit initial value: 16 hex digits (required)\n"
     "  --sbox NAME      substitution box (default test; see 'tavel ecb --help')\n",
     cmd_gamma},
    {"cfb", "GOST 28147-89 gamma with feedback (cipher feedback) mode, raw",
     "Usage: tavel cfb encrypt|decrypt (--key HEX | --key-file FILE) --iv HEX\n"
     "                 [--sbox NAME]\n"
     "\n"
     "Encrypts or decrypts standard input to standard output in gamma mode with\n"
     "feedback. Any length; the data is streamed. A raw mode, for interoperability:\n"
     "no integrity; to protect a file use 'tavel encrypt'.\n"
     "\n"
     "Options:\n"
     "  --key HEX        the 256-bit key: 64 hex digits\n"
     "  --key-file FILE  the key from FILE: 32 bytes, or 64 hex digits\n"
     "  --iv HEX         the 64-bit initial value: 16 hex digits (required)\n"
     "  --sbox NAME      substitution box (default test; see 'tavel ecb --help')\n",
     cmd_cfb},
    {"mac", "GOST 28147-89 MAC (imitovstavka) of data",
     "Usage: tavel mac (--key HEX | --key-file FILE) [--iv HEX] [--sbox NAME] [FILE]\n"
     "\n"
     "Prints the 64-bit MAC of FILE (standard input when FILE is absent or \"-\")\n"
     "as 16 hex digits.\n"
     "\n"
     "Options:\n"
     "  --key HEX        the 256-bit key: 64 hex digits\n"
     "  --key-file FILE  the key from FILE: 32 bytes, or 64 hex digits\n"
     "  --iv HEX         the 64-bit initial value: 16 hex digits (default: zero)\n"
     "  --sbox NAME      substitution box (default test; see 'tavel ecb --help')\n",
     cmd_mac},
    {"encrypt", "encrypt a file with integrity (GOST 28147-89, HMAC-GOST R 34.11-94)",
     "Usage: tavel encrypt (--key-file KEYFILE | [--pass-file FILE]) [--out OUT [--force]]\n"
     "                     [FILE]\n"
     "\n"
     "Encrypts FILE (standard input when absent or \"-\") to OUT (standard output\n"
     "when absent or \"-\"): a versioned header with a fresh random salt and IV, the\n"
     "data in GOST 28147-89 gamma mode (TC26 Z S-box), and an HMAC-GOST R 34.11-94\n"
     "tag over header and data, under cipher and MAC keys derived from the key.\n"
     "Without --key-file the key comes from a passphrase (PBKDF2-HMAC-SHA256),\n"
     "asked for twice on the terminal unless --pass-file names a file holding it.\n"
     "\n"
     "Options:\n"
     "  --key-file KEYFILE  the 256-bit key: a file of 32 bytes, or 64 hex digits\n"
     "  --pass-file FILE    the passphrase: the first line of FILE\n"
     "  --out OUT           write to OUT, which appears only when complete\n"
     "  --force             replace an existing OUT\n",
     cmd_encrypt},
    {"decrypt", "check and decrypt a file of 'tavel encrypt'",
     "Usage: tavel decrypt (--key-file KEYFILE | [--pass-file FILE]) [--out OUT [--force]]\n"
     "                     [FILE]\n"
     "\n"
     "Checks the tag of FILE (standard input when absent or \"-\") and decrypts it.\n"
     "No plaintext is released before the tag is checked: with --out the plaintext\n"
     "goes to a new file (mode 0600) that is moved to OUT only when the tag is good;\n"
     "to standard output the input must be a regular file, read once for the tag\n"
     "and once to decrypt. A wrong key or passphrase, or any altered byte, gives exit\n"
     "status 1 and no output.\n"
     "\n"
     "Options:\n"
     "  --key-file KEYFILE  the key the file was encrypted with\n"
     "  --pass-file FILE    the passphrase: the first line of FILE\n"
     "  --out OUT           write the plaintext to OUT\n"
     "  --force             replace an existing OUT\n",
     cmd_decrypt},
    {"mac-file", "MAC of files under the library's built-in key",
     "Usage: tavel mac-file [--tag] [-z] FILE...\n"
     "       tavel mac-file --check [--quiet|--status] [--strict] [--ignore-missing]\n"
     "                      [LIST...]\n"
     "\n"
     "Prints one line \"MAC  NAME\" per file: its MAC under the key and initial\n"
     "value built into the library (Tavel_G28147_1989_mac_file_const), 16 hex\n"
     "digits. Progress is shown on a terminal for files over 64 MiB.\n"
     "\n"
     CHECKSUM_OPTIONS_HEAD
     "      --tag         write BSD lines \"GOST28147-MAC (NAME) = HEX\"\n"
     CHECKSUM_OPTIONS_TAIL,
     cmd_mac_file},
    {"hash", "GOST R 34.11-94 hash of files",
     "Usage: tavel hash [--sbox NAME] [--tag | --reverse] [-z] [FILE...]\n"
     "       tavel hash [--sbox NAME] [--reverse] --check [--quiet|--status] [--strict]\n"
     "                  [--ignore-missing] [LIST...]\n"
     "\n"
     "Prints one line \"HASH  NAME\" per file (standard input when no FILE is given\n"
     "or FILE is \"-\"): 64 hex digits, the 32 bytes in the order the library's\n"
     "final writes them, the order that openssl dgst and rhash print.\n"
     "\n"
     "Options:\n"
     "  --sbox NAME       substitution box by name or OID: test (the test parameters,\n"
     "                    default) or cryptopro (1.2.643.2.2.30.1, what 'openssl dgst\n"
     "                    -md_gost94' and 'rhash --gost94-cryptopro' use)\n"
     "  --reverse         the bytes in the reverse order, in lines \"HASH NAME\" with\n"
     "                    one space: what gostsum prints and reads\n"
     "\n"
     CHECKSUM_OPTIONS_HEAD
     "      --tag         write BSD lines \"GOST94 (NAME) = HEX\" (GOST94-CRYPTOPRO\n"
     "                    for cryptopro), as rhash --bsd does\n"
     CHECKSUM_OPTIONS_TAIL,
     cmd_hash},
    {"keygen", "generate a signature key pair",
     "Usage: tavel keygen --alg gost94-512|gost94-1024|gost2001 [--curve NAME]\n"
     "                    --out KEYFILE [--force] [--show-secret]\n"
     "                    [--encrypt [--pass-file FILE]]\n"
     "\n"
     "Generates a secret and public key and writes both to KEYFILE (permissions\n"
     "0600 on POSIX systems); prints the public key to standard output. gost2001\n"
     "keys are PEM PKCS#8 (\"PRIVATE KEY\") and SubjectPublicKeyInfo (\"PUBLIC KEY\"),\n"
     "as the OpenSSL GOST engine writes them; gost94 keys use tavel's key file format.\n"
     "\n"
     "Options:\n"
     "  --alg NAME      gost94-512, gost94-1024 (GOST R 34.10-94, built-in groups)\n"
     "                  or gost2001 (GOST R 34.10-2001)\n"
     "  --curve NAME    gost2001: cryptopro-a (default), cryptopro-b, cryptopro-c,\n"
     "                  cryptopro-xcha, cryptopro-xchb, tc26-256-a, test\n"
     "  --out KEYFILE   the key file to create; an existing file is not replaced\n"
     "  --force         replace an existing KEYFILE\n"
     "  --show-secret   also print the secret key to standard output\n"
     "  --encrypt       gost2001: protect the key with a passphrase (PKCS#8 PBES2:\n"
     "                  PBKDF2-HMAC-SHA256 and GOST 28147-89, as 'openssl pkcs8\n"
     "                  -topk8 -v2 gost89 -v2prf hmacWithSHA256' writes), asked for\n"
     "                  twice on the terminal\n"
     "  --pass-file FILE  with --encrypt: the passphrase is the first line of FILE\n",
     cmd_keygen},
    {"pubkey", "print the public key of a key file",
     "Usage: tavel pubkey [--hex] [--out PUBFILE [--force]] [--show-secret] KEYFILE\n"
     "\n"
     "Prints the public key file of KEYFILE (a key file or a public key file), in\n"
     "the file's format.\n"
     "\n"
     "Options:\n"
     "  --hex           print only the public key as hex (gost2001: x || y, big-endian)\n"
     "  --out PUBFILE   write the public key file to PUBFILE instead of printing it\n"
     "  --force         replace an existing PUBFILE\n"
     "  --show-secret   also print the secret key\n"
     "  --pass-file FILE  the passphrase of an encrypted key file: the first line of\n"
     "                  FILE (without it, it is asked for on the terminal)\n",
     cmd_pubkey},
    {"sign", "sign data with a secret key",
     "Usage: tavel sign --key KEYFILE [--out SIGFILE [--force]] [FILE]\n"
     "\n"
     "Hashes FILE (standard input when absent or \"-\") with GOST R 34.11-94 under\n"
     "the digest parameters the key names (CryptoPro for the keys of the CryptoPro\n"
     "curves) and signs it. gost2001 signatures are the 64 bytes that 'openssl dgst\n"
     "-engine gost -md_gost94 -sign' writes (s then r, big-endian); gost94 ones are\n"
     "r then s over the hash as final writes it. Prints them as 128 hex digits, or\n"
     "writes the 64 bytes to SIGFILE.\n"
     "\n"
     "Options:\n"
     "  --key KEYFILE   the key file (made by keygen or by OpenSSL)\n"
     "  --out SIGFILE   write the 64 signature bytes to SIGFILE (\"-\": standard output)\n"
     "  --force         replace an existing SIGFILE\n"
     "  --pass-file FILE  the passphrase of an encrypted key file: the first line of\n"
     "                  FILE (without it, it is asked for on the terminal)\n",
     cmd_sign},
    {"verify", "verify a signature with a public key",
     "Usage: tavel verify --pub PUBFILE --sig SIGFILE|HEX [FILE]\n"
     "\n"
     "Hashes FILE (standard input when absent or \"-\") as sign does and checks the\n"
     "signature. Prints OK (exit status 0), or the name of the library's status\n"
     "code for a rejected signature, such as TAVEL_SIG_MISMATCH (exit status 1).\n"
     "\n"
     "Options:\n"
     "  --pub PUBFILE   a public key file (or a key file; only its public key is used)\n"
     "  --sig SIG       the signature: 128 hex digits, or a file of its 64 bytes\n"
     "  --pass-file FILE  the passphrase of an encrypted key file: the first line of\n"
     "                  FILE (without it, it is asked for on the terminal)\n",
     cmd_verify},
    {"dh", "agree a shared value with a peer's public key",
     "Usage: tavel dh --key KEYFILE --peer PUBFILE|HEX [--ukm HEX]\n"
     "\n"
     "Computes the Diffie-Hellman shared value of the secret key in KEYFILE and the\n"
     "peer's public key, and prints it as hex. gost94-*: peer^x mod p in the group\n"
     "of the key's parameters (p_len bytes). gost2001: the point d*Q of the curve,\n"
     "x || y (64 bytes); with --ukm, the 256-bit key of VKO GOST R 34.10-2001\n"
     "(RFC 4357), as 'openssl pkeyutl -derive -pkeyopt ukmhex:HEX' gives it.\n"
     "\n"
     "Options:\n"
     "  --key KEYFILE   the key file\n"
     "  --peer PUB      the peer's public key file, or its hex as 'tavel pubkey --hex'\n"
     "                  prints it\n"
     "  --ukm HEX       gost2001: the 64-bit user keying material, 16 hex digits\n"
     "  --pass-file FILE  the passphrase of an encrypted key file: the first line of\n"
     "                  FILE (without it, it is asked for on the terminal)\n",
     cmd_dh},
    {"selftest", "run the library's known-answer self tests",
     "Usage: tavel selftest\n"
     "\n"
     "Runs the cipher self test (Tavel_TestCryptoFunctions_) and the hash,\n"
     "signature and key agreement self test for the 512-bit and the 1024-bit\n"
     "parameter sets (Tavel_TestSignFunctions_), a line each. The exit status is 1\n"
     "if any of them fails.\n",
     cmd_selftest},
};

int print_main_help(std::FILE *out) {
    std::fputs(kMainHelp, out);
    for (const Command &c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fputs(kMainFooter, out);
    return kExitOk;
}

}  // namespace

const Command *find_command(const std::string &name) {
    for (const Command &c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

int print_help(const char *command) {
    const Command *c = find_command(command);
    if (!c) return kExitError;
    std::fputs(c->help, stdout);
    return finish_out() ? kExitOk : kExitError;
}

}  // namespace cli

int main(int argc, char **argv) {
    using namespace cli;
    set_binary_stdio();
    if (argc < 2) {
        print_main_help(stderr);
        return kExitError;
    }
    std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        if (first == "help" && argc > 2) {
            if (!find_command(argv[2])) return error("unknown command '%s'", argv[2]);
            return print_help(argv[2]);
        }
        print_main_help(stdout);
        return finish_out() ? kExitOk : kExitError;
    }
    if (first == "--version" || first == "-V") {
        std::printf("tavel %s\n", TAVEL_TOOL_VERSION);
        return finish_out() ? kExitOk : kExitError;
    }
    const Command *c = find_command(first);
    if (!c) {
        if (!first.empty() && first[0] == '-')
            return error("unknown option '%s' (see 'tavel --help')", first.c_str());
        return error("unknown command '%s' (see 'tavel --help')", first.c_str());
    }
    set_command(c->name);
    int status = c->run(argc - 1, argv + 1);
    std::fflush(stdout);
    return status;
}
