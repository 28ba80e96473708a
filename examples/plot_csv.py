"""Plots the lines of the program's output.csv (from `ostrel --csv`) as lines.png.

    python3 examples/plot_csv.py [output.csv] [lines.png] [--floor 1e-8]

Lines down to eight decades below the strongest (--floor widens or narrows the range, 0 draws
every line); the six strongest lines and the strongest line of each of twelve energy regions
are named upright above the plot, spread so that no name covers another.
"""
import argparse
import csv
import math

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt


def spread_apart(wanted, width, low, high):
    """Left edges for boxes of `width` at `wanted` (ascending), moved apart so none overlap."""
    placed = list(wanted)
    for i in range(len(placed)):
        placed[i] = max(placed[i], low, placed[i - 1] + width if i else low)
    for i in range(len(placed) - 1, -1, -1):
        placed[i] = min(placed[i], placed[i + 1] - width if i + 1 < len(placed) else high)
    for i in range(len(placed)):
        placed[i] = max(placed[i], placed[i - 1] + width if i else low)
    return placed


def plot_lines(energy, intensity, names, floor=1e-8, regions=12, label_floor=1e-4,
               strongest_named=6):
    strongest = max(intensity)
    kept = [i for i, value in enumerate(intensity) if value >= floor * strongest]
    left_out = len(intensity) - len(kept)
    figure, axes = plt.subplots(figsize=(10, 6.5))
    figure.subplots_adjust(top=0.62, bottom=0.12)
    axes.vlines([energy[i] for i in kept], floor * strongest, [intensity[i] for i in kept],
                linewidth=0.8)
    axes.set_yscale("log")
    axes.set_ylim(floor * strongest, strongest * 2)
    axes.set_xlim(0, max(energy[i] for i in kept) * 1.05)
    axes.set_xlabel("Energy (keV)")
    axes.set_ylabel("Intensity (photons/s/g)")
    axes.set_title(f"Drawn down to {floor:g} of the strongest line; {left_out} weaker lines "
                   "not drawn", fontsize=8, y=-0.18)
    # The strongest line of each energy region worth naming.
    width = axes.get_xlim()[1] / regions
    best = {}
    for i in kept:
        if intensity[i] >= label_floor * strongest:
            region = int(energy[i] // width)
            if region not in best or intensity[i] > intensity[best[region]]:
                best[region] = i
    named = sorted(set(best.values()) | set(sorted(kept, key=lambda i: -intensity[i])[:strongest_named]),
                   key=lambda i: energy[i])
    figure.canvas.draw()
    axes_width = axes.get_window_extent().width
    box = 1.8 * 7 * figure.dpi / 72 / axes_width  # the room of a 7 pt label, in axes fractions
    wanted = [axes.transAxes.inverted().transform(
        axes.transData.transform((energy[i], strongest)))[0] - box / 2 for i in named]
    for i, left in zip(named, spread_apart(wanted, box, -0.05, 1.05 - box)):
        axes.annotate(f"{names[i]} {energy[i]:g} keV", xy=(energy[i], intensity[i]),
                      xycoords="data", xytext=(left + box / 2, 1.03), textcoords="axes fraction",
                      rotation=90, ha="center", va="bottom", fontsize=7, color="#c00000",
                      arrowprops={"arrowstyle": "-", "color": "#c00000", "linewidth": 0.4})
    return figure, axes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", nargs="?", default="output.csv")
    parser.add_argument("png", nargs="?", default="lines.png")
    parser.add_argument("--floor", type=float, default=1e-8)
    options = parser.parse_args()
    with open(options.csv) as table:
        rows = list(csv.DictReader(line for line in table if not line.startswith("#")))
    energy = [float(row["energy_keV"]) for row in rows]
    intensity = [float(row["intensity_per_s_per_g"]) for row in rows]
    names = [row["emitter"].split(" ")[0] for row in rows]
    figure, _ = plot_lines(energy, intensity, names, floor=options.floor)
    figure.savefig(options.png, dpi=100)


if __name__ == "__main__":
    main()
