#!/usr/bin/env python3
"""Fails when a test of the suite is named by a byte dump or an address of its parameter.

GoogleTest spells a parameter it has no printer for as "24-byte object <1A-3A ...>", and a
pointer as its address; CTest's names of parameterised cases carry that spelling. A case whose
parameter type has a PrintTo (or whose suite has a name generator) is named by its content.
"""

import argparse
import re
import subprocess
import sys

UNREADABLE = re.compile(r"\d+-byte object <|0x[0-9a-fA-F]+ pointing to")
NAME = re.compile(r"^\s*Test\s+#\d+: (.*)$")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ctest", required=True, help="the ctest program")
    parser.add_argument("--build-dir", required=True, help="the build tree to list")
    options = parser.parse_args()
    listing = subprocess.run([options.ctest, "--test-dir", options.build_dir, "-N"],
                             capture_output=True, text=True, check=True).stdout
    names = [match.group(1) for match in map(NAME.match, listing.splitlines()) if match]
    if not names:
        print(f"no tests listed in {options.build_dir}")
        return 1
    unreadable = [name for name in names if UNREADABLE.search(name)]
    for name in unreadable:
        print(f"named by the bytes of its parameter: {name}")
    if unreadable:
        print(f"{len(unreadable)} of {len(names)} tests: give their parameter type a PrintTo "
              "(and its suite a name generator)")
        return 1
    print(f"all {len(names)} test names readable")
    return 0


if __name__ == "__main__":
    sys.exit(main())
