#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""The tavel program against the other GOST tools, run as installed packages:
OpenSSL with its GOST engine (openssl dgst, genpkey, pkey, pkeyutl), rhash,
gostsum and libgcrypt (its GOST 28147-89 cipher, through ctypes).

Usage: peers.py TAVEL GROUP   (GROUP: hash, lists, sbox, keys, pkcs8, crypt, sign, vko)
The engine is loaded through an OpenSSL configuration file written here, so
that nothing depends on the system-wide configuration."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import tempfile
import unittest

TAVEL = ""
WORK = tempfile.mkdtemp(prefix="tavel-peers-")
CONF = os.path.join(WORK, "openssl.cnf")
with open(CONF, "w") as f:
    f.write("openssl_conf = openssl_init\n[openssl_init]\nengines = engine_section\n"
            "[engine_section]\ngost = gost_section\n[gost_section]\ndefault_algorithms = ALL\n")
ENV = dict(os.environ, OPENSSL_CONF=CONF)
PARAMSETS = {"A": "cryptopro-a", "B": "cryptopro-b", "C": "cryptopro-c",
             "XA": "cryptopro-xcha", "XB": "cryptopro-xchb"}


def path(name):
    return os.path.join(WORK, name)


def run(args, data=b"", check=True, env=None):
    r = subprocess.run(args, input=data, capture_output=True, env=env or ENV, timeout=120)
    if check and r.returncode != 0:
        raise AssertionError("%s: exit %d\n%s" % (" ".join(args), r.returncode,
                                                 r.stderr.decode(errors="replace")))
    return r


def tavel(*args, data=b"", check=True):
    return run([TAVEL] + list(args), data, check)


def openssl(*args, data=b""):
    return run(["openssl"] + list(args), data).stdout


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def messages():
    """Lengths around the 32-byte block, and a longer one (no empty message:
    the peers skip its padding block, this library hashes it)."""
    out = []
    for n in (1, 3, 31, 32, 33, 64, 100, 1000, 70000):
        out.append(bytes((i * 7 + 3) % 256 for i in range(n)))
    return out


class Hash(unittest.TestCase):
    def test_cryptopro_equals_openssl_rhash_gostsum(self):
        for i, m in enumerate(messages()):
            f = write("m%d" % i, m)
            ours = tavel("hash", "--sbox", "cryptopro", f).stdout.decode().split()[0]
            ossl = openssl("dgst", "-md_gost94", "-r", f).decode().split()[0]
            rh = run(["rhash", "--gost94-cryptopro", f]).stdout.decode().split()[0]
            self.assertEqual(ours, ossl, len(m))
            self.assertEqual(ours, rh, len(m))
            # gostsum prints the bytes in reverse order.
            gs = run(["gostsum", f]).stdout.decode().split()[0]
            self.assertEqual(bytes.fromhex(ours)[::-1].hex(), gs, len(m))
            by_oid = tavel("hash", "--sbox", "1.2.643.2.2.30.1", f).stdout.decode().split()[0]
            self.assertEqual(by_oid, ours)

    def test_test_parameters_equal_rhash_gostsum(self):
        for i, m in enumerate(messages()):
            f = write("t%d" % i, m)
            ours = tavel("hash", f).stdout.decode().split()[0]
            self.assertEqual(ours, run(["rhash", "--gost94", f]).stdout.decode().split()[0])
            gs = run(["gostsum", "-t", f]).stdout.decode().split()[0]
            self.assertEqual(bytes.fromhex(ours)[::-1].hex(), gs)


