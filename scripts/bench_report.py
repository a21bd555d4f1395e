#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Builds and runs every benchmark, then writes bench/RESULTS.md.

Benchmarks are named BM_<Impl>_<Case>[/<args>] (or BM_Hash_<Impl>/<args>);
the cases of one row are paired through CASE_ALIASES, and each peer's time
is compared with ours."""
import json
import os
import pathlib
import platform
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build-bench"
OURS = "Tavel"
PEERS = ["OpenSSL", "Engine", "Gcrypt", "CryptoPP", "Nettle", "Rhash"]
PEER_LABELS = {"Engine": "OpenSSL GOST engine", "Gcrypt": "libgcrypt", "CryptoPP": "Crypto++",
               "Nettle": "nettle", "Rhash": "rhash", "OpenSSL": "OpenSSL"}
# A peer's case name -> the name of our case it is measured against.
CASE_ALIASES = {"Ctr": "Gamma", "Cnt": "Gamma", "Powm": "LPower", "ModExpConstTime": "LPower",
                "Sign94Work": "Sign94", "Verify94Work": "Verify94", "DHWork": "DH"}
CASE_LABELS = {
    "OneBlock/8": "GOST 28147-89, one 8-byte block",
    "ECB/65536": "simple replacement (ECB), 64 KiB",
    "Gamma/65536": "gamma (counter), 64 KiB", "Gamma/64": "gamma (counter), 64 bytes",
    "CfbEncrypt/65536": "gamma with feedback, encrypt 64 KiB",
    "CfbEncrypt/64": "gamma with feedback, encrypt 64 bytes",
    "CfbDecrypt/65536": "gamma with feedback, decrypt 64 KiB",
    "CfbDecrypt/64": "gamma with feedback, decrypt 64 bytes",
    "Mac/65536": "MAC, 64 KiB", "Mac/64": "MAC, 64 bytes",
    "Hash/65536": "GOST R 34.11-94 hash, 64 KiB message",
    "Hash/64": "GOST R 34.11-94 hash, 64-byte message",
    "LPower/512/256/16": "exponentiation, 512-bit modulus, 256-bit exponent",
    "LPower/1024/256/32": "exponentiation, 1024-bit modulus, 256-bit exponent",
    "LPower/1024/1024/32": "exponentiation, 1024-bit modulus, 1024-bit exponent",
    "LPower/2048/2048/64": "exponentiation, 2048-bit modulus, 2048-bit exponent",
    "LPower/1024/1024/64": "exponentiation, 1024-bit modulus in 2048-bit numbers, 1024-bit exponent",
    "GenSecretKey": "Tavel_Gen_SecretKey_, one 256-bit block",
    "FileMac/iterations:5": "file MAC of a 64 MiB file",
    "ReadThenMac/iterations:5": "reading the 64 MiB file, then its MAC in memory",
    "Sign94/64": "GOST R 34.10-94 sign, 512-bit p (peer: the same exponentiations)",
    "Sign94/128": "GOST R 34.10-94 sign, 1024-bit p (peer: the same exponentiations)",
    "Verify94/64": "GOST R 34.10-94 verify, 512-bit p (peer: the same exponentiations)",
    "Verify94/128": "GOST R 34.10-94 verify, 1024-bit p (peer: the same exponentiations)",
    "DH/64": "key agreement, 512-bit group (peer: the same exponentiation)",
    "DH/128": "key agreement, 1024-bit group (peer: the same exponentiation)",
    "DH/256": "key agreement, 1024-bit group in 2048-bit numbers (peer: the same exponentiation)",
    "Sign2001": "GOST R 34.10-2001 sign", "Verify2001": "GOST R 34.10-2001 verify",
    "Mutual2001": "GOST R 34.10-2001 key agreement (peers: variable-point multiply)",
}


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
    case = CASE_ALIASES.get(m.group(2), m.group(2))
    return m.group(1), case + (m.group(3) or "")


def cpu_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def run(cmd):
    print("+", " ".join(map(str, cmd)), flush=True)
    subprocess.run(cmd, check=True)


def main():
    run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DTAVEL_BUILD_BENCH=ON", "-DTAVEL_BUILD_TESTS=OFF", "-DTAVEL_BUILD_TOOLS=OFF"])
    run(["cmake", "--build", BUILD, "--target", "tavel_bench"])
    out = BUILD / "bench.json"
    extra = sys.argv[1:]
    run([BUILD / "bench" / "tavel_bench", "--benchmark_format=console",
         f"--benchmark_out={out}", "--benchmark_out_format=json",
         "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"] + extra)
    data = json.loads(out.read_text())

    rows = {}
    order = []
    for b in data["benchmarks"]:
        if b.get("aggregate_name") not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        split = split_name(name)
        if not split:
            continue
        impl, case = split
        if case not in rows:
            rows[case] = {}
            order.append(case)
        rows[case][impl] = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]

    def fmt(ns):
        return f"{ns / 1e6:.2f} ms" if ns >= 1e6 else f"{ns / 1e3:.2f} µs" if ns >= 1e3 else f"{ns:.0f} ns"

    lines = ["# Benchmark results", "",
             f"Machine: {cpu_name()}, {os.cpu_count()} logical CPUs, {platform.system()} "
             f"{platform.release()}. Generated by `scripts/bench_report.py` (median of 3 runs; "
             "time per operation, lower is better; ratio = peer time / our time, above 1 means "
             "tavel is faster).", "",
             "| Case | tavel | peer | peer time | ratio |", "|---|---|---|---|---|"]
    for case in order:
        r = rows[case]
        ours = r.get(OURS)
        peers = [p for p in PEERS if p in r]
        if ours is None:
            continue
        label = CASE_LABELS.get(case, case)
        if not peers:
            lines.append(f"| {label} | {fmt(ours)} | — | — | — |")
        for p in peers:
            lines.append(f"| {label} | {fmt(ours)} | {PEER_LABELS[p]} | {fmt(r[p])} | "
                         f"{r[p] / ours:.2f}× |")
    (ROOT / "bench" / "RESULTS.md").write_text("\n".join(lines) + "\n")
    print("wrote", ROOT / "bench" / "RESULTS.md")


if __name__ == "__main__":
    main()
