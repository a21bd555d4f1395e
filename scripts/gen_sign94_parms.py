#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Writes src/sign94/parms_data.cpp, the built-in records of GOST R 34.10-94
and of the key agreement groups built on them, from p, q and a: every derived
word (the Montgomery constants -m^-1 mod 2^32, a*R mod p with R = 2^(32n))
computed here. Numbers are held most significant word first, each modulus
followed by its constant word.

    gen_sign94_parms.py [OUTPUT_DIR]   (default: src/sign94 of this tree)
"""
import os
import sys

# The standard's example set (512-bit p) and its 1024-bit companion.
P512 = int(
    "EE8172AE8996608FB69359B89EB82A69854510E2977A4D63BC97322CE5DC3386"
    "EA0A12B343E9190F23177539845839786BB0C345D165976EF2195EC9B1C379E3", 16)
Q512 = int("98915E7EC8265EDFCDA31E88F24809DDB064BDC7285DD50D7289F0AC6F49DD2D", 16)
A512 = int(
    "9E96031500C8774A869582D4AFDE2127AFAD2538B4B6270A6F7C8837B50D50F2"
    "06755984A49E509304D648BE2AB5AAB18EBE2CD46AC3D8495B142AA6CE23E21C", 16)
P1024 = int(
    "AB8F37938356529E871514C1F48C5CBCE77B2F4FC9A2673AC2C1653DA8984090"
    "C0AC73775159A26BEF59909D4C9846631270E16653A6234668F2A52A01A39B92"
    "1490E694C0F104B58D2E14970FCCB478F98D01E975A1028B9536D912DE5236D2"
    "DD2FC396B77153594D4178780E5F16F718471E2111C8CE64A7D7E196FA57142D", 16)
Q1024 = int("BCC02CA0CE4F0753EC16105EE5D530AA00D39F3171842AB2C334A26B5F576E0F", 16)
A1024 = int(
    "3873BFE4A1FF0C45BA12C5785C62BF73D7DB6AD61F2BE760BC0AE2067DA412C8"
    "DE2EC5B62B706B3ACBD4773BDEC6D9DB1A90DD338B26BF60B2C4C9F3E6B6652C"
    "6D71BE2CE08FAD4365A0F83A280EB582A89F6DE5CB17330FCA0AE1CFB0EF4C1C"
    "3BD51A495990AA7139D804911A22FBE173533836CC15B4EC45BA11DB033A0804", 16)

HEADER = """\
// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The built-in parameter sets of GOST R 34.10-94 and the key agreement groups
// built on them, as complete records. p, q and a are the standard's example
// set and its 1024-bit companion; the derived words (Montgomery constants,
// a*R mod p, g*R mod p) were computed with Python big integers, and the
// tests rebuild every record through the custom path of set_parms and
// compare it field by field.
#include "sign94.hpp"

namespace tavel::sign94 {
"""


def words(x, n):
    return [(x >> (32 * (n - 1 - i))) & 0xFFFFFFFF for i in range(n)]


def mont_const(m):
    return (-pow(m, -1, 2**32)) % 2**32


def array(name, ws):
    lines = ["    .%s = {" % name]
    for i in range(0, len(ws), 6):
        lines.append("        " + " ".join("0x%08x," % w for w in ws[i:i + 6]))
    lines.append("    },")
    return lines


def record94(name, p, q, a, n):
    r = 1 << (32 * n)
    lines = ["const LR34_10_1994_ctx %s = {" % name,
             "    .magic = TAVEL_MAGIC_R34_10_1994,", "    .secret_key = {},", "    .public_key = {},"]
    lines += array("p", words(p, n) + [mont_const(p)])
    lines += array("q", words(q, 8) + [mont_const(q)])
    lines += array("a", words(a, n))
    lines += array("a_mont", words(a * r % p, n))
    lines += ["    .p_len = %d," % (4 * n), "    .q_len = 32,", "    .flags = 1,", "    .rng = nullptr,", "};"]
    return lines


def record_dh(name, p, g, n):
    r = 1 << (32 * n)
    lines = ["const LDH_PKA_ctx %s = {" % name,
             "    .magic = TAVEL_MAGIC_LDH_PKA,", "    .secret_key = {},", "    .public_key = {},"]
    lines += array("p", words(p, n) + [mont_const(p)])
    lines += array("g", words(g, n))
    lines += array("g_mont", words(g * r % p, n))
    lines += ["    .p_len = %d," % (4 * n), "    .flags = 1,", "    .rng = nullptr,", "};"]
    return lines


def parms_data():
    blocks = [
        record94("LR34_10_1994_parms_512", P512, Q512, A512, 16),
        record94("LR34_10_1994_parms_1024", P1024, Q1024, A1024, 32),
        record_dh("LDH_PKA_parms_512", P512, A512, 16),
        record_dh("LDH_PKA_parms_1024", P1024, A1024, 32),
        record_dh("LDH_PKA_parms_1024_wide", P1024, A1024, 64),  # p in the 2048-bit length
    ]
    body = "\n".join("\n".join(b) + "\n" for b in blocks)
    return HEADER + "\n" + body + "\n}  // namespace tavel::sign94\n"


def check():
    for p, q, a in ((P512, Q512, A512), (P1024, Q1024, A1024)):
        assert (p - 1) % q == 0 and pow(a, q, p) == 1 and a != 1, "a must have order q"


if __name__ == "__main__":
    check()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "sign94")
    with open(os.path.join(out, "parms_data.cpp"), "w") as f:
        f.write(parms_data())