class Lists(unittest.TestCase):
    """Checksum lists written by one tool and checked by the other."""

    def test_lists_both_ways(self):
        files = [write("l%d" % i, m) for i, m in enumerate(messages()[:4])]
        for sbox, rhash_opt, gostsum_opt in (("test", "--gost94", ["-t"]),
                                             ("cryptopro", "--gost94-cryptopro", [])):
            with self.subTest(sbox=sbox):
                # BSD lines: tavel's checked by rhash, rhash's by tavel (the tag
                # names the parameters).
                ours = write("bsd.t", tavel("hash", "--tag", "--sbox", sbox, *files).stdout)
                self.assertIn(b"Everything OK", run(["rhash", "-c", ours]).stdout)
                theirs = write("bsd.r", run(["rhash", "--bsd", rhash_opt] + files).stdout)
                self.assertEqual(tavel("hash", "-c", theirs).stdout.count(b": OK\n"), 4)
                # gostsum's reversed bytes and single spaces, both ways.
                ours = write("gs.t", tavel("hash", "--reverse", "--sbox", sbox, *files).stdout)
                self.assertEqual(run(["gostsum"] + gostsum_opt + ["-c", ours]).returncode, 0)
                theirs = write("gs.g", run(["gostsum"] + gostsum_opt + files).stdout)
                r = tavel("hash", "--reverse", "--sbox", sbox, "-c", theirs)
                self.assertEqual(r.stdout.count(b": OK\n"), 4)
        # openssl dgst -r lines ("HEX *NAME").
        theirs = write("ossl.l", b"".join(openssl("dgst", "-md_gost94", "-r", f) for f in files))
        r = tavel("hash", "--sbox", "cryptopro", "--check", "--quiet", theirs)
        self.assertEqual((r.returncode, r.stdout), (0, b""))


def swap_words(b):
    """The library's words are big-endian, the peers' little-endian."""
    return b"".join(b[i:i + 4][::-1] for i in range(0, len(b), 4))


class Sbox(unittest.TestCase):
    OIDS = {"test": "1.2.643.2.2.30.0", "cryptopro": "1.2.643.2.2.30.1",
            "cryptopro-a": "1.2.643.2.2.31.1", "cryptopro-b": "1.2.643.2.2.31.2",
            "cryptopro-c": "1.2.643.2.2.31.3", "cryptopro-d": "1.2.643.2.2.31.4",
            "tc26-z": "1.2.643.7.1.2.5.1.1"}
    ENGINE = {"cryptopro-a": "id-Gost28147-89-CryptoPro-A-ParamSet",
              "cryptopro-b": "id-Gost28147-89-CryptoPro-B-ParamSet",
              "cryptopro-c": "id-Gost28147-89-CryptoPro-C-ParamSet",
              "cryptopro-d": "id-Gost28147-89-CryptoPro-D-ParamSet",
              "tc26-z": "id-tc26-gost-28147-param-Z"}

    @classmethod
    def setUpClass(cls):
        name = ctypes.util.find_library("gcrypt") or "libgcrypt.so.20"
        cls.g = ctypes.CDLL(name)
        cls.g.gcry_check_version.restype = ctypes.c_char_p
        cls.g.gcry_check_version(None)

    def gcrypt_ecb(self, oid, key, data):
        g, h = self.g, ctypes.c_void_p()
        GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, GCRYCTL_SET_SBOX = 315, 1, 73
        self.assertEqual(g.gcry_cipher_open(ctypes.byref(h), GCRY_CIPHER_GOST28147,
                                            GCRY_CIPHER_MODE_ECB, 0), 0)
        try:
            self.assertEqual(g.gcry_cipher_setkey(h, key, len(key)), 0)
            self.assertEqual(g.gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, oid.encode(), 0), 0)
            out = ctypes.create_string_buffer(len(data))
            self.assertEqual(g.gcry_cipher_encrypt(h, out, len(data), data, len(data)), 0)
            return out.raw
        finally:
            g.gcry_cipher_close(h)

    def test_each_sbox_equals_libgcrypt_and_the_engine(self):
        data = bytes((i * 13 + 5) % 256 for i in range(64))
        for name, oid in self.OIDS.items():
            for seed in range(3):
                key = bytes((i * 31 + seed * 17 + 1) % 256 for i in range(32))
                ours = tavel("ecb", "encrypt", "--key", key.hex(), "--sbox", name,
                             data=data).stdout
                want = swap_words(self.gcrypt_ecb(oid, swap_words(key), swap_words(data)))
                self.assertEqual(ours.hex(), want.hex(), name)
                self.assertEqual(tavel("ecb", "encrypt", "--key", key.hex(), "--sbox", oid,
                                       data=data).stdout, ours)
                if name in self.ENGINE:
                    # CBC with a zero IV over one block is one block of ECB.
                    env = dict(ENV, CRYPT_PARAMS=self.ENGINE[name])
                    eng = run(["openssl", "enc", "-gost89-cbc", "-nopad", "-K",
                               swap_words(key).hex(), "-iv", "00" * 8],
                              swap_words(data[:8]), env=env).stdout
                    self.assertEqual(swap_words(eng).hex(), ours[:8].hex(), name)


