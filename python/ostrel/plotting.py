"""Pictures of a source's lines with matplotlib, with the defaults of the program's HTML plot.

    import ostrel
    from ostrel.plotting import plot_lines
    figure, axes = plot_lines(ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10).lines())
    figure.savefig("du_lines.png")

The lines down to eight decades below the strongest (floor= widens or narrows the range, 0
draws every line), stated under the plot with what it left out; the six strongest lines and
the strongest line of each of twelve energy regions named upright above the plot, spread so
that no name covers another.
"""

import numpy

DEFAULT_FLOOR = 1e-8  # the program's HTML plot draws as far down by default
NAMED_FLOOR = 1e-4    # a region whose lines are all weaker than this share gets no name
REGIONS = 12
STRONGEST_NAMED = 6
LABEL_POINTS = 7


def _pyplot():
    try:
        import matplotlib.pyplot as pyplot
    except ImportError:
        raise ImportError("ostrel.plotting needs matplotlib (Debian package python3-matplotlib, "
                          "or pip install matplotlib)") from None
    return pyplot


def spread_apart(wanted, width, low, high):
    """Left edges for boxes of `width` wanted at `wanted` (ascending), moved apart as little as
    needed so that no two overlap, inside [low, high] where the range holds them all."""
    placed = list(wanted)
    for i in range(len(placed)):
        placed[i] = max(placed[i], low, placed[i - 1] + width if i else low)
    for i in range(len(placed) - 1, -1, -1):
        placed[i] = min(placed[i], placed[i + 1] - width if i + 1 < len(placed) else high)
    for i in range(len(placed)):
        placed[i] = max(placed[i], placed[i - 1] + width if i else low)
    return placed


def lines_to_name(energy, intensity, regions=REGIONS, strongest=STRONGEST_NAMED,
                  named_floor=NAMED_FLOOR):
    """Indices of the lines worth a name, ascending energy: the strongest line of each of
    `regions` equal parts of the energy range of at least named_floor times the strongest
    line, and the `strongest` strongest lines."""
    energy, intensity = numpy.asarray(energy, float), numpy.asarray(intensity, float)
    if not len(energy):
        return []
    width = energy.max() / regions if energy.max() > 0 else 1.0
    best = {}
    for i in numpy.flatnonzero(intensity >= named_floor * intensity.max()):
        region = int(energy[i] // width)
        if region not in best or intensity[i] > intensity[best[region]]:
            best[region] = int(i)
    chosen = set(best.values()) | set(int(i) for i in numpy.argsort(-intensity,
                                                                    kind="stable")[:strongest])
    return sorted(chosen, key=lambda i: energy[i])


def plot_lines(lines, floor=DEFAULT_FLOOR, axes=None):
    """A figure of the lines (Source.lines(), or anything with energy, intensity and emitter
    columns, such as the program's output.csv) as stems on a logarithmic intensity axis;
    returns (figure, axes). floor: the lowest share of the strongest line drawn (0: every
    line)."""
    pyplot = _pyplot()
    energy = numpy.asarray(lines.energy, float)
    intensity = numpy.asarray(lines.intensity, float)
    # The first emitter of each line (Python lists them comma-separated, the CSV blank-separated).
    emitters = [str(text).replace(",", " ").split(" ")[0] for text in lines.emitter]
    if axes is None:
        figure, axes = pyplot.subplots(figsize=(10, 6.5))
        figure.subplots_adjust(top=0.62, bottom=0.14)
    figure = axes.figure
    strongest = intensity.max() if len(intensity) else 1.0
    lowest = floor * strongest if floor > 0 else intensity[intensity > 0].min() / 10
    kept = intensity >= lowest
    axes.vlines(energy[kept], lowest, intensity[kept], linewidth=0.8)
    axes.set_yscale("log")
    axes.set_ylim(lowest, strongest * 2)
    axes.set_xlim(0, (energy[kept].max() if kept.any() else 1.0) * 1.05)
    axes.set_xlabel("Energy (keV)")
    axes.set_ylabel("Intensity (photons/s/g)")
    left_out = int(numpy.count_nonzero(~kept))
    note = (f"Drawn down to {floor:g} of the strongest line; {left_out} weaker lines, "
            f"{intensity[~kept].sum() / intensity.sum():.3g} of the line intensity, not drawn"
            if floor > 0 else "Every line drawn")
    axes.set_title(note, fontsize=8, y=-0.2)
    named = [int(numpy.flatnonzero(kept)[i]) for i in lines_to_name(energy[kept], intensity[kept])]
    figure.canvas.draw()
    box = 1.8 * LABEL_POINTS * figure.dpi / 72 / axes.get_window_extent().width
    to_axes = axes.transAxes.inverted()
    wanted = [to_axes.transform(axes.transData.transform((energy[i], strongest)))[0] - box / 2
              for i in named]
    for i, left in zip(named, spread_apart(wanted, box, -0.05, 1.05 - box)):
        axes.annotate(f"{emitters[i]} {energy[i]:g} keV", xy=(energy[i], intensity[i]),
                      xytext=(left + box / 2, 1.03), textcoords="axes fraction", rotation=90,
                      ha="center", va="bottom", fontsize=LABEL_POINTS, color="#c00000",
                      arrowprops={"arrowstyle": "-", "color": "#c00000", "linewidth": 0.4})
    return figure, axes
