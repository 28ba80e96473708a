#!/usr/bin/env python3
"""Reads an output.mci as MCNP reads its data block and lists what MCNP would take wrongly.

MCNP5 and MCNPX read 80 columns of each input line; a blank line ends the card block, so every
card after one would be lost; a line whose first five columns are blank continues the card
above; "C" followed by a blank (or alone) in the first columns is a comment line; "$" starts a
comment within a card. On that reading the deck must hold: every SI card with an SP card of
the same number and as many values (the histogram's SP starting with the 0 ahead of the first
bin), source energies that strictly ascend, no negative probability, SP4 of the combined source
equal to the integrated intensities of the sections SI4 names, and E card boundaries that
strictly ascend. Python standard library only; usable as a module (check) or on files.
"""

import re
import sys

COLUMNS = 80
CARD_NAME = re.compile(r"^([A-Za-z]+)(\d*)$")
# A section's "integrated intensity" comment names the total of the section above it.
INTEGRATED = re.compile(r"^C\s+The integrated intensity for this input type is\s+(\S+)")
# Digits the card-value format " %13.6E" keeps: sums agree to this relative precision.
RELATIVE_PRECISION = 1e-5


def is_comment(line):
    return line[:1] in ("C", "c") and (len(line) == 1 or line[1] == " ")


def cards_of(lines):
    """The cards in order: (name, number, values as text, first line number, totals seen)."""
    cards = []
    for number, line in enumerate(lines, start=1):
        if is_comment(line):
            match = INTEGRATED.match(line)
            if match and cards:
                cards[-1]["integrated"] = float(match.group(1))
            continue
        text = line.split("$", 1)[0]
        if line[:5].strip() == "":
            if not cards:
                continue
            cards[-1]["words"] += text.split()
            continue
        words = text.split()
        if not words:
            continue
        match = CARD_NAME.match(words[0])
        name, card_number = (match.group(1).upper(), match.group(2)) if match else (words[0], "")
        cards.append({"name": name, "number": card_number, "words": words[1:], "line": number})
    return cards


def numbers(card, problems, skip=0):
    values = []
    for word in card["words"][skip:]:
        try:
            values.append(float(word))
        except ValueError:
            problems.append(f"line {card['line']}: {card['name']}{card['number']}: "
                            f"'{word}' is not a number")
    return values


def strictly_ascending(values):
    return all(b > a for a, b in zip(values, values[1:]))


def check_lines(lines):
    problems = []
    for number, line in enumerate(lines, start=1):
        if line.strip() == "":
            problems.append(f"line {number}: empty or blank (ends the card block)")
        if len(line) > COLUMNS:
            problems.append(f"line {number}: {len(line)} columns, past column {COLUMNS}")
        if "\t" in line:
            problems.append(f"line {number}: a tab")
    return problems


def check_sources(cards):
    problems = []
    si = {c["number"]: c for c in cards if c["name"] == "SI"}
    sp = {c["number"]: c for c in cards if c["name"] == "SP"}
    section_totals = {}
    for number, card in si.items():
        form = card["words"][0].upper() if card["words"] else ""
        if number not in sp:
            problems.append(f"SI{number} without SP{number}")
            continue
        values = numbers(card, problems, skip=1)
        probabilities = numbers(sp[number], problems, skip=1)
        if len(values) != len(probabilities):
            problems.append(f"SI{number} has {len(values)} entries, SP{number} "
                            f"{len(probabilities)}")
        if not values:
            problems.append(f"SI{number} has no entries")
        if form in ("L", "H") and not strictly_ascending(values):
            problems.append(f"SI{number} energies do not strictly ascend")
        if form == "H" and probabilities and probabilities[0] != 0.0:
            problems.append(f"SP{number} of a histogram does not start with 0")
        if any(p < 0.0 for p in probabilities):
            problems.append(f"SP{number} has a negative probability")
        if form == "S":
            continue
        total = sum(probabilities)
        section_totals[number] = total
        stated = sp[number].get("integrated")
        if stated is not None and abs(stated - total) > RELATIVE_PRECISION * max(total, 1e-300):
            problems.append(f"SP{number} sums to {total:g}, its comment states {stated:g}")
    for number in sp:
        if number not in si:
            problems.append(f"SP{number} without SI{number}")
    combined = [n for n, c in si.items() if c["words"][:1] and c["words"][0].upper() == "S"]
    if section_totals and combined != ["4"]:
        problems.append(f"the sources are not combined by one SI4 S card (found {combined})")
    for number in combined:
        if number not in sp:
            continue
        sections = [str(int(v)) for v in numbers(si[number], problems, skip=1)]
        weights = numbers(sp[number], problems, skip=1)
        if sorted(sections) != sorted(section_totals):
            problems.append(f"SI{number} names {sections}, the deck has {sorted(section_totals)}")
            continue
        for section, weight in zip(sections, weights):
            total = section_totals[section]
            if abs(weight - total) > RELATIVE_PRECISION * max(total, 1e-300):
                problems.append(f"SP{number} gives section {section} {weight:g}, its total is "
                                f"{total:g}")
    return problems


def check_tallies(cards):
    problems = []
    for card in cards:
        if card["name"] == "E":
            values = numbers(card, problems)
            if not values:
                problems.append(f"E{card['number']} has no boundaries")
            elif not strictly_ascending(values):
                problems.append(f"E{card['number']} boundaries do not strictly ascend")
    return problems


def check(text):
    """Every problem MCNP would have with the deck text, as readable lines; none: []."""
    if text.endswith("\n"):
        text = text[:-1]
    lines = text.split("\n")
    problems = check_lines(lines)
    cards = cards_of(lines)
    problems += check_sources(cards)
    problems += check_tallies(cards)
    return problems


def main(paths):
    failed = False
    for path in paths:
        with open(path, encoding="latin-1") as deck:
            problems = check(deck.read())
        for problem in problems:
            print(f"{path}: {problem}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