class Keys(unittest.TestCase):
    def test_openssl_keys_read_and_tavel_keys_read_by_openssl(self):
        for ps, curve in PARAMSETS.items():
            with self.subTest(paramset=ps):
                key = path("o%s.pem" % ps)
                openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt", "paramset:" + ps,
                        "-out", key)
                os.chmod(key, 0o600)
                pub = openssl("pkey", "-in", key, "-pubout")
                # The public key tavel derives from the secret is OpenSSL's.
                self.assertEqual(tavel("pubkey", key).stdout, pub)
                # And the reverse: tavel's key files, as OpenSSL reads them.
                ours = path("t%s.pem" % ps)
                tpub = tavel("keygen", "--alg", "gost2001", "--curve", curve, "--out",
                             ours).stdout
                self.assertEqual(openssl("pkey", "-in", ours, "-pubout"), tpub)
                self.assertEqual(openssl("pkey", "-pubin", "-in", write("t.pub", tpub),
                                         "-pubout"), tpub)
                text = openssl("pkey", "-in", ours, "-noout", "-text").decode()
                self.assertIn("Parameter set", text)

    def test_test_and_2012_curves_derive_openssls_public_keys(self):
        # The test curve (paramset 0), TC26 256-bit set A and a 2012 key on a
        # CryptoPro curve: the public key tavel derives is OpenSSL's, and a
        # key written back is the same key.
        for alg, ps in (("gost2001", "0"), ("gost2012_256", "TCA"), ("gost2012_256", "A")):
            with self.subTest(alg=alg, paramset=ps):
                key = path("c%s%s.pem" % (alg, ps))
                openssl("genpkey", "-algorithm", alg, "-pkeyopt", "paramset:" + ps, "-out", key)
                os.chmod(key, 0o600)
                self.assertEqual(tavel("pubkey", key).stdout,
                                 openssl("pkey", "-in", key, "-pubout"))
                self.assertEqual(tavel("pubkey", "--show-secret", key).stdout.decode(),
                                 open(key).read())
                if alg != "gost2001":
                    r = tavel("sign", "--key", key, write("c.msg", b"m"), check=False)
                    self.assertEqual((r.returncode, r.stdout, r.stderr.count(b"\n")),
                                     (2, b"", 1))
        ours = path("ctest.pem")
        pub = tavel("keygen", "--alg", "gost2001", "--curve", "test", "--out", ours).stdout
        self.assertEqual(openssl("pkey", "-in", ours, "-pubout"), pub)

    def test_bad_key_files_exit_2_with_one_line(self):
        key = path("bad.pem")
        openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt", "paramset:A", "-out", key)
        pub = write("bad.pub", openssl("pkey", "-in", key, "-pubout"))
        m = write("bad.msg", b"message")
        sig = path("bad.sig")
        for args in (["sign", "--key", pub, "--out", sig, m],
                     ["verify", "--pub", write("e.pem", b"-----BEGIN PUBLIC KEY-----\n"
                                               b"-----END PUBLIC KEY-----\n"),
                      "--sig", "00" * 64, m]):
            r = tavel(*args, check=False)
            self.assertEqual(r.returncode, 2, args)
            self.assertEqual(r.stderr.count(b"\n"), 1, r.stderr)
            self.assertEqual(r.stdout, b"")
            self.assertFalse(os.path.exists(sig))


