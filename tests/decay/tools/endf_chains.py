#!/usr/bin/env python3
"""Writes the decay-chain table used by the decay tests and the aging benchmark.

Reads the ENDF/B-VIII.1 radioactive decay sublibrary (ENDF-6, MF=8 MT=457) and follows every
decay mode from the chosen head nuclides down to stable ends. For each nuclide met it writes
the half-life (seconds) and the decay modes (daughter and branch fraction) as C++ initializer
rows. Spontaneous fission and modes of unknown type have no single daughter and are left out,
so a nuclide's branch fractions may add up to less than 1. Two modes that lead to the same
daughter are merged by adding their branch fractions. A daughter isomer the sublibrary has no
file for is taken as the ground state.

Usage: endf_chains.py ENDF_DIR OUTPUT HEAD...   (heads like U-238, Am-242m)
"""
import os
import re
import sys

SYMBOLS = ("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn "
           "Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce "
           "Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn "
           "Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg").split()

# Change of (Z, A) for each digit of an ENDF decay type RTYP (ENDF-6 Formats Manual, MF=8).
RTYP_STEPS = {1: (1, 0), 2: (-1, 0), 3: (0, 0), 4: (-2, -4), 5: (0, -1), 7: (-1, -1)}


def endf_float(field):
    text = field.strip()
    if not text:
        return 0.0
    if 'e' in text.lower():
        return float(text)
    match = re.match(r'^([+-]?[0-9.]+)([+-][0-9]+)$', text)
    if match:
        return float(match.group(1) + 'e' + match.group(2))
    return float(text)


def endf_fields(line):
    return [line[i * 11:(i + 1) * 11] for i in range(6)]


def file_name(z, a, state):
    suffix = 'm%d' % state if state else ''
    return 'dec-%03d_%s_%03d%s.endf' % (z, SYMBOLS[z - 1], a, suffix)


def name(z, a, state):
    return '%s-%d%s' % (SYMBOLS[z - 1], a, {0: '', 1: 'm'}.get(state, 'm%d' % state))


def read_decay(path):
    """Half-life (s) and a list of (rtyp text, rfs, br) of one nuclide's file."""
    lines = []
    with open(path) as handle:
        for line in handle:
            if len(line) >= 75 and line[70:72].strip() == '8' and line[72:75].strip() == '457':
                lines.append(line)
    if not lines:
        return 0.0, []
    head = endf_fields(lines[0])
    if int(head[4].strip() or 0) == 1:
        return 0.0, []
    first = endf_fields(lines[1])
    halflife = endf_float(first[0])
    npl = int(first[4].strip() or 0)
    row = 2 + (npl + 5) // 6
    spins = endf_fields(lines[row])
    ndk = int(spins[5].strip() or 0)
    numbers = []
    for line in lines[row + 1:row + 1 + (6 * ndk + 5) // 6]:
        numbers.extend(endf_fields(line))
    modes = []
    for k in range(ndk):
        rtyp, rfs, _, _, br, _ = numbers[6 * k:6 * k + 6]
        modes.append((rtyp.strip(), int(endf_float(rfs)), endf_float(br)))
    return halflife, modes


def daughter_of(z, a, rtyp_text, rfs, endf_dir):
    mantissa = re.match(r'^([0-9.]+)', rtyp_text).group(1)
    digits = mantissa.replace('.', '').rstrip('0')
    for digit in digits:
        step = RTYP_STEPS.get(int(digit))
        if step is None:
            return None
        z, a = z + step[0], a + step[1]
    if z < 1 or a < 1:
        return None
    state = rfs if os.path.exists(os.path.join(endf_dir, file_name(z, a, rfs))) else 0
    return z, a, state


def parse_head(text):
    match = re.match(r'^([A-Z][a-z]?)-(\d+)(m(\d*))?$', text)
    state = 0
    if match.group(3):
        state = int(match.group(4) or 1)
    return SYMBOLS.index(match.group(1)) + 1, int(match.group(2)), state


def main():
    endf_dir, output = sys.argv[1], sys.argv[2]
    todo = [parse_head(head) for head in sys.argv[3:]]
    table = {}
    while todo:
        nuclide = todo.pop()
        if nuclide in table:
            continue
        path = os.path.join(endf_dir, file_name(*nuclide))
        halflife, modes = read_decay(path) if os.path.exists(path) else (0.0, [])
        merged = {}
        for rtyp, rfs, br in modes:
            daughter = daughter_of(nuclide[0], nuclide[1], rtyp, rfs, endf_dir)
            if daughter is None or br <= 0.0:
                continue
            merged[daughter] = merged.get(daughter, 0.0) + br
        if halflife <= 0.0:
            merged = {}
        table[nuclide] = (halflife, sorted(merged.items()))
        todo.extend(merged.keys())
    with open(output, 'w') as out:
        out.write('// Decay chains from ENDF/B-VIII.1 (MF=8 MT=457), written by '
                  'tests/decay/tools/endf_chains.py; heads: %s.\n' % ' '.join(sys.argv[3:]))
        out.write('// Rows: Z, A, state, half-life (s; 0 = stable), modes {Z, A, state, '
                  'branch fraction}.\n')
        for nuclide in sorted(table):
            halflife, modes = table[nuclide]
            mode_text = ', '.join('{%d, %d, %d, %r}' % (d[0], d[1], d[2], br) for d, br in modes)
            out.write('{%d, %d, %d, %r, {%s}},  // %s\n'
                      % (nuclide + (halflife, mode_text, name(*nuclide))))


if __name__ == '__main__':
    main()
