#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Builds and runs the benchmarks natively (x86-64) and for i386, then writes
bench/RESULTS.md with one section for each.

    scripts/bench_report.py [--no-i386] [--repetitions N] [benchmark options...]

The i386 section is our -m32 build (the code of the Windows DLL) against the
same peers built for i386, from Debian's i386 packages (scripts/deps
--bench-i386): libgcrypt's run-time library only, and the GOST engine's i386
module unpacked into out/gost-engine-i386 and loaded by path, since their i386
development packages would remove the 64-bit ones.

Benchmarks are named BM_<Impl>_<Case>[/<args>] (or BM_Hash_<Impl>/<args>);
the cases of one row are paired through CASE_ALIASES, and each peer's time
is compared with ours."""
import argparse
import json
import os
import pathlib
import platform
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OURS = "Tavel"
PEERS = ["OpenSSL", "Gmp", "GmpSec", "Engine", "Gcrypt", "CryptoPP", "Nettle", "Rhash"]
PEER_LABELS = {"Engine": "OpenSSL GOST engine", "Gcrypt": "libgcrypt", "CryptoPP": "Crypto++",
               "Nettle": "nettle", "Rhash": "rhash", "OpenSSL": "OpenSSL",
               "Gmp": "GMP mpz_powm", "GmpSec": "GMP mpz_powm_sec"}
# The Debian package of each peer, for the versions line.
PEER_PACKAGES = [("OpenSSL", "libssl3"), ("GOST engine", "libengine-gost-openssl"),
                 ("libgcrypt", "libgcrypt20"), ("Crypto++", "libcrypto++8"),
                 ("nettle", "libnettle8"), ("rhash", "librhash0"), ("GMP", "libgmp10")]
# A peer's case name -> the name of our case it is measured against.
REUSE = False  # --reuse
CASE_ALIASES = {"Ctr": "Gamma", "Cnt": "Gamma", "Powm": "LPower", "ModExpConstTime": "LPower",
                "Sign94Work": "Sign94", "Verify94Work": "Verify94", "DHWork": "DH"}
# Rows in this order; cases without a label come last, under their own names.
CASE_LABELS = {
    "OneBlock/8": "GOST 28147-89, one 8-byte block",
    "ECB/65536": "simple replacement (ECB), 64 KiB",
    "ECB/64": "simple replacement (ECB), 64 bytes",
    "Gamma/65536": "gamma (counter), 64 KiB", "Gamma/64": "gamma (counter), 64 bytes",
    "CfbEncrypt/65536": "gamma with feedback, encrypt 64 KiB",
    "CfbEncrypt/64": "gamma with feedback, encrypt 64 bytes",
    "CfbDecrypt/65536": "gamma with feedback, decrypt 64 KiB",
    "CfbDecrypt/64": "gamma with feedback, decrypt 64 bytes",
    "Mac/65536": "MAC, 64 KiB", "Mac/64": "MAC, 64 bytes",
    "FileMac/iterations:5": "file MAC of a 64 MiB file",
    "ReadThenMac/iterations:5": "reading the 64 MiB file, then its MAC in memory",
    "GenSecretKey": "Tavel_Gen_SecretKey_, one 256-bit block",
    "Hash/65536": "GOST R 34.11-94 hash, 64 KiB message",
    "Hash/64": "GOST R 34.11-94 hash, 64-byte message",
    "Sign94/64": "GOST R 34.10-94 sign, 512-bit p (peer: the same exponentiations)",
    "Sign94/128": "GOST R 34.10-94 sign, 1024-bit p (peer: the same exponentiations)",
    "Verify94/64": "GOST R 34.10-94 verify, 512-bit p (peer: the same exponentiations)",
    "Verify94/128": "GOST R 34.10-94 verify, 1024-bit p (peer: the same exponentiations)",
    "DH/64": "key agreement, 512-bit group (peer: the same exponentiation)",
    "DH/128": "key agreement, 1024-bit group (peer: the same exponentiation)",
    "DH/256": "key agreement, 1024-bit group in 2048-bit numbers (peer: the same exponentiation)",
}
_CURVES = {"BuiltIn": "built-in curve", "CryptoProA": "CryptoPro-A", "CryptoProB": "CryptoPro-B",
           "CryptoProC": "CryptoPro-C", "TC26A": "TC26-256-A",
           "CryptoProC7P": "CryptoPro-C with the base point 7P (no table; peers: CryptoPro-C)"}
for _k, _name in _CURVES.items():
    CASE_LABELS[f"Sign2001/{_k}"] = f"GOST R 34.10-2001 sign, {_name}"
    CASE_LABELS[f"Verify2001/{_k}"] = f"GOST R 34.10-2001 verify, {_name}"
    CASE_LABELS[f"Mutual2001/{_k}"] = f"GOST R 34.10-2001 key agreement, {_name}"
# Rows whose peers are measured under another case: the same curve's numbers.
PEERS_FROM = {f"{_op}2001/CryptoProC7P": f"{_op}2001/CryptoProC" for _op in ("Sign", "Verify", "Mutual")}
CASE_LABELS.update({
    "LPower/512/256/16": "exponentiation, 512-bit modulus, 256-bit exponent",
    "LPower/1024/256/32": "exponentiation, 1024-bit modulus, 256-bit exponent",
    "LPower/1024/1024/32": "exponentiation, 1024-bit modulus, 1024-bit exponent",
    "LPower/2048/2048/64": "exponentiation, 2048-bit modulus, 2048-bit exponent",
    "LPower/1024/1024/64": "exponentiation, 1024-bit modulus in 2048-bit numbers, 1024-bit exponent",
})
# Internal timings with no peer, left out of the report's runs.
SKIP_FILTER = "-(BM_Field|BM_InverseModQ|BM_LMont|BM_PowerSideBySide|BM_Hash_Tavel_)"
ENGINE_I386 = ROOT / "out" / "gost-engine-i386"
ENGINE_I386_DIR = ENGINE_I386 / "usr" / "lib" / "i386-linux-gnu" / "engines-3"


def split_name(name):
    """(impl, case) of a benchmark name, or None."""
    m = re.match(r"BM_Hash_([A-Za-z0-9]+)(/.*)?$", name)
    if m:
        return m.group(1), "Hash" + (m.group(2) or "")
    m = re.match(r"BM_(LPower)(/.*)$", name)
    if m:
        return "Tavel", "LPower" + m.group(2)
    m = re.match(r"BM_([A-Za-z0-9]+)_([A-Za-z0-9]+)(/.*)?$", name)
    if not m:
        return None
    impl, case, args = m.group(1), CASE_ALIASES.get(m.group(2), m.group(2)), m.group(3) or ""
    # GMP's work cases end in /0 (mpz_powm) or /1 (mpz_powm_sec): two peers.
    g = re.match(r"(.*)/([01])$", args)
    if impl == "Gmp" and case in ("Sign94", "DH") and g:
        return ("GmpSec" if g.group(2) == "1" else "Gmp"), case + g.group(1)
    return impl, case + args


def cpu_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def run(cmd, **kw):
    print("+", " ".join(map(str, cmd)), flush=True)
    subprocess.run(cmd, check=True, **kw)


def package_version(name):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else None


def unpack_engine_i386():
    """The folder of the GOST engine's i386 module, unpacked from its package on
    first use (installing the package would remove the 64-bit one)."""
    if (ENGINE_I386_DIR / "gost.so").exists():
        return ENGINE_I386_DIR
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o777)  # apt-get download writes as its own user
        run(["apt-get", "download", "libengine-gost-openssl:i386"], cwd=tmp)
        debs = list(pathlib.Path(tmp).glob("*.deb"))
        if len(debs) != 1:
            sys.exit(f"bench_report: expected one package from apt-get download, found {debs}")
        shutil.rmtree(ENGINE_I386, ignore_errors=True)
        run(["dpkg-deb", "-x", debs[0], ENGINE_I386])
        version = subprocess.run(["dpkg-deb", "-f", debs[0], "Version"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        (ENGINE_I386 / "version").write_text(version + "\n")
    return ENGINE_I386_DIR


def engine_i386_version():
    try:
        return (ENGINE_I386 / "version").read_text().strip()
    except OSError:
        return ""


def bench(preset, reps, extra, env=None):
    """Builds the preset's benchmark program, runs it; {case: {impl: ns}} in row order."""
    build = ROOT / "out" / preset
    out = build / "bench.json"
    if not (REUSE and out.exists()):
        run(["cmake", "--preset", preset], cwd=ROOT)
        run(["cmake", "--build", "--preset", preset, "--target", "tavel_bench"], cwd=ROOT)
        run([build / "bench" / "tavel_bench", "--benchmark_format=console",
             f"--benchmark_filter={SKIP_FILTER}",
             f"--benchmark_out={out}", "--benchmark_out_format=json",
             f"--benchmark_repetitions={reps}", "--benchmark_report_aggregates_only=true"] + extra,
            env=env)
    rows = {}
    for b in json.loads(out.read_text())["benchmarks"]:
        if b.get("error_occurred") or b.get("aggregate_name") not in (None, "median"):
            continue
        split = split_name(b.get("run_name", b["name"]))
        if not split:
            continue
        impl, case = split
        rows.setdefault(case, {})[impl] = \
            b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    for case, source in PEERS_FROM.items():
        if case in rows and source in rows:
            rows[case].update({k: v for k, v in rows[source].items() if k != OURS})
    order = list(CASE_LABELS)
    return dict(sorted(rows.items(), key=lambda kv: order.index(kv[0]) if kv[0] in order else len(order)))