class Pkcs8(unittest.TestCase):
    """Passphrase-protected keys both ways; the forms tavel does not read are
    refused with the openssl pkcs8 command that converts them."""

    def test_encrypted_keys_both_ways(self):
        pw = write("pw", b"correct horse battery\n")
        wrong = write("pw.wrong", b"correct horse\n")
        m = write("p8.msg", b"a message to sign" * 100)
        for ps, curve in PARAMSETS.items():
            with self.subTest(paramset=ps):
                ours = path("p8t%s.pem" % ps)
                pub = tavel("keygen", "--alg", "gost2001", "--curve", curve, "--encrypt",
                            "--pass-file", pw, "--out", ours).stdout
                self.assertIn(b"ENCRYPTED PRIVATE KEY", read(os.path.basename(ours)))
                self.assertEqual(openssl("pkey", "-in", ours, "-passin", "file:" + pw,
                                         "-pubout"), pub)
                sig = path("p8%s.sig" % ps)
                openssl("dgst", "-md_gost94", "-sign", ours, "-passin", "file:" + pw,
                        "-out", sig, m)
                self.assertEqual(tavel("verify", "--pub", write("p8.pub", pub), "--sig", sig,
                                       m).stdout, b"OK\n")
                plain = path("p8o%s.pem" % ps)
                openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt", "paramset:" + ps,
                        "-out", plain)
                theirs = path("p8e%s.pem" % ps)
                openssl("pkcs8", "-topk8", "-v2", "gost89", "-v2prf", "hmacWithSHA256", "-in",
                        plain, "-passout", "file:" + pw, "-out", theirs)
                os.chmod(theirs, 0o600)
                self.assertEqual(tavel("pubkey", "--pass-file", pw, theirs).stdout,
                                 openssl("pkey", "-in", plain, "-pubout"))
                tavel("sign", "--key", theirs, "--pass-file", pw, "--out", sig + "2", m)
                r = run(["openssl", "dgst", "-md_gost94", "-verify",
                         write("p8o.pub", openssl("pkey", "-in", plain, "-pubout")),
                         "-signature", sig + "2", m])
                self.assertIn(b"Verified OK", r.stdout)
                r = tavel("sign", "--key", theirs, "--pass-file", wrong, "--out", sig + "3", m,
                          check=False)
                self.assertEqual((r.returncode, r.stdout, r.stderr.count(b"\n")), (2, b"", 1))
                self.assertIn(b"wrong passphrase", r.stderr)
                self.assertFalse(os.path.exists(sig + "3"))

    def test_other_forms_are_refused_with_the_conversion(self):
        pw = write("pw", b"pass phrase\n")
        plain = path("p8f.pem")
        openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt", "paramset:A", "-out", plain)
        for form in (["-v2", "gost89"], ["-v2", "gost89", "-v2prf", "hmacWithSHA1"],
                     ["-v2", "aes-256-cbc"]):
            with self.subTest(form=form):
                enc = path("p8f.enc")
                openssl("pkcs8", "-topk8", *form, "-in", plain, "-passout", "file:" + pw,
                        "-out", enc)
                r = tavel("pubkey", "--pass-file", pw, enc, check=False)
                self.assertEqual((r.returncode, r.stdout, r.stderr.count(b"\n")), (2, b"", 1))
                self.assertIn(b"openssl pkcs8 -topk8 -v2 gost89 -v2prf hmacWithSHA256",
                              r.stderr)
        # Without --pass-file and without a terminal: an error, not a hang.
        enc = path("p8n.enc")
        openssl("pkcs8", "-topk8", "-v2", "gost89", "-v2prf", "hmacWithSHA256", "-in", plain,
                "-passout", "file:" + pw, "-out", enc)
        r = subprocess.run([TAVEL, "pubkey", enc], capture_output=True, stdin=subprocess.DEVNULL,
                           env=ENV, timeout=60, start_new_session=True)
        self.assertEqual((r.returncode, r.stdout), (2, b""))
        self.assertIn(b"--pass-file", r.stderr)


class Crypt(unittest.TestCase):
    """tavel encrypt's format recomputed from its parts by other code: PBKDF2
    by Python's hashlib, HMAC-GOST R 34.11-94 by openssl dgst, the gamma by
    tavel's raw mode (whose S-box and cipher the Sbox group checks)."""

    def hmac(self, key, data):
        f = write("hmac.in", data)
        out = openssl("dgst", "-md_gost94", "-mac", "hmac", "-macopt", "hexkey:" + key.hex(),
                      "-r", f)
        return bytes.fromhex(out.decode().split()[0])

    def test_format_recomputed(self):
        import hashlib
        pw = write("crypt.pw", b"pass phrase\n")
        for n in (0, 7, 100, 5000):
            plain = bytes((i * 11 + n) % 256 for i in range(n))
            c = tavel("encrypt", "--pass-file", pw, data=plain).stdout
            header, body, tag = c[:38], c[38:-32], c[-32:]
            self.assertEqual(header[:10], b"TAVELENC\x01\x02")
            iterations = int.from_bytes(header[10:14], "big")
            salt, iv = header[14:30], header[30:38]
            k = hashlib.pbkdf2_hmac("sha256", b"pass phrase", salt, iterations, 32)
            kc = self.hmac(k, b"tavel encrypt 1 cipher" + salt)
            km = self.hmac(k, b"tavel encrypt 1 mac" + salt)
            self.assertEqual(self.hmac(km, header + body), tag)
            self.assertEqual(tavel("gamma", "decrypt", "--sbox", "tc26-z", "--key", kc.hex(),
                                   "--iv", iv.hex(), data=body).stdout, plain)
        # To standard output from a pipe: refused, the tag could not be checked first.
        r = run(["sh", "-c", 'cat "$1" | "$2" decrypt --pass-file "$3"', "sh",
                 write("crypt.c", c), TAVEL, pw], check=False)
        self.assertEqual((r.returncode, r.stdout), (2, b""))


