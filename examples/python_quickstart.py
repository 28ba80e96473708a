import matplotlib.pyplot as plt
import ostrel
lines = ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10).lines()
plt.semilogy(lines.energy, lines.intensity, "|")
plt.xlabel("keV"), plt.ylabel("photons / s / g"), plt.savefig("du_lines.png")