def fmt(ns):
    return f"{ns / 1e6:.2f} ms" if ns >= 1e6 else f"{ns / 1e3:.2f} µs" if ns >= 1e3 else f"{ns:.0f} ns"


def table(rows):
    lines = ["| Case | tavel | peer | peer time | ratio |", "|---|---|---|---|---|"]
    for case, r in rows.items():
        ours = r.get(OURS)
        if ours is None:
            continue
        label = CASE_LABELS.get(case, case)
        peers = [p for p in PEERS if p in r]
        if not peers:
            lines.append(f"| {label} | {fmt(ours)} | — | — | — |")
        for p in peers:
            lines.append(f"| {label} | {fmt(ours)} | {PEER_LABELS[p]} | {fmt(r[p])} | "
                         f"{r[p] / ours:.2f}× |")
    return lines


def versions(arch):
    found = [(label, package_version(f"{pkg}:{arch}")) for label, pkg in PEER_PACKAGES]
    return ", ".join(f"{label} {v}" for label, v in found if v)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--no-i386", action="store_true", help="the x86-64 section only")
    ap.add_argument("--repetitions", type=int, default=3, help="runs of each case (median reported)")
    ap.add_argument("--reuse", action="store_true",
                    help="write the report from the last runs' out/*/bench.json instead of running again")
    args, extra = ap.parse_known_args()
    global REUSE
    REUSE = args.reuse
    native = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                            text=True).stdout.strip() or "amd64"

    sections = [("x86-64", "bench", None,
                 f"Our native build against the peers' 64-bit packages ({versions(native)}).")]
    if not args.no_i386:
        run([ROOT / "scripts" / "deps", "--bench-i386"])
        env = dict(os.environ, OPENSSL_ENGINES=str(unpack_engine_i386()))
        engine_ver = engine_i386_version()
        sections.append((
            "i386", "bench-i386", env,
            "Our 32-bit build (`bench-i386` preset: -m32, the code of the Windows DLL) against the "
            f"same peers built for i386 ({versions('i386')}; the GOST engine's i386 module "
            f"{engine_ver or ''} loaded from its unpacked package, libgcrypt's i386 run-time "
            "library linked by path)."))

    results = []
    for title, preset, env, text in sections:
        results.append((title, text, bench(preset, args.repetitions, extra, env)))

    lines = ["# Benchmark results", "",
             f"Machine: {cpu_name()}, {os.cpu_count()} logical CPUs, {platform.system()} "
             f"{platform.release()}. Generated by `scripts/bench_report.py`: each section is one "
             f"run of one program, ours and the peers side by side (median of "
             f"{args.repetitions} repetitions; time per operation, lower is better; ratio = peer "
             "time / our time, above 1 means tavel is faster). Ours on the CryptoPro curves goes "
             "through the custom parameters of `set_parms`. nettle has no built-in curve of "
             "ours: its rows there are on gc256b (CryptoPro-A), the same field size. In the key "
             "agreement libgcrypt and nettle multiply a variable point; the GOST engine derives "
             "a VKO key (that multiplication and a hash of the point)."]
    for title, text, rows in results:
        lines += ["", f"## {title}", "", text, ""] + table(rows)
        if not any("Engine" in r for r in rows.values()):
            lines += ["", "The GOST engine did not load in this run: it has no rows here."]
    (ROOT / "bench" / "RESULTS.md").write_text("\n".join(lines) + "\n")
    print("wrote", ROOT / "bench" / "RESULTS.md")


if __name__ == "__main__":
    main()
