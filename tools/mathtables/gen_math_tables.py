#!/usr/bin/env python3
"""Prints the floating-point lookup tables of src/foundation/math_tables.cpp.

Each value is computed with 60 significant digits and then rounded once, to nearest-even single precision
(sine, cosine, tangent) or to the nearest whole number (arctangent), so the committed constants do not depend
on any libm. Run: python3 tools/mathtables/gen_math_tables.py > table.txt (needs mpmath).
"""
import struct

import mpmath

mpmath.mp.dps = 60
# The angle step: 2 pi / 256 as the double constant 0.02454369260546875 (exactly 0x1.921fb54411744p-6).
STEP = mpmath.mpf(float.fromhex("0x1.921fb54411744p-6"))
assert float.fromhex("0x1.921fb54411744p-6") == 0.02454369260546875


def to_single(x):
    with mpmath.workprec(24):
        r = +x  # one rounding to a 24-bit significand, ties to even
    f = float(r)
    assert struct.unpack("<f", struct.pack("<f", f))[0] == f
    return f


def hex_single(f):
    bits = struct.unpack("<I", struct.pack("<f", f))[0]
    mantissa, exponent = f.hex().split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}f", bits


def assert_far_from_ties(x):
    # Any computation with 40 or more correct bits rounds these values the same way, extended precision included.
    if x == 0:
        return
    ulp = mpmath.mpf(2) ** (mpmath.floor(mpmath.log(abs(x), 2)) - 23)
    r = abs(x) / ulp
    assert abs(r - mpmath.floor(r) - mpmath.mpf("0.5")) > mpmath.mpf(2) ** -16


def emit(name, fn):
    print(f"// {name}")
    row = []
    for i in range(256):
        x = fn(i * STEP)
        assert_far_from_ties(x)
        text, _ = hex_single(to_single(x))
        row.append(text)
        if len(row) == 4:
            print("    " + ", ".join(row) + ",")
            row = []


emit("SinTable", mpmath.sin)
emit("CosTable", mpmath.cos)
emit("TanTable", mpmath.tan)

atan = []
for k in range(257):
    v = mpmath.atan(mpmath.mpf(k) / 256) * 128 / mpmath.pi
    frac = v - mpmath.floor(v)
    assert abs(frac - mpmath.mpf("0.5")) > mpmath.mpf("1e-6"), k  # no entry is a near tie
    atan.append(int(mpmath.nint(v)))
print("// ArctangentTable")
for i in range(0, 257, 16):
    print("    " + ", ".join(str(v) for v in atan[i:i + 16]) + ",")
