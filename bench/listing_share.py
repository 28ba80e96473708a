#!/usr/bin/env python3
"""The line listing's share of a run's instructions, counted by callgrind.

Runs the program on bench/large_mixture_decks.cfg (50 fission products and 15 actinides, with
decks) on the bundled data directory, under valgrind --tool=callgrind, and prints the
instructions of the whole run and of writing output.lin's lines (WriteLineListing under its
report, inclusive; the report is the run's, written in every deck too) and their ratio (the
goal: under 10 %). Instruction counts do not depend on the machine's load.
  /usr/bin/python3 bench/listing_share.py --ostrel build/app/ostrel
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent
LISTING = "ostrel::WriteLineListing(std::ostream&, std::"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ostrel", required=True, help="the ostrel program")
    parser.add_argument("--config", default=str(REPOSITORY / "bench" / "large_mixture_decks.cfg"))
    options = parser.parse_args()
    if shutil.which("valgrind") is None or shutil.which("callgrind_annotate") is None:
        print("listing_share: valgrind is not installed; nothing measured")
        return 0
    ostrel = pathlib.Path(options.ostrel).resolve()
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({"OSTREL_DATA": str(REPOSITORY / "data"), "OSTREL_HOME": str(REPOSITORY),
                "TZ": "UTC", "LC_ALL": "C"})
    with tempfile.TemporaryDirectory(prefix="ostrel-listing-") as work:
        profile = pathlib.Path(work) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                        str(ostrel), options.config], cwd=work, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, check=True)
        report = subprocess.run(["callgrind_annotate", "--inclusive=yes", str(profile)],
                                capture_output=True, text=True, check=True).stdout
    total = listing = None
    for line in report.splitlines():
        match = re.match(r"\s*([\d,]+)\s", line)
        if match is None:
            continue
        count = int(match.group(1).replace(",", ""))
        if "PROGRAM TOTALS" in line:
            total = count
        elif LISTING in line and listing is None:
            listing = count
    if total is None or listing is None:
        print("listing_share: the profile names no line listing")
        return 1
    print(f"run: {total:,} instructions; output.lin: {listing:,} "
          f"({100.0 * listing / total:.2f} % of the run; goal: under 10 %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
