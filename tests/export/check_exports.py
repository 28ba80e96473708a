#!/usr/bin/env python3
"""Runs the real ostrel program with the outputs for other programs and reads them back with
their clients.

  results  output.json and output.csv of four problems, checked against output.lin (every line's
           energy, intensity and origin, the totals, the composition) and against each other;
           for the problems with quantities (activities in Bq; a mass in weight percent) the
           activities against the console's, the absolute values against the report's and the
           per-gram ones times the mass; a plain problem has none of these fields; the files go
           to --output-dir; a failing export leaves no file of its own behind
  mcpl     output.mcpl read by mcpltool (header, count) and pymcpltool (statistics), its
           energy histogram against the line table and the bremsstrahlung bins (chi-square);
           with a mass, the weights sum to the photons per second of the whole mass
  browser  output.html rendered by headless Chromium: the picture is not blank, the title and
           the plot are there

A check whose client is missing exits with 77, which CTest shows as skipped. Python standard
library only; the fixture data directory and distribution directory of tests/e2e are used.
"""

import argparse
import json
import math
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77
PROBLEMS = ("mixture.cfg", "uranium_tritium_decks.cfg", "sources_bq.cfg",
            "plutonium_1kg_weight.cfg")
DECKS_PROBLEM = "uranium_tritium_decks.cfg"
# The problems with quantities beyond atom percent and years: their input units as the JSON
# names them, the activities in becquerels they give (nuclide: Bq), and the age as given.
QUANTITIES = {
    "sources_bq.cfg": {"units": "Bq", "becquerels": {"Co-60": 3.7e10, "Cs-137": 2e6},
                       "age": {"value": 8.02, "unit": "d"}},
    "plutonium_1kg_weight.cfg": {"units": "weight percent", "mass": 1000.0, "becquerels": {},
                                 "age": None},
}
MASS_PROBLEM = "plutonium_1kg_weight.cfg"
# (per gram, absolute) key pairs of the totals.
TOTAL_KEYS = (("lines_per_s_per_g", "lines_per_s"),
              ("bremsstrahlung_per_s_per_g", "bremsstrahlung_per_s"),
              ("all_per_s_per_g", "all_per_s"), ("activity_Bq_per_g", "activity_Bq"))
TITLE = "Ostrel gamma-ray source term"


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def environment(fixtures):
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({"OSTREL_DATA": str(fixtures / "data"), "OSTREL_HOME": str(fixtures / "home"),
                "TZ": "UTC", "LC_ALL": "C"})
    return env


