#!/usr/bin/env python3
"""Checks the pictures and the line types of depleted uranium aged 10 years with real data.

    check_pictures.py html|matplotlib|types --ostrel PROGRAM --data DATA --examples DIR

html: the HTML report rendered in headless Chromium; its label boxes, from the browser's DOM,
do not overlap, Pa-234m's 1001 keV line is named, and the plot draws the lines down to eight
decades below the strongest and no further; with a source body (a sphere of the uranium metal)
the one plot draws the escaping lines with the emitted ones, down to the same floor, and a
legend names both without covering the notes under the axes. matplotlib: examples/plot_csv.py's picture
(ostrel.plotting), the same from the text artists' window extents. types: the CSV's type column against the data
files' spectrum tags (Ba-137m's 661.657 keV gamma ray and 32.194 keV X-ray, Na-22's
annihilation radiation), and the counts of --floor. Exit status 77 when the browser or
matplotlib is missing (tools/install-deps.sh installs both); the data must be there.
"""

import argparse
import csv
import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
DEPLETED_URANIUM = "U238 99.8 U235 0.2 Age 10\n"
DEPLETED_URANIUM_SPHERE = "U238 99.8 U235 0.2 density 19.05 sphere 2 Age 10\n"
DEFAULT_FLOOR = 1e-8


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def run_ostrel(options, problem, arguments, work):
    (work / "problem.cfg").write_text(problem)
    environment = dict(os.environ, OSTREL_DATA=str(options.data), LC_ALL="C")
    environment.pop("OSTREL_LEGACYDATA", None)
    completed = subprocess.run([str(options.ostrel), "-q"] + arguments + ["problem.cfg"],
                               cwd=work, env=environment, capture_output=True, text=True,
                               timeout=300, stdin=subprocess.DEVNULL)
    expect(completed.returncode == 0, f"ostrel {arguments}: status {completed.returncode}\n"
                                      f"{completed.stderr}")
    return completed


def csv_lines(path):
    with open(path) as table:
        return list(csv.DictReader(line for line in table if not line.startswith("#")))


def overlapping(boxes):
    """The first pair of (left, top, right, bottom) boxes that overlap, or None."""
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
                return a, b
    return None


# Reads, once the page has been laid out, the box of every label and the intensities the plot
# gives its axis ticks, into an element that --dump-dom prints.
PROBE = """<script>
const boxes = [...document.querySelectorAll("svg text.label")].map(label => {
  const r = label.getBoundingClientRect();
  return {text: label.textContent, box: [r.left, r.top, r.right, r.bottom]};
});
const note = document.querySelector("svg text.floor");
const box = element => {
  const r = element.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom];
};
const pictures = [...document.querySelectorAll("svg")].map(svg => ({
  stems: svg.querySelectorAll("line.line").length,
  overlay_stems: svg.querySelectorAll("line.overlay-line").length,
  overlay_bins: svg.querySelectorAll("path.overlay-brem").length,
  notes: [...svg.querySelectorAll("text.floor")].map(text => ({text: text.textContent,
                                                               box: box(text)})),
  legend: [...svg.querySelectorAll("g.legend text")].map(text => text.textContent),
  legend_box: svg.querySelector("g.legend") ? box(svg.querySelector("g.legend")) : null,
  box: box(svg)}));
const out = document.createElement("pre");
out.id = "probe";
out.textContent = JSON.stringify({labels: boxes, note: note ? note.textContent : "",
                                  stems: document.querySelectorAll("svg line.line").length,
                                  pictures: pictures});
document.body.appendChild(out);
</script>
"""


def dom_probe(browser, work):
    """What PROBE reads from the page output.html once Chromium has laid it out."""
    probe = work / "probe.html"
    probe.write_text((work / "output.html").read_text().replace("</body>", PROBE + "</body>"))
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={work / 'profile'}",
             "--window-size=1000,1000"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    dom = subprocess.run([browser] + flags + ["--dump-dom", probe.as_uri()], capture_output=True,
                         text=True, timeout=120, stdin=subprocess.DEVNULL)
    expect(dom.returncode == 0, f"chromium --dump-dom: {dom.returncode}\n{dom.stderr}")
    found = re.search(r'<pre id="probe">(.*?)</pre>', dom.stdout, re.S)
    expect(found is not None, "the probe did not run in the page")
    return json.loads(html.unescape(found.group(1)))


