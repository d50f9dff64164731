#!/usr/bin/python3
"""Writes web/hrstars.js, the HR diagram's background of real stars.

Source: the Hipparcos catalogue (ESA 1997, The Hipparcos and Tycho
Catalogues, ESA SP-1200): V magnitude, parallax and B-V as Debian's
kstars-data package carries them in /usr/share/kstars/namedstars.dat and
unnamedstars.dat (the package's copyright file puts its files under the GNU
GPL, version 2 or later). Those files describe themselves: a text line, an
endianness mark, the record's fields (name, size, type, scale) and an index
of sky regions, each pointing at its 32-byte records.

Kept: parallax above 20 mas (nearer than 50 pc; the files carry no parallax
errors, and Hipparcos's are about 1 mas for stars this bright, under 5 %),
B-V from -0.3 to 1.8 and not exactly 0.00 (the files give 0.00 where B-V is
missing: Capella, Alpha Cen and tau Ceti among them). For each star:
  Teff  from B-V by Ballesteros (2012, EPL 97, 34008):
        T = 4600 K (1/(0.92 (B-V) + 1.7) + 1/(0.92 (B-V) + 0.62)),
  M_V = V + 5 + 5 log10(parallax in arcsec),
  BC_V  from log Teff by Flower (1996, ApJ 469, 355) with the corrected
        coefficients of Torres (2010, AJ 140, 1158, table 1),
  log L/Lsun = -0.4 (M_V + BC_V - 4.74), with the Sun's M_bol = 4.74
        (IAU 2015 resolution B2).

    hrbackground.py [--data /usr/share/kstars] [--out web/hrstars.js]
"""
import argparse
import math
import os
import struct

# Torres (2010), table 1: BC_V = a + b t + c t^2 + ... with t = log10 Teff.
TORRES = [
    (3.70, [-0.190537291496456e+05, 0.155144866764412e+05, -0.421278819301717e+04,
            0.381476328422343e+03]),
    (3.90, [-0.370510203809015e+05, 0.385672629965804e+05, -0.150651486316025e+05,
            0.261724637119416e+04, -0.170623810323864e+03]),
    (99.0, [-0.118115450538963e+06, 0.137145973583929e+06, -0.636233812100225e+05,
            0.147412923562646e+05, -0.170587278406872e+04, 0.788731721804990e+02]),
]


def bolometric_correction(logt):
    for limit, coeffs in TORRES:
        if logt < limit:
            return sum(c * logt ** i for i, c in enumerate(coeffs))
    raise ValueError(logt)


def ballesteros(bv):
    return 4600.0 * (1.0 / (0.92 * bv + 1.7) + 1.0 / (0.92 * bv + 0.62))


def records(path):
    """The star records of a KStars binary star file, as dicts."""
    with open(path, 'rb') as fh:
        b = fh.read()
    pos = 124  # the file's text line
    mark = b[pos:pos + 2]
    if mark not in (b'SK', b'KS'):
        raise SystemExit('%s: no endianness mark at byte 124' % path)
    end = '<' if mark == b'SK' else '>'
    nfields = struct.unpack(end + 'H', b[pos + 3:pos + 5])[0]
    pos += 5
    fields = []
    for _ in range(nfields):
        name = b[pos:pos + 10].split(b'\0')[0].decode()
        size, scale = b[pos + 10], struct.unpack(end + 'i', b[pos + 12:pos + 16])[0]
        fields.append((name, size, scale))
        pos += 16
    names = [f[0] for f in fields]
    expected = ['RA', 'Dec', 'dRA', 'dDec', 'parallax', 'HD', 'mag', 'bv_index', 'spec_type', 'flags', 'unused']
    if names != expected or sum(f[1] for f in fields) != 32:
        raise SystemExit('%s: unexpected fields %s' % (path, fields))
    scale = {f[0]: f[2] for f in fields}
    regions = struct.unpack(end + 'I', b[pos:pos + 4])[0]
    pos += 4
    for i in range(regions):
        _, offset, count = struct.unpack(end + 'III', b[pos + 12 * i:pos + 12 * i + 12])
        for k in range(count):
            r = b[offset + 32 * k:offset + 32 * k + 32]
            plx = struct.unpack(end + 'i', r[16:20])[0] / scale['parallax']
            mag, bv = struct.unpack(end + '2h', r[24:28])
            yield dict(parallax_mas=plx, v=mag / scale['mag'], bv=bv / scale['bv_index'])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--data', default='/usr/share/kstars')
    parser.add_argument('--out', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'hrstars.js'))
    args = parser.parse_args()
    points = set()
    for name in ('namedstars.dat', 'unnamedstars.dat'):
        path = os.path.join(args.data, name)
        if not os.path.exists(path):
            raise SystemExit('%s missing: install Debian package kstars-data' % path)
        for s in records(path):
            if s['parallax_mas'] <= 20.0 or s['bv'] == 0.0 or not -0.3 <= s['bv'] <= 1.8:
                continue
            teff = ballesteros(s['bv'])
            logt = math.log10(teff)
            mv = s['v'] + 5.0 + 5.0 * math.log10(s['parallax_mas'] / 1000.0)
            logl = -0.4 * (mv + bolometric_correction(logt) - 4.74)
            # Three decimals of log Teff and two of log L: finer than the
            # plot's pixels; stars that coincide at that rounding are one point.
            points.add((round(logt * 1000), round(logl * 100)))
    points = sorted(points)
    with open(args.out, 'w') as out:
        out.write('// The HR diagram\'s background: %d stars of the Hipparcos catalogue (ESA 1997,\n'
                  '// SP-1200) nearer than 50 pc, as Debian\'s kstars-data carries them (GPL-2+),\n'
                  '// written by web/tools/hrbackground.py: [1000 log Teff, 100 log L/Lsun], Teff\n'
                  '// from B-V (Ballesteros 2012), L from V, the parallax and the bolometric\n'
                  '// correction of Flower (1996) with Torres (2010)\'s coefficients.\n' % len(points))
        out.write("'use strict';\nconst HR_BACKGROUND = [")
        out.write(','.join('%d,%d' % p for p in points))
        out.write('];\n')
    print('%d stars written to %s' % (len(points), args.out))


if __name__ == '__main__':
    main()