class Sign(unittest.TestCase):
    def test_signatures_verify_both_ways(self):
        data = bytes(range(256)) * 50
        m = write("sign.msg", data)
        for ps, curve in PARAMSETS.items():
            with self.subTest(paramset=ps):
                for origin in ("openssl", "tavel"):
                    key = path("%s-%s.pem" % (origin, ps))
                    if origin == "openssl":
                        openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt",
                                "paramset:" + ps, "-out", key)
                        os.chmod(key, 0o600)
                        pub = write(key + ".pub", openssl("pkey", "-in", key, "-pubout"))
                    else:
                        pub = write(key + ".pub", tavel("keygen", "--alg", "gost2001",
                                                        "--curve", curve, "--out",
                                                        key).stdout)
                    ts, os_sig = key + ".tsig", key + ".osig"
                    tavel("sign", "--key", key, "--out", ts, m)
                    r = run(["openssl", "dgst", "-md_gost94", "-verify", pub, "-signature", ts,
                             m])
                    self.assertIn(b"Verified OK", r.stdout)
                    openssl("dgst", "-md_gost94", "-sign", key, "-out", os_sig, m)
                    self.assertEqual(tavel("verify", "--pub", pub, "--sig", os_sig, m).stdout,
                                     b"OK\n")
                    self.assertEqual(tavel("verify", "--pub", key, "--sig", os_sig, m).stdout,
                                     b"OK\n")
                    # An altered message or signature is refused by both.
                    r = tavel("verify", "--pub", pub, "--sig", os_sig, data=data + b"x",
                              check=False)
                    self.assertEqual(r.returncode, 1)
                    bad = bytearray(read(os.path.basename(ts)))
                    bad[5] ^= 1
                    r = run(["openssl", "dgst", "-md_gost94", "-verify", pub, "-signature",
                             write("bad.sig", bytes(bad)), m], check=False)
                    self.assertNotIn(b"Verified OK", r.stdout)


class Vko(unittest.TestCase):
    def test_ukm_key_equals_pkeyutl_derive(self):
        for ps, curve in PARAMSETS.items():
            with self.subTest(paramset=ps):
                a, b = path("va%s.pem" % ps), path("vb%s.pem" % ps)
                openssl("genpkey", "-algorithm", "gost2001", "-pkeyopt", "paramset:" + ps,
                        "-out", a)
                os.chmod(a, 0o600)
                apub = write(a + ".pub", openssl("pkey", "-in", a, "-pubout"))
                bpub = write(b + ".pub", tavel("keygen", "--alg", "gost2001", "--curve", curve,
                                               "--out", b).stdout)
                for ukm in ("0102030405060708", "a1b2c3d4e5f60718", "0000000000000001"):
                    want = openssl("pkeyutl", "-derive", "-inkey", a, "-peerkey", bpub,
                                   "-pkeyopt", "ukmhex:" + ukm).hex()
                    self.assertEqual(len(want), 64)
                    self.assertEqual(tavel("dh", "--key", a, "--peer", bpub, "--ukm",
                                           ukm).stdout.decode(), want + "\n")
                    self.assertEqual(tavel("dh", "--key", b, "--peer", apub, "--ukm",
                                           ukm).stdout.decode(), want + "\n")
                    back = openssl("pkeyutl", "-derive", "-inkey", b, "-peerkey", apub,
                                   "-pkeyopt", "ukmhex:" + ukm).hex()
                    self.assertEqual(back, want)


GROUPS = {"hash": Hash, "lists": Lists, "sbox": Sbox, "keys": Keys, "pkcs8": Pkcs8, "crypt": Crypt,
          "sign": Sign, "vko": Vko}

if __name__ == "__main__":
    TAVEL = os.path.abspath(sys.argv[1])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(GROUPS[sys.argv[2]])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    subprocess.run(["rm", "-rf", WORK])
    sys.exit(0 if ok else 1)
