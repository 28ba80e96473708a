import ostrel
from ostrel.plotting import plot_lines
lines = ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10).lines()
figure, axes = plot_lines(lines)  # eight decades below the strongest line, the strongest named
figure.savefig("du_lines.png")