def run_ostrel(options, problem, args, work):
    shutil.copy(options.cases / problem, work / problem)
    return subprocess.run([str(options.ostrel)] + args + [problem], cwd=work,
                          env=environment(options.fixtures), stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


def run_interactive(options, problem, work):
    """The console of an interactive run that reads the problem file as its standard input."""
    with open(options.cases / problem, "rb") as answers:
        completed = subprocess.run([str(options.ostrel)], cwd=work,
                                   env=environment(options.fixtures), stdin=answers,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    expect_success(completed, problem)
    return completed.stdout.decode().split("\n")


def expect_success(completed, problem):
    expect(completed.returncode == 0,
           f"{problem}: status {completed.returncode}\n{completed.stderr.decode()}")


def problem_text(path):
    """The problem lines of a configuration file, comments skipped, up to the age line."""
    lines = []
    for line in path.read_text().split("\n"):
        if line.startswith("#"):
            continue
        lines.append(line)
        if "age" in line or "Age" in line or "AGE" in line:
            break
    return "".join(line + "\n" for line in lines)


def read_listing(path):
    """The report's lines and the rows of the "Sorted by Energy" part of output.lin."""
    text = path.read_text().split("\n")
    report = text[:text.index("=======================================================")]
    start = text.index("Sorted by Energy:") + 3
    end = text.index("Sorted by Intensity:")
    rows = [(row[0:10], row[11:23], row[26:]) for row in text[start:end]]
    return report, rows


def report_value(report, prefix):
    """The first word after the prefix on the first line that holds it (the console's lines
    follow prompts)."""
    for line in report:
        if prefix in line:
            return line[line.index(prefix) + len(prefix):].split(" ")[0]
    return None


def report_mixture(report, heading):
    """{nuclide: (percent text, origin text)} of the report's input or output part."""
    entries = {}
    for line in report[report.index(heading) + 1:]:
        if line == "" or line.startswith("Total:"):
            break
        name, _, rest = line.partition("  ")
        percent, _, origin = rest.partition("%")
        entries[name] = (percent, origin.strip())
    return entries


def description(line):
    parents = ", ".join(line["parents"])
    decays = ", ".join(f"{d['emitter']} -> {d['daughter']}" for d in line["decays"])
    return f"[ {parents} ] {decays}"


def check_json_against_listing(problem, document, report, rows):
    lines = document["lines"]
    expect(len(lines) == len(rows), f"{problem}: {len(lines)} JSON lines, {len(rows)} listed")
    for line, (energy, intensity, origin) in zip(lines, rows):
        expect("%10.4f" % line["energy_keV"] == energy, f"{problem}: energy {energy}")
        expect("%12.5e" % line["intensity_per_s_per_g"] == intensity,
               f"{problem}: intensity {intensity} at {energy} keV")
        expect(description(line) == origin, f"{problem}: origin {origin!r} at {energy} keV")
    totals = document["totals"]
    expect("%g" % totals["lines_per_s_per_g"] == report_value(
        report, "Total Gamma Line Intensity: "), f"{problem}: line total")
    expect("%g" % totals["all_per_s_per_g"] == report_value(report, "Total Intensity: "),
           f"{problem}: total")
    brem = report_value(report, "Total Bremsstrahlung Intensity: ")
    if brem is not None:
        expect("%g" % totals["bremsstrahlung_per_s_per_g"] == brem, f"{problem}: brem total")
    for heading, key in (("Input Isotopes", "input"), ("Output Isotopes", "aged")):
        listed = report_mixture(report, heading)
        entries = document["composition"][key]
        expect(len(entries) == len(listed), f"{problem}: {key} composition size")
        for entry in entries:
            percent, origin = listed[entry["nuclide"]]
            expect("%g" % (entry["atom_fraction"] * 100) == percent,
                   f"{problem}: {key} {entry['nuclide']} {percent}%")
            if key == "aged":
                expect(origin == "( from " + "".join(p + " " for p in entry["from"]) + ")",
                       f"{problem}: origin of {entry['nuclide']}")


def absent_quantities(problem, document, report):
    """Where a problem gives no quantities, no field of theirs appears, not even as 0; the
    activities per gram are known all the same, and agree with the listing's report."""
    expect(not {"mass_g", "age_in_user_unit"} & document["problem"].keys(),
           f"{problem}: a mass or an age unit nobody gave")
    expect(document["problem"]["input_units"] == "atom percent", f"{problem}: input units")
    for key in ("input", "aged"):
        for entry in document["composition"][key]:
            expect("activity_Bq_per_g" in entry and "activity_Bq" not in entry,
                   f"{problem}: the activities of {entry['nuclide']} without a mass")
    activity = document["totals"].get("activity_Bq_per_g")
    expect(activity is not None and "%g" % activity == report_value(report, "Total Activity: "),
           f"{problem}: the total activity of the report")
    expect(close(sum(entry["activity_Bq_per_g"] for entry in document["composition"]["aged"]),
                 activity), f"{problem}: aged activities sum")
    expect(not any("intensity_per_s" in line for line in document["lines"]),
           f"{problem}: an absolute line intensity without a mass")
    expect("intensity_per_s" not in document["bremsstrahlung"], f"{problem}: absolute brem")
    absolute = {key for pair in TOTAL_KEYS for key in pair[1:]}
    expect(not absolute & document["totals"].keys(), f"{problem}: totals {document['totals']}")


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-12)


def check_quantities(problem, document, report, console):
    """Activities and absolute values against the report and the console, which print the
    decay engine's numbers, and the absolute values as the per-gram ones times the mass."""
    given = QUANTITIES[problem]
    facts = document["problem"]
    expect(facts["input_units"] == given["units"], f"{problem}: input units")
    expect(facts.get("age_in_user_unit") == given["age"], f"{problem}: age as given")
    if given["age"] is not None:
        expect(report_value(report, "Age as given: ") == "%g" % given["age"]["value"],
               f"{problem}: age as given in the report")
    mass = facts.get("mass_g")
    expect(mass is not None and given.get("mass", mass) == mass, f"{problem}: mass {mass}")
    expect("%g" % mass == report_value(report, "Mass: "), f"{problem}: mass of the report")

    totals = document["totals"]
    expect(all(key in totals for pair in TOTAL_KEYS for key in pair), f"{problem}: totals")
    for prefix, key in (("Gamma Line Emission of the Mass: ", "lines_per_s"),
                        ("Bremsstrahlung Emission of the Mass: ", "bremsstrahlung_per_s"),
                        ("Total Emission of the Mass: ", "all_per_s"),
                        ("Total Activity of the Mass: ", "activity_Bq")):
        printed = report_value(report + console, prefix)
        expect("%g" % totals[key] == printed,
               f"{problem}: {key} {totals[key]:g}, printed {printed}")
    expect("%g" % totals["activity_Bq_per_g"] == report_value(console, "Total Activity: "),
           f"{problem}: activity per gram")
    for per_gram, absolute in TOTAL_KEYS:
        expect(close(totals[absolute], totals[per_gram] * mass), f"{problem}: {absolute}")
    aged = document["composition"]["aged"]
    expect(close(sum(entry["activity_Bq_per_g"] for entry in aged),
                 totals["activity_Bq_per_g"]), f"{problem}: aged activities sum")
    for key in ("input", "aged"):
        for entry in document["composition"][key]:
            expect(close(entry["activity_Bq"], entry["activity_Bq_per_g"] * mass),
                   f"{problem}: {key} activity of {entry['nuclide']}")
    for entry in document["composition"]["input"]:
        if entry["nuclide"] in given["becquerels"]:
            expect(math.isclose(entry["activity_Bq"], given["becquerels"][entry["nuclide"]],
                                rel_tol=1e-9), f"{problem}: {entry['nuclide']} not as given")
    for line in document["lines"]:
        expect(close(line["intensity_per_s"], line["intensity_per_s_per_g"] * mass),
               f"{problem}: absolute intensity at {line['energy_keV']} keV")
    brem = document["bremsstrahlung"]
    expect(len(brem["intensity_per_s"]) == len(brem["intensity_per_s_per_g"]) and all(
        close(a, g * mass) for a, g in zip(brem["intensity_per_s"], brem["intensity_per_s_per_g"])),
        f"{problem}: absolute brem bins")


def read_csv(path):
    rows = path.read_text().split("\n")
    expect(rows[-1] == "", f"{path.name}: no line end after the last row")
    return rows[0], [row.split(",") for row in rows[1:-1]]


def check_csv(problem, out, document, report):
    header, rows = read_csv(out / "output.csv")
    expect(header == "energy_keV,intensity_per_s_per_g,emitter,daughter,parents,type",
           f"{problem}: CSV header {header}")
    expect(len(rows) == len(document["lines"]), f"{problem}: CSV rows")
    for row, line in zip(rows, document["lines"]):
        expect(math.isclose(float(row[0]), line["energy_keV"], rel_tol=1e-8),
               f"{problem}: CSV energy {row[0]}")
        expect(row[4] == " ".join(line["parents"]), f"{problem}: CSV parents {row[4]}")
        expect(row[5] == line["type"], f"{problem}: CSV type {row[5]}")
    line_sum = sum(float(row[1]) for row in rows)
    expect("%g" % line_sum == report_value(report, "Total Gamma Line Intensity: "),
           f"{problem}: CSV intensities sum to {line_sum:g}")
    header, bins = read_csv(out / "output_brem.csv")
    expect(header == "low_keV,high_keV,intensity_per_s_per_g", f"{problem}: brem CSV header")
    edges = document["bremsstrahlung"]["edges_keV"]
    expect(len(bins) == max(0, len(edges) - 1), f"{problem}: brem CSV rows")
    for row, low, high in zip(bins, edges, edges[1:]):
        expect(math.isclose(float(row[0]), low) and math.isclose(float(row[1]), high),
               f"{problem}: brem bin {row}")
    brem = report_value(report, "Total Bremsstrahlung Intensity: ")
    if brem is not None and bins:
        expect("%g" % sum(float(row[2]) for row in bins) == brem, f"{problem}: brem CSV sum")
    # The fixture data give no mean decay energies: the power table is its header alone, and
    # the JSON and the report say why.
    header, rows = read_csv(out / "output_power.csv")
    expect(header == "nuclide,heavy_particles_W_per_g,light_particles_W_per_g,photons_W_per_g,"
           "total_W_per_g", f"{problem}: power CSV header {header}")
    expect(rows == [], f"{problem}: power CSV rows without mean energies")
    power = document["decay_power"]
    expect(power["available"] is False and "no mean decay energies" in power["reason"],
           f"{problem}: decay_power {power}")
    expect(any(line.startswith("Decay Power: not available: ") for line in report),
           f"{problem}: report without the decay power note")


def check_results(options, root):
    for problem in PROBLEMS:
        work = pathlib.Path(tempfile.mkdtemp(dir=root))
        (work / "out").mkdir()
        completed = run_ostrel(options, problem, ["--json", "--csv", "--output-dir", "out"],
                               work)
        expect_success(completed, problem)
        expect(sorted(p.name for p in work.iterdir()) == sorted(["out", problem]),
               f"{problem}: files outside the output directory")
        out = work / "out"
        expected = {"output.def", "output.lin", "output.json", "output.csv", "output_brem.csv",
                    "output_power.csv"}
        if problem == DECKS_PROBLEM:
            expected |= {"output.mci", "output.zek"}
        expect({p.name for p in out.iterdir()} == expected,
               f"{problem}: output directory holds {sorted(p.name for p in out.iterdir())}")
        document = json.loads((out / "output.json").read_text())
        report, rows = read_listing(out / "output.lin")
        expect(document["program"]["name"] == "ostrel", "program name")
        expect(document["data"]["directory"] == str(options.fixtures / "data"), "data directory")
        expect("library" not in document["data"], "a library name the fixture data do not give")
        expect(document["problem"]["configuration"] == problem_text(work / problem),
               f"{problem}: configuration text")
        check_json_against_listing(problem, document, report, rows)
        check_csv(problem, out, document, report)
        if problem in QUANTITIES:
            console = run_interactive(options, problem, pathlib.Path(tempfile.mkdtemp(dir=root)))
            check_quantities(problem, document, report, console)
        else:
            absent_quantities(problem, document, report)

    # A run whose particle list cannot be made (tritium alone with its bremsstrahlung switched
    # off: no photons) fails with a message and leaves none of the export files, whole or in part.
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    (work / "tritium.cfg").write_text("H3 100 brem off\nAge 1\nn\n")
    completed = subprocess.run([str(options.ostrel), "--json", "--mcpl", "10", "tritium.cfg"],
                               cwd=work, env=environment(options.fixtures),
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    expect(completed.returncode == 255, f"tritium: status {completed.returncode}")
    expect(b"Unable to write MCPL particle file 'output.mcpl': the source emits no photons"
           in completed.stderr, f"tritium: {completed.stderr.decode()}")
    left = sorted(p.name for p in work.iterdir())
    expect(not any(name.startswith(("output.json", "output.mcpl")) for name in left),
           f"tritium: left behind {left}")


def mcpl_header(path):
    dump = subprocess.run(["mcpltool", "-j", str(path)], capture_output=True, text=True,
                          check=True).stdout
    fields = {}
    for line in dump.split("\n"):
        name, colon, value = line.partition(":")
        if colon:
            fields[name.strip()] = value.strip()
    return dump, fields


def mcpl_energies(path):
    """Energies in keV of every particle, as mcpltool prints them (MeV, five digits)."""
    dump = subprocess.run(["mcpltool", "-n", "-l0", str(path)], capture_output=True, text=True,
                          check=True).stdout.split("\n")
    start = next(i for i, row in enumerate(dump) if "ekin[MeV]" in row)
    column = dump[start].split().index("ekin[MeV]")
    return [float(row.split()[column]) * 1000.0 for row in dump[start + 1:] if row.strip()]


def chi_square(document, energies):
    """Pearson's chi-square of the energies against the lines and the bremsstrahlung bins."""
    total = document["totals"]["all_per_s_per_g"]
    lines = document["lines"]
    edges = document["bremsstrahlung"]["edges_keV"]
    bins = document["bremsstrahlung"]["intensity_per_s_per_g"]
    count = len(energies)
    expected = [count * line["intensity_per_s_per_g"] / total for line in lines]
    expected += [count * value / total for value in bins]
    observed = [0] * len(expected)
    for energy in energies:
        nearest = min(range(len(lines)), key=lambda i: abs(lines[i]["energy_keV"] - energy),
                      default=None)
        # Five printed digits of MeV hold a line's energy to 5e-5 of itself.
        if nearest is not None and abs(lines[nearest]["energy_keV"] - energy) <= \
                1e-4 * lines[nearest]["energy_keV"]:
            observed[nearest] += 1
            continue
        k = next((k for k in range(len(bins)) if edges[k] <= energy <= edges[k + 1]), None)
        expect(k is not None, f"a photon of {energy} keV, neither a line nor in a bin")
        observed[len(lines) + k] += 1
    chi2 = 0.0
    categories = 0
    for want, got in zip(expected, observed):
        if want >= 5:
            chi2 += (got - want) ** 2 / want
            categories += 1
        else:
            expect(got <= 30, f"{got} photons where {want:.2g} were expected")
    return chi2, categories


def check_mcpl(options, root):
    if shutil.which("mcpltool") is None:
        print("mcpltool is not installed (Debian package mcpl): MCPL check skipped")
        return SKIP
    count = 20000
    args = ["--json", "--mcpl", str(count), "--mcpl-sphere", "2.5", "--seed", "3"]
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    expect_success(run_ostrel(options, DECKS_PROBLEM, args, work), DECKS_PROBLEM)
    document = json.loads((work / "output.json").read_text())
    path = work / "output.mcpl"
    dump, header = mcpl_header(path)
    expect(header.get("No. of particles") == str(count), f"particle count\n{dump}")
    expect(header.get("Fixed part. type") == "yes (pdgcode 22)", f"photons\n{dump}")
    weight = float(header["Fixed part. weight"].split()[-1].rstrip(")"))
    total = document["totals"]["all_per_s_per_g"]
    expect(math.isclose(weight * count, total, rel_tol=1e-4), f"weight {weight}")
    expect(header.get("Source") == '"ostrel ' + document["program"]["version"] + '"', dump)

    if shutil.which("pymcpltool") is not None:
        stats = subprocess.run(["pymcpltool", "--stats", str(path)], capture_output=True,
                               text=True)
        if stats.returncode == 0:
            rows = {line.split(":")[0].strip(): line.split(":")[1].split()
                    for line in stats.stdout.split("\n") if line.count(":") == 1}
            expect(math.isclose(float(rows["sum(weights)"][0]), total, rel_tol=1e-4),
                   "sum of the weights")
            for axis in ("x       [cm]", "y       [cm]", "z       [cm]"):
                low, high = float(rows[axis][2]), float(rows[axis][3])
                expect(-2.5 <= low and high <= 2.5, f"{axis} from {low} to {high}")
            largest = max(line["energy_keV"] for line in document["lines"])
            expect(float(rows["ekin   [MeV]"][3]) <= largest / 1000 * (1 + 1e-5), "ekin max")

    energies = mcpl_energies(path)
    expect(len(energies) == count, f"{len(energies)} particles dumped")
    chi2, categories = chi_square(document, energies)
    freedom = categories - 1
    expect(categories >= 5, f"only {categories} categories")
    # The mean plus six standard deviations of the chi-square distribution (mean k, var 2k).
    expect(chi2 < freedom + 6 * math.sqrt(2 * freedom),
           f"chi-square {chi2:.1f} over {categories} categories")

    # The same seed gives the same file.
    again = pathlib.Path(tempfile.mkdtemp(dir=root))
    expect_success(run_ostrel(options, DECKS_PROBLEM, args, again), DECKS_PROBLEM)
    expect((again / "output.mcpl").read_bytes() == path.read_bytes(), "seeded file differs")

    # With a mass the weights add up to the photons per second of the whole mass.
    count = 2000
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    expect_success(run_ostrel(options, MASS_PROBLEM, ["--json", "--mcpl", str(count)], work),
                   MASS_PROBLEM)
    document = json.loads((work / "output.json").read_text())
    emission = document["totals"].get("all_per_s")
    expect(emission is not None, f"{MASS_PROBLEM}: no emission of the mass")
    dump, header = mcpl_header(work / "output.mcpl")
    weight = float(header["Fixed part. weight"].split()[-1].rstrip(")"))
    expect(math.isclose(weight * count, emission, rel_tol=1e-4),
           f"{MASS_PROBLEM}: weight {weight} x {count}, emission {emission}\n{dump}")
    if shutil.which("pymcpltool") is not None:
        stats = subprocess.run(["pymcpltool", "--stats", str(work / "output.mcpl")],
                               capture_output=True, text=True)
        if stats.returncode == 0:
            sums = [line.split(":")[1].split() for line in stats.stdout.split("\n")
                    if line.split(":")[0].strip() == "sum(weights)"]
            expect(sums and math.isclose(float(sums[0][0]), emission, rel_tol=1e-4),
                   f"{MASS_PROBLEM}: sum of the weights {sums}")
    check_mcpl_neutrons(options, root)
    return 0


def check_mcpl_neutrons(options, root):
    """output-neutrons.mcpl of 2 g of Cf-252: neutrons (pdgcode 2112) whose weights add up to
    the neutron emission of the mass and whose mean energy is the spectrum's (2.13 MeV)."""
    count = 20000
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    (work / "cf.cfg").write_text("Cf252 100 mass 2\nAge 1\nn\n")
    completed = subprocess.run(
        [str(options.ostrel), "--json", "--mcpl-neutrons", str(count), "--seed", "5", "cf.cfg"],
        cwd=work, env=environment(options.fixtures), stdin=subprocess.DEVNULL,
        capture_output=True, timeout=120)
    expect_success(completed, "cf.cfg")
    expect(not (work / "output.mcpl").exists(), "a photon file without --mcpl")
    document = json.loads((work / "output.json").read_text())
    emission = document["neutrons"]["totals"]["singles_per_s"]
    path = work / "output-neutrons.mcpl"
    dump, header = mcpl_header(path)
    expect(header.get("No. of particles") == str(count), f"neutron count\n{dump}")
    expect(header.get("Fixed part. type") == "yes (pdgcode 2112)", f"neutrons\n{dump}")
    weight = float(header["Fixed part. weight"].split()[-1].rstrip(")"))
    expect(math.isclose(weight * count, emission, rel_tol=1e-4),
           f"neutron weight {weight} x {count}, emission {emission}")
    energies = [energy / 1000.0 for energy in mcpl_energies(path)]  # MeV
    expect(len(energies) == count, f"{len(energies)} neutrons dumped")
    mean = sum(energies) / count
    expect(abs(mean - 2.13) < 0.05, f"mean neutron energy {mean} MeV")
    expect(max(energies) <= 20.0 and min(energies) >= 0.0, "neutron energies out of range")


def png_pixels(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    data = path.read_bytes()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file")
    position, idat, width, height, channels = 8, b"", 0, 0, 0
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            expect(depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG kind")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if filter_type == 1:
                line[x] = (line[x] + left) & 0xFF
            elif filter_type == 2:
                line[x] = (line[x] + up) & 0xFF
            elif filter_type == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + predictor) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def chromium(browser, profile, *args):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return subprocess.run([browser] + flags + list(args), capture_output=True, text=True,
                          timeout=120, stdin=subprocess.DEVNULL)


def check_browser(options, root):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("no Chromium browser on this machine (Debian package chromium): HTML check skipped")
        return SKIP
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    expect_success(run_ostrel(options, DECKS_PROBLEM, ["--html"], work), DECKS_PROBLEM)
    page = work / "output.html"
    html = page.read_text()
    for fetching in ("<script", "src=", "href=", "url(", "@import", "<link"):
        expect(fetching not in html, f"the page would fetch something: {fetching}")

    profile = pathlib.Path(tempfile.mkdtemp(dir=root))
    dom = chromium(browser, profile, "--dump-dom", page.as_uri())
    expect(dom.returncode == 0, f"chromium --dump-dom: {dom.returncode}\n{dom.stderr}")
    expect(f"<title>{TITLE}</title>" in dom.stdout, "no title in the rendered page")
    expect(f"<h1>{TITLE}</h1>" in dom.stdout, "no heading in the rendered page")
    expect(dom.stdout.count('class="line"') >= 5, "no line stems in the rendered plot")

    shot = work / "page.png"
    profile = pathlib.Path(tempfile.mkdtemp(dir=root))
    render = chromium(browser, profile, f"--screenshot={shot}", "--window-size=1000,1000",
                      "--hide-scrollbars", page.as_uri())
    expect(render.returncode == 0 and shot.exists(), f"no screenshot\n{render.stderr}")
    width, height, rows = png_pixels(shot)
    pixels = [pixel for row in rows for pixel in row]
    inked = sum(1 for pixel in pixels if min(pixel) < 200)
    expect(inked > 0.01 * width * height, f"the page is blank ({inked} dark pixels)")

    def near(colour):
        return sum(1 for p in pixels if all(abs(a - b) <= 12 for a, b in zip(p, colour)))
    expect(near((0x1f, 0x4e, 0x79)) > 200, "no line stems in the picture")
    expect(near((0xf4, 0xb1, 0x83)) > 200, "no bremsstrahlung histogram in the picture")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("check", choices=("results", "mcpl", "browser"))
    parser.add_argument("--ostrel", required=True, type=pathlib.Path)
    parser.add_argument("--fixtures", required=True, type=pathlib.Path)
    parser.add_argument("--cases", required=True, type=pathlib.Path)
    options = parser.parse_args()
    options.ostrel = options.ostrel.resolve()
    options.fixtures = options.fixtures.resolve()
    options.cases = options.cases.resolve()
    root = tempfile.mkdtemp(prefix="ostrel-export-")
    try:
        checks = {"results": check_results, "mcpl": check_mcpl, "browser": check_browser}
        status = checks[options.check](options, pathlib.Path(root)) or 0
    except CheckFailed as failure:
        print(f"{options.check}: FAILED: {failure}")
        status = 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if status == 0:
        print(f"{options.check}: passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
