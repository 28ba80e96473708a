#!/usr/bin/env python3
"""Reads every golden output.mci with PyMCNP, an independent MCNP input parser.

Each deck is wrapped in a minimal MCNP input (title, one cell block, one surface block, and a
data block of MODE, NPS and an SDEF that samples the deck's combined source D4) and parsed.
Every card of the deck must come back as a data card, in order, with the same name, and every
SI card with as many entries as its SP card; a card after a blank line would land in the
input's trailing part instead, as it would for MCNP. Fails when the PyMCNP directory is
missing (the shared data are incomplete); exits 77 (skipped) when its Python dependencies are.
"""

import argparse
import pathlib
import sys

import mcnp_deck_check

SKIPPED = 77
WRAPPER = ("ostrel deck check\n"
           "1 0 -1 imp:p=1\n"
           "2 0 1 imp:p=0\n"
           "\n"
           "1 so 100\n"
           "\n"
           "mode p\n"
           "nps 100\n"
           "sdef par=2 erg=d4\n")
WRAPPER_CARDS = 3  # mode, nps, sdef


def deck_card_names(text):
    """The deck's cards as MCNP names them, in order (SC1, SI1, SP1, ..., FU104, E104, ...)."""
    return [(card["name"] + card["number"]).lower()
            for card in mcnp_deck_check.cards_of(text.rstrip("\n").split("\n"))]


def check_deck(pymcnp, path, scratch):
    text = path.read_text(encoding="latin-1")
    wrapped = scratch / "deck.inp"
    wrapped.write_text(WRAPPER + text, encoding="latin-1")
    inp = pymcnp.Inp.from_file(str(wrapped))
    problems = []
    if inp.other is not None and str(inp.other).strip():
        problems.append("cards left after the data block: " + str(inp.other)[:200])
    parsed = [card for card in inp.data if type(card).__name__ != "Comment"][WRAPPER_CARDS:]
    names = [str(card).split()[0].lower() for card in parsed]
    expected = deck_card_names(text)
    if names != expected:
        problems.append(f"cards read {names}, the deck has {expected}")
    # The card as PyMCNP writes it back: name, form letter, entries ("&" continues a line).
    entries = {name: len([word for word in str(card).split() if word != "&"]) - 2
               for name, card in zip(names, parsed) if name[:2] in ("si", "sp")}
    for name, count in entries.items():
        if name.startswith("si") and entries.get("sp" + name[2:]) != count:
            problems.append(f"{name} has {count} entries, sp{name[2:]} "
                            f"{entries.get('sp' + name[2:])}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pymcnp", required=True, help="the PyMCNP source directory")
    parser.add_argument("--cases", required=True, help="the e2e cases directory")
    parser.add_argument("--scratch", required=True, help="a directory for the wrapped inputs")
    options = parser.parse_args()

    root = pathlib.Path(options.pymcnp)
    if not (root / "src").is_dir():
        print(f"no PyMCNP sources in {root}: the shared data directory (OSTREL_SHARED_DIR of "
              "the build) lacks peers/pymcnp")
        return 1
    sys.path[:0] = [str(root / "src"), str(root / "stubs")]
    try:
        import pymcnp  # noqa: E402 (its path is known only now)
    except ImportError as missing:
        print(f"PyMCNP not usable here ({missing}): skipped")
        return SKIPPED

    scratch = pathlib.Path(options.scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    decks = sorted(pathlib.Path(options.cases).glob("*/expected/output.mci"))
    failed = False
    for deck in decks:
        problems = check_deck(pymcnp, deck, scratch)
        for problem in problems:
            print(f"{deck.parent.parent.name}: {problem}")
        failed = failed or bool(problems)
    print(f"{len(decks)} decks read by PyMCNP: {'FAILED' if failed else 'passed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
