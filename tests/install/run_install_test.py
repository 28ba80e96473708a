"""Installs Ostrel as a user would, from a build configured for no particular prefix, into a
scratch prefix given only at install time, and moves the installation elsewhere; then uses it:
the consumer project of examples/cmake_consumer found through find_package(ostrel), the
project of export_consumer/ that writes JSON with the installed writers (ostrel::export) and
compiles every installed header on its own, the installed program and the installed converter, all run in an empty directory without any
OSTREL_ variable, so they must find the installed data and default files in the moved prefix
by themselves. Also checks that the installed headers are exactly those listed (the public
ones and those they include, cmake/OstrelHeaders.cmake) and that the README shows the consumer
files as they are.

Usage: run_install_test.py --source DIR --work DIR [--jobs N] [--generator G] [--cxx COMPILER]
                           [--headers HEADER...]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path


def run(command, **kwargs):
    print("+", " ".join(str(part) for part in command), flush=True)
    return subprocess.run([str(part) for part in command], check=True, **kwargs)


def clean_environment():
    return {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}


def check_readme_shows(readme, path):
    """The README must carry the file whole, as an indented code block."""
    block = "".join("    " + line if line.strip() else "\n"
                    for line in path.read_text().splitlines(keepends=True))
    if block not in readme:
        sys.exit(f"README.md does not show {path.name} of {path.parent} as it is")


def installed_header(header):
    """Where a header named from the source root installs, below include/ostrel."""
    return header.removeprefix("library/")


def check_installed_headers(include_dir, headers):
    """The installed headers must be the listed ones, no internal among them."""
    expected = {installed_header(header) for header in headers}
    found = {str(path.relative_to(include_dir)) for path in include_dir.rglob("*")
             if path.is_file()}
    if found != expected:
        sys.exit(f"installed headers not listed: {sorted(found - expected)}; "
                 f"listed headers not installed: {sorted(expected - found)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--generator")
    parser.add_argument("--cxx")
    parser.add_argument("--headers", nargs="*", default=[])
    args = parser.parse_args()

    consumer_source = args.source / "examples" / "cmake_consumer"
    readme = (args.source / "README.md").read_text()
    for name in ("CMakeLists.txt", "main.cpp"):
        check_readme_shows(readme, consumer_source / name)

    work = args.work.resolve()
    if work.exists():
        shutil.rmtree(work)
    installed, prefix, build, consumer, export_consumer, run_dir = (
        work / name
        for name in ("installed", "moved prefix", "build", "consumer", "export consumer", "run"))
    generator = ["-G", args.generator] if args.generator else []
    compiler = [f"-DCMAKE_CXX_COMPILER={args.cxx}"] if args.cxx else []

    # The package as a user builds it: the default prefix, only what is installed, the prefix
    # given at install time.
    run(["cmake", "-S", args.source, "-B", build, *generator, *compiler,
         "-DCMAKE_BUILD_TYPE=Release", "-DOSTREL_BUILD_TESTS=OFF", "-DOSTREL_BUILD_PYTHON=OFF"])
    run(["cmake", "--build", build, "--target", "ostrel", "ostrel-convert", "ostrel_export",
         "--parallel", args.jobs])
    run(["cmake", "--install", build, "--prefix", installed])
    for part in ("bin/ostrel", "bin/ostrel-convert", "include/ostrel/facade/ostrel.h",
                 "include/ostrel/export/run_results.h", "include/ostrel/export/output_formats.h",
                 "lib/libostrel_export.a", "share/ostrel/data/Index",
                 "share/ostrel/lib/dfltbins.dat", "lib/cmake/ostrel/ostrelConfig.cmake"):
        if not (installed / part).exists():
            sys.exit(f"not installed: {part}")
    if args.headers:
        check_installed_headers(installed / "include" / "ostrel", args.headers)
    # Relocated whole, to a path with a space: nothing may point back at the first prefix.
    installed.rename(prefix)
    share = prefix / "share" / "ostrel"

    run(["cmake", "-S", consumer_source, "-B", consumer, *generator, *compiler,
         f"-DCMAKE_PREFIX_PATH={prefix}"])
    run(["cmake", "--build", consumer, "--parallel", args.jobs])
    run(["cmake", "-S", Path(__file__).resolve().parent / "export_consumer", "-B",
         export_consumer, *generator, *compiler, f"-DCMAKE_PREFIX_PATH={prefix}"])
    run(["cmake", "--build", export_consumer, "--parallel", args.jobs])

    run_dir.mkdir()
    environment = clean_environment()
    result = run([consumer / "co60_photons"], cwd=run_dir, env=environment,
                 capture_output=True, text=True)
    print(result.stdout)
    if f"installed distribution: {share}\n" not in result.stdout:
        sys.exit(f"the consumer does not take its data from {share}")
    amounts = dict(line.split() for line in result.stdout.splitlines() if line.count(" ") == 1)
    # Co-60 (half-life 1.663442e8 s in the bundled data) after 5 years of 3.1536e7 s: the
    # fraction 2^(-t/T) of the atoms is left.
    expected = 2.0 ** (-5.0 * 3.1536e7 / 1.663442e8)
    if abs(float(amounts["Co-60"]) - expected) > 2e-3:
        sys.exit(f"Co-60 after 5 years: {amounts['Co-60']}, expected {expected:.6f}")
    fractions = re.search(r"([0-9.]+) at 1173 keV, ([0-9.]+) at 1332 keV", result.stdout)
    # Nearly every decay gives both photons: each line holds half the photons, within the
    # statistics of 100000 draws (standard deviation 0.0016).
    if not fractions or any(abs(float(fraction) - 0.5) > 0.01 for fraction in fractions.groups()):
        sys.exit("the sampled photons are not split evenly between the two Co-60 lines")
    # The writers of the package: the program's MCNP deck, its discrete lines first.
    if "\nSC1      DISCRETE GAMMA LINE energies (MeV) -" not in result.stdout:
        sys.exit("the consumer wrote no MCNP deck with the installed writers")

    # The installed program names the data it found, then runs a problem with decks, which
    # reads the default bin files.
    version = run([prefix / "bin" / "ostrel", "--version"], cwd=run_dir, env=environment,
                  capture_output=True, text=True)
    if f"Data directory: {share / 'data'}\n" not in version.stdout:
        sys.exit(f"the installed program does not take its data from {share}:\n{version.stdout}")
    shutil.copy(args.source / "examples" / "du_10y_decks.cfg", run_dir)
    run([prefix / "bin" / "ostrel", "-q", "du_10y_decks.cfg"], cwd=run_dir, env=environment,
        stdout=subprocess.DEVNULL)
    for output in ("output.lin", "output.mci", "output.zek"):
        if not (run_dir / output).exists():
            sys.exit(f"the installed program wrote no {output}")
    # The installed writers: the JSON of the installed data, with the two Co-60 lines.
    written = run([export_consumer / "co60_json"], cwd=run_dir, env=environment,
                  capture_output=True, text=True)
    document = json.loads(written.stdout)
    if document["data"]["directory"] != str(share / "data"):
        sys.exit(f"the export consumer does not take its data from {share}")
    energies = [line["energy_keV"] for line in document["lines"]]
    if not any(abs(energy - 1173.2) < 0.1 for energy in energies) or not any(
            abs(energy - 1332.5) < 0.1 for energy in energies):
        sys.exit("the JSON of the export consumer lacks the Co-60 lines")
    converter = run([prefix / "bin" / "ostrel-convert", "--help"], cwd=run_dir, env=environment,
                    capture_output=True, text=True)
    if "ostrel-convert" not in converter.stdout:
        sys.exit(f"the installed converter gives no help:\n{converter.stdout}")
    print("installed package, consumer projects, program and converter work from the moved "
          "prefix")


if __name__ == "__main__":
    main()
