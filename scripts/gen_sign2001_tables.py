#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Writes the constant data of the 2001 subsystem from the curve values:
default_parms.cpp (the built-in parameter record), fast/base_table.cpp (the
fixed-base table of the built-in base point) and fast/known_tables.cpp (the
well-known parameter sets, as set_parms stores them, with the comb table of
each base point in the form of its field). Every set is checked here: p and q
prime, the base point on the curve and of order q.

    gen_sign2001_tables.py [OUTPUT_DIR]   (default: src/sign2001 of this tree)
"""
import os
import sys

P = 2**255 + 0x431
A = 7
B = 0x5FBFF498AA938CE739B8E022FBAFEF40563F6E6A3472FC2A514C0CE9DAE23B7E
Q = 0x8000000000000000000000000000000150FE8A1892976154C59CFC193ACCF5B3
GX = 2
GY = 0x08E2A8A0E65147D4BD6316030E16D19C85C97F0A9CA267122B96ABBCEA7E8FC8
R = 2**256
CURVE_KIND = 0x100 | 1           # base point of prime order q, cofactor 1

WINDOW = 6                       # bits per signed digit of the fixed-base table
WINDOWS = 43                     # 43 * 6 = 258 bits cover an odd scalar below q
ENTRIES = 1 << (WINDOW - 1)      # odd multiples 1, 3, ..., 2^WINDOW - 1
ODD = 128                        # odd multiples 1P .. 255P for verification's width-9 digits

# The well-known parameter sets: name, identifier in the sources, p, a, b, q,
# base x, base y (RFC 4357 section 11.4; RFC 7836 appendix A.2 for TC26).
# XchA is CryptoPro-A and XchB is CryptoPro-C.
KNOWN = [
    ("CryptoPro-A (XchA)", "CryptoProA",
     0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD97,
     0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD94,
     0xA6,
     0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF6C611070995AD10045841B09B761B893,
     0x1,
     0x8D91E471E0989CDA27DF505A453F2B7635294F2DDF23E3B122ACC99C9E9F1E14),
    ("CryptoPro-B", "CryptoProB",
     0x8000000000000000000000000000000000000000000000000000000000000C99,
     0x8000000000000000000000000000000000000000000000000000000000000C96,
     0x3E1AF419A269A5F866A7D3C25C3DF80AE979259373FF2B182F49D4CE7E1BBC8B,
     0x800000000000000000000000000000015F700CFFF1A624E5E497161BCC8A198F,
     0x1,
     0x3FA8124359F96680B83D1C3EB2C070E5C545C9858D03ECFB744BF8D717717EFC),
    ("CryptoPro-C (XchB)", "CryptoProC",
     0x9B9F605F5A858107AB1EC85E6B41C8AACF846E86789051D37998F7B9022D759B,
     0x9B9F605F5A858107AB1EC85E6B41C8AACF846E86789051D37998F7B9022D7598,
     0x805A,
     0x9B9F605F5A858107AB1EC85E6B41C8AA582CA3511EDDFB74F02F3A6598980BB9,
     0x0,
     0x41ECE55743711A8C3CBF3783CD08C0EE4D4DC440D4641A8F366E550DFDB3BB67),
    ("TC26-256-A", "Tc26A",
     0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD97,
     0xC2173F1513981673AF4892C23035A27CE25E2013BF95AA33B22C656F277E7335,
     0x295F9BAE7428ED9CCC20E7C359A9D41A22FCCD9108E17BF7BA9337A6F8AE9513,
     0x400000000000000000000000000000000FD8CDDFC87B6635C115AF556C360C67,
     0x91E38443A5E82C0D880923425712B2BB658B9196932E02C78B2582FE742DAA28,
     0x32879423AB1A0375895786C4BB46E9565FDE0B5344766740AF268ADB32322E5C),
]


# The primes with a field of their own fold (field/fold_field.hpp).
FOLD_FIELDS = {2**256 - 617: "kFieldA", 2**255 + 3225: "kFieldB"}


def words(x, n=8):
    return [(x >> (32 * (n - 1 - i))) & 0xffffffff for i in range(n)]


def cw(ws):
    return "{" + ", ".join("0x%08xu" % w for w in ws) + "}"


def mont_const(m):
    return (-pow(m, -1, 2**32)) % 2**32


def point(x, y, z, flags):
    return "{%s, %s, %s, 0x%xu}" % (cw(words(x)), cw(words(y)), cw(words(z)), flags)


class Curve:
    """Affine arithmetic on y^2 = x^3 + a x + b mod p (None: infinity)."""

    def __init__(self, p, a, b):
        self.p, self.a, self.b = p, a, b

    def on_curve(self, pt):
        x, y = pt
        return (y * y - x * x * x - self.a * x - self.b) % self.p == 0

    def add(self, p1, p2):
        if p1 is None:
            return p2
        if p2 is None:
            return p1
        p = self.p
        (x1, y1), (x2, y2) = p1, p2
        if x1 == x2:
            if (y1 + y2) % p == 0:
                return None
            l = (3 * x1 * x1 + self.a) * pow(2 * y1, -1, p) % p
        else:
            l = (y2 - y1) * pow(x2 - x1, -1, p) % p
        x3 = (l * l - x1 - x2) % p
        return (x3, (l * (x1 - x3) - y1) % p)

    def mul(self, k, pt):
        r = None
        while k:
            if k & 1:
                r = self.add(r, pt)
            pt = self.add(pt, pt)
            k >>= 1
        return r

    def comb(self, g):
        """(2j+1) * 2^(WINDOW*i) * g for i < WINDOWS, j < ENTRIES, row by row."""
        out = []
        b = g
        for w in range(WINDOWS):
            twice = self.add(b, b)
            cur = b
            for j in range(ENTRIES):
                out.append(cur)
                cur = self.add(cur, twice)
            for _ in range(WINDOW):
                b = self.add(b, b)
        return out


def probably_prime(n):
    if n < 2 or n % 2 == 0:
        return n == 2
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for base in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71):
        x = pow(base, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def check_set(name, p, a, b, q, gx, gy):
    curve = Curve(p, a, b)
    assert probably_prime(p) and probably_prime(q), name + ": p and q prime"
    assert (4 * a**3 + 27 * b * b) % p != 0, name + ": not singular"
    assert curve.on_curve((gx, gy)), name + ": base point on the curve"
    assert curve.mul(q, (gx, gy)) is None, name + ": base point of order q"
    return curve


def limbs(x, bits):
    n = 256 // bits
    return [(x >> (bits * i)) & ((1 << bits) - 1) for i in range(n)]


def default_parms():
    zero8 = cw([0] * 8)
    half = pow(2, -1, P)
    fields = [
        "0x9abcdef7u",
        "{%s, %s}" % (zero8, zero8),
        "{%s, %s, %s, 0x0u}" % (zero8, zero8, zero8),
        cw(words(A * R % P)),
        cw(words(B * R % P)),
        cw(words(P) + [mont_const(P)]),
        cw(words(R * R % P)),
        cw(words(Q) + [mont_const(Q)]),
        cw(words(R * R % Q)),
        cw(words(Q) + [mont_const(Q)]),
        cw(words(R % Q)),
        cw(words(R % Q)),
        point(GX * R % P, GY * R % P, R % P, 0x81),
        cw(words(half * R % P)),
        "32", "32", "1u", "nullptr",
        "0x%xu" % CURVE_KIND,
    ]
    body = ",\n    ".join(fields)
    return ("// Generated by scripts/gen_sign2001_tables.py: the built-in parameter record\n"
            "// (the example curve of GOST R 34.10-2001), every derived field as set_parms\n"
            "// computes it.\n"
            "#include \"sign2001.hpp\"\n\nnamespace tavel::sign2001 {\n\n"
            "const LR34_10_2001_ctx LR34_10_2001_default_parms = {\n    %s};\n\n"
            "}  // namespace tavel::sign2001\n" % body)


def base_table():
    curve = Curve(P, A, B)
    g = (GX, GY)
    out = curve.comb(g)
    g2 = curve.add(g, g)
    cur = g
    for j in range(ODD):
        out.append(cur)
        cur = curve.add(cur, g2)
    lines = []
    for (x, y) in out:
        xm, ym = x, y
        l64 = "{{%s}}, {{%s}}" % tuple(", ".join("0x%016xu" % v for v in limbs(c, 64)) for c in (xm, ym))
        l32 = "{{%s}}, {{%s}}" % tuple(", ".join("0x%08xu" % v for v in limbs(c, 32)) for c in (xm, ym))
        lines.append((l64, l32))
    comb, odd = lines[:WINDOWS * ENTRIES], lines[WINDOWS * ENTRIES:]
    s = ["// Generated by scripts/gen_sign2001_tables.py: (2j+1) * 2^(%d*i) * P for the\n"
         "// built-in base point P, i = 0..%d, j = 0..%d, and (2j+1) * P, j = 0..%d; affine\n"
         "// x and y (plain residues), little-endian limbs.\n"
         % (WINDOW, WINDOWS - 1, ENTRIES - 1, ODD - 1),
         "#include \"fixed_base.hpp\"\n\nnamespace tavel::sign2001 {\n\n",
         "alignas(64) const AffinePt kBaseTable[%d][%d] = {\n" % (WINDOWS, ENTRIES),
         "#if defined(__SIZEOF_INT128__)\n"]
    for form in (0, 1):
        if form:
            s.append("#else\n")
        for i, entry in enumerate(comb):
            if i % ENTRIES == 0:
                s.append("    {\n")
            s.append("        {%s},\n" % entry[form])
            if i % ENTRIES == ENTRIES - 1:
                s.append("    },\n")
    s.append("#endif\n};\n\n")
    s.append("alignas(64) const AffinePt kBaseOdd[%d] = {\n#if defined(__SIZEOF_INT128__)\n" % ODD)
    for form in (0, 1):
        if form:
            s.append("#else\n")
        for entry in odd:
            s.append("    {%s},\n" % entry[form])
    s.append("#endif\n};\n\n}  // namespace tavel::sign2001\n")
    return "".join(s)


def known_tables():
    s = ["// Generated by scripts/gen_sign2001_tables.py: the well-known parameter sets\n"
         "// as set_parms stores them (Montgomery form, R = 2^256) and the comb table of\n"
         "// each base point P, (2j+1) * 2^(%d*i) * P for i = 0..%d, j = 0..%d, and its\n"
         "// odd multiples (2j+1) * P, j = 0..%d: affine x and y in the form of the\n"
         "// set's field (plain residues where it has its own fold, else Montgomery form),\n"
         "// little-endian limbs; W(h, l) is the 64-bit limb h*2^32 + l, or its two\n"
         "// 32-bit limbs.\n" % (WINDOW, WINDOWS - 1, ENTRIES - 1, ODD - 1),
         "#include \"known_curves.hpp\"\n\nnamespace tavel::sign2001 {\n\n",
         "#if defined(TAVEL_FE64)\n#define W(h, l) 0x##h##l##u\n#else\n#define W(h, l) 0x##l##u, 0x##h##u\n#endif\n\n"]

    def fe(v):
        return "{{%s}}" % ", ".join("W(%08x, %08x)" % (w >> 32, w & 0xffffffff) for w in limbs(v, 64))

    entries = []
    for name, ident, p, a, b, q, gx, gy in KNOWN:
        curve = check_set(name, p, a, b, q, gx, gy)
        field = FOLD_FIELDS.get(p, "kFieldMont")
        # the tables of a set with its own field hold plain residues
        F = 1 if field != "kFieldMont" else R
        s.append("// %s\nalignas(64) const AffinePt kComb%s[%d][%d] = {\n" % (name, ident, WINDOWS, ENTRIES))
        for i, (x, y) in enumerate(curve.comb((gx, gy))):
            if i % ENTRIES == 0:
                s.append("    {\n")
            s.append("        {%s, %s},\n" % (fe(x * F % p), fe(y * F % p)))
            if i % ENTRIES == ENTRIES - 1:
                s.append("    },\n")
        s.append("};\n\n")
        s.append("alignas(64) const AffinePt kOdd%s[%d] = {\n" % (ident, ODD))
        g, g2 = (gx, gy), curve.add((gx, gy), (gx, gy))
        cur = g
        for j in range(ODD):
            s.append("    {%s, %s},\n" % (fe(cur[0] * F % p), fe(cur[1] * F % p)))
            cur = curve.add(cur, g2)
        s.append("};\n\n")
        entries.append("    {%s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     kComb%s,\n     kOdd%s,\n     %s},\n" % (
            cw(words(p) + [mont_const(p)]), cw(words(R * R % p)), cw(words(q)), cw(words(a * R % p)), cw(words(b * R % p)),
            cw(words(gx * R % p)), cw(words(gy * R % p)), ident, ident, field))
    s.append("#undef W\n\nconst KnownCurve kKnownCurves[kKnownCurveCount] = {\n")
    s += entries
    s.append("};\n\n}  // namespace tavel::sign2001\n")
    return "".join(s)


LICENCE = "// SPDX-License-Identifier: BSD-2-Clause\n// Copyright (c) 2026 the tavel authors\n"

if __name__ == "__main__":
    check_set("built-in", P, A, B, Q, GX, GY)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "sign2001")
    for name, text in (("default_parms.cpp", default_parms()), ("fast/base_table.cpp", base_table()),
                       ("fast/known_tables.cpp", known_tables())):
        os.makedirs(os.path.dirname(os.path.join(out, name)), exist_ok=True)
        with open(os.path.join(out, name), "w") as f:
            f.write(LICENCE + text)
