"""Checks the headers the CMake package installs (cmake/OstrelHeaders.cmake) against the source:
every header a listed header includes is listed itself, so that an installed header compiles;
every header listed beside the public ones is included by one of them, so that no internal is
installed for nothing; and every public header opens, after its first line, with a usage example
(comment lines of code indented four blanks).

Usage: check_headers.py --source DIR --public HEADER... --support HEADER...
(headers named from the source root, as library/<path> or export/<name>)
"""
import argparse
import re
import sys
from pathlib import Path

QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# The include paths of the targets: library/ for every header, export/ for the writers'.
INCLUDE_ROOTS = {"library": ("library",), "export": ("library", "export")}


def included(source, header):
    """The listed-style names of the headers a header includes with quotes."""
    names = []
    roots = INCLUDE_ROOTS[header.split("/", 1)[0]]
    for name in QUOTED_INCLUDE.findall((source / header).read_text()):
        candidates = [str(Path(header).parent / name)] + [f"{root}/{name}" for root in roots]
        found = next((candidate for candidate in candidates if (source / candidate).is_file()),
                     None)
        if found is None:
            sys.exit(f"{header}: the included \"{name}\" is not in the source tree")
        names.append(found)
    return names


def opens_with_usage_example(source, header):
    """Whether the comment block before the first line of code, after its first line, holds a
    line of code indented four blanks."""
    lines = (source / header).read_text().splitlines()
    opening = []
    for line in lines[1:]:
        if not line.startswith("//"):
            break
        opening.append(line)
    return any(re.match(r"//     \S", line) for line in opening)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--public", nargs="+", required=True)
    parser.add_argument("--support", nargs="*", default=[])
    args = parser.parse_args()

    installed = set(args.public) | set(args.support)
    faults = []
    for header in sorted(installed):
        if not (args.source / header).is_file():
            sys.exit(f"{header}: listed as installed but not in the source tree")
    reached = set()
    pending = list(args.public)
    while pending:
        header = pending.pop()
        if header in reached:
            continue
        reached.add(header)
        for name in included(args.source, header):
            if name not in installed:
                faults.append(f"{header} includes {name}, which is not installed "
                              "(add it to OSTREL_SUPPORT_HEADERS)")
            pending.append(name)
    for header in sorted(set(args.support) - reached):
        faults.append(f"{header} is installed, but no public header includes it "
                      "(leave it out of OSTREL_SUPPORT_HEADERS)")
    for header in args.public:
        if not opens_with_usage_example(args.source, header):
            faults.append(f"{header}: a public header opens, after its first line, with a usage "
                          "example (comment lines of code indented four blanks)")
    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(args.public)} public headers and the {len(args.support)} they include: "
          "closed under their includes, each public one with its usage example")


if __name__ == "__main__":
    main()