def check_html(options, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("no Chromium browser on this machine (Debian package chromium): check skipped")
        return SKIP
    run_ostrel(options, DEPLETED_URANIUM, ["--html", "--csv"], work)
    seen = dom_probe(browser, work)
    expect(len(seen["pictures"]) == 1 and seen["pictures"][0]["overlay_stems"] == 0
           and not seen["pictures"][0]["legend"], "a legend or an overlay without a body")
    labels = seen["labels"]
    expect(len(labels) >= 6, f"only {len(labels)} labels")
    expect(any("Pa-234m" in label["text"] and "1001.03 keV" in label["text"] for label in labels),
           f"no label of Pa-234m's 1001 keV line: {[label['text'] for label in labels]}")
    pair = overlapping([label["box"] for label in labels])
    expect(pair is None, f"labels overlap: {pair}")
    lines = csv_lines(work / "output.csv")
    intensities = [float(row["intensity_per_s_per_g"]) for row in lines]
    drawn = sum(1 for value in intensities if value >= DEFAULT_FLOOR * max(intensities))
    expect(seen["stems"] == drawn, f"{seen['stems']} stems drawn, {drawn} lines within eight "
                                   f"decades of the strongest")
    expect(drawn < len(intensities), "the floor left no line out")
    expect(seen["note"].startswith("Drawn down to 1e-08 of the strongest line")
           and f"{len(intensities) - drawn} weaker lines" in seen["note"],
           f"the plot does not state its range: {seen['note']}")
    return check_html_body(options, browser, work, labels)


def check_html_body(options, browser, work, bare_labels):
    """The source body's escaping lines in the emitted spectrum's one picture."""
    run_ostrel(options, DEPLETED_URANIUM_SPHERE, ["--html", "--csv", "--json"], work)
    seen = dom_probe(browser, work)
    expect(len(seen["pictures"]) == 1, f"{len(seen['pictures'])} pictures with a body")
    picture = seen["pictures"][0]
    lines = csv_lines(work / "output.csv")
    grams = json.loads((work / "output.json").read_text())["problem"]["mass_g"]
    lowest = DEFAULT_FLOOR * max(float(row["intensity_per_s_per_g"]) for row in lines)
    escaping = [float(row["escaping_per_s"]) / grams for row in lines]
    drawn = sum(1 for value in escaping if value >= lowest)
    weaker = sum(1 for value in escaping if 0 < value < lowest)
    expect(picture["stems"] == sum(1 for row in lines
                                   if float(row["intensity_per_s_per_g"]) >= lowest),
           f"{picture['stems']} emitted stems with a body")
    expect(0 < drawn < len(lines) and picture["overlay_stems"] == drawn,
           f"{picture['overlay_stems']} escaping stems drawn, {drawn} above the floor")
    expect(picture["overlay_bins"] == 1, "no escaping histogram")
    expect(picture["legend"] == ["emitted", "escaping (uncollided)"],
           f"legend: {picture['legend']}")
    notes = [note["text"] for note in picture["notes"]]
    expect(len(notes) == 2 and notes[0] == seen["note"]
           and notes[1].startswith(f"Of the escaping (uncollided) lines, {weaker} weaker ones"),
           f"the notes under the axes: {notes}")
    legend = picture["legend_box"]
    inside = picture["box"]
    expect(inside[0] <= legend[0] and legend[2] <= inside[2] and legend[3] <= inside[3],
           f"the legend {legend} leaves the picture {inside}")
    pair = overlapping([legend] + [note["box"] for note in picture["notes"]])
    expect(pair is None, f"the legend and the notes overlap: {pair}")
    expect([label["text"] for label in seen["labels"]] ==
           [label["text"] for label in bare_labels], "a body changes the labels")
    pair = overlapping([label["box"] for label in seen["labels"]])
    expect(pair is None, f"labels overlap with a body: {pair}")
    return 0


def check_matplotlib(options, work):
    try:
        import matplotlib
        from matplotlib.text import Text
        from ostrel.plotting import plot_lines
    except ImportError as missing:
        print(f"no matplotlib or no Python module ostrel ({missing}; tools/install-deps.sh "
              "installs python3-matplotlib): check skipped")
        return SKIP
    matplotlib.use("Agg")
    run_ostrel(options, DEPLETED_URANIUM, ["--csv"], work)
    example = subprocess.run([sys.executable, str(options.examples / "plot_csv.py")], cwd=work,
                             capture_output=True, text=True, timeout=300,
                             env=dict(os.environ, MPLBACKEND="Agg"))
    expect(example.returncode == 0 and (work / "lines.png").stat().st_size > 0,
           f"plot_csv.py: {example.returncode}\n{example.stderr}")
    rows = csv_lines(work / "output.csv")

    class Lines:
        energy = [float(row["energy_keV"]) for row in rows]
        intensity = [float(row["intensity_per_s_per_g"]) for row in rows]
        emitter = [row["emitter"] for row in rows]

    figure, axes = plot_lines(Lines)
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    texts = [text for text in axes.texts if text.get_text()]
    expect(any(text.get_text() == "Pa-234m 1001.03 keV" for text in texts),
           f"no label of Pa-234m's 1001 keV line: {[text.get_text() for text in texts]}")
    # The text's own box (an annotation's extent takes in its leader too); window extents
    # count y upwards, and (x0, y0, x1, y1) overlap as the browser's boxes do.
    boxes = [tuple(Text.get_window_extent(text, renderer).extents) for text in texts]
    pair = overlapping(boxes)
    expect(pair is None, f"labels overlap: {pair}")
    low, high = axes.get_ylim()
    expect(low >= DEFAULT_FLOOR * max(Lines.intensity) * (1 - 1e-12),
           f"the axis reaches {low:g}, below eight decades of the strongest line")
    expect(high / low <= 10 ** 8.5, f"the axis spans {high / low:g}")
    return 0


def data_tag(options, file_name, energy):
    """The spectrum tag of the line at `energy` in a data file ("gamma" or "xray")."""
    for line in (options.data / file_name).read_text().splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[3] in ("gamma", "xray") and float(fields[0]) == energy:
            return fields[3]
    raise CheckFailed(f"{file_name} has no line at {energy} keV")


def check_types(options, work):
    run_ostrel(options, "Cs137 50 Na22 50 Age 1\n", ["--csv", "--json"], work)
    rows = {float(row["energy_keV"]): row for row in csv_lines(work / "output.csv")}
    expected = {661.657: ("BA137M.GAM", "gamma"), 32.194: ("BA137M.GAM", "xray"),
                510.9989: ("NA22.GAM", "annihilation")}
    for energy, (file_name, kind) in expected.items():
        expect(energy in rows, f"no line at {energy} keV")
        expect(rows[energy]["type"] == kind, f"{energy} keV: type {rows[energy]['type']}")
        tag = data_tag(options, file_name, energy)
        expect(tag == ("xray" if kind == "annihilation" else kind), f"{file_name}: {tag}")
    document = json.loads((work / "output.json").read_text())
    types = {line["energy_keV"]: line["type"] for line in document["lines"]}
    expect(all(types[energy] == rows[energy]["type"] for energy in expected), "JSON types")
    expect("line_floor" not in document, "a floor without --floor")

    run_ostrel(options, DEPLETED_URANIUM, ["--csv", "--json", "--floor", "1e-8"], work)
    whole = subprocess.run([str(options.ostrel), "-q", "--csv", "-", "problem.cfg"], cwd=work,
                           env=dict(os.environ, OSTREL_DATA=str(options.data)),
                           capture_output=True, text=True, timeout=300)
    every = list(csv.DictReader(whole.stdout.splitlines()))
    intensities = [float(row["intensity_per_s_per_g"]) for row in every]
    strongest = max(intensities)
    weaker = [value for value in intensities if value < 1e-8 * strongest]
    floored = json.loads((work / "output.json").read_text())
    expect(floored["line_floor"]["lines_left_out"] == len(weaker),
           f"JSON: {floored['line_floor']['lines_left_out']} left out, {len(weaker)} weaker")
    expect(len(floored["lines"]) + len(weaker) == len(every), "JSON lines and left out")
    expect(abs(floored["line_floor"]["intensity_left_out_per_s_per_g"] - sum(weaker))
           <= 1e-6 * sum(weaker), "JSON intensity left out")
    last = (work / "output.csv").read_text().splitlines()[-1]
    expect(last.startswith("# below the floor of 1e-08 of the strongest line")
           and f": {len(weaker)} lines, " in last, f"CSV: {last}")
    expect(len(csv_lines(work / "output.csv")) == len(every) - len(weaker), "CSV rows")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("check", choices=("html", "matplotlib", "types"))
    parser.add_argument("--ostrel", required=True, type=pathlib.Path)
    parser.add_argument("--data", required=True, type=pathlib.Path)
    parser.add_argument("--examples", required=True, type=pathlib.Path)
    options = parser.parse_args()
    options.ostrel = options.ostrel.resolve()
    options.data = options.data.resolve()
    options.examples = options.examples.resolve()
    if not (options.data / "Index").is_file():
        print(f"{options.check}: FAILED: no data directory at {options.data}")
        return 1
    work = pathlib.Path(tempfile.mkdtemp(prefix="ostrel-pictures-"))
    try:
        checks = {"html": check_html, "matplotlib": check_matplotlib, "types": check_types}
        status = checks[options.check](options, work)
    except CheckFailed as failure:
        print(f"{options.check}: FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if status == 0:
        print(f"{options.check}: passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
