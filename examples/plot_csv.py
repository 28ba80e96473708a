import csv, types
from ostrel.plotting import plot_lines
rows = list(csv.DictReader(line for line in open("output.csv") if not line.startswith("#")))
lines = types.SimpleNamespace(**{name: [row[column] for row in rows] for name, column in (
    ("energy", "energy_keV"), ("intensity", "intensity_per_s_per_g"), ("emitter", "emitter"))})
figure, axes = plot_lines(lines)  # eight decades below the strongest line, the strongest named
figure.savefig("lines.png")
