import csv, matplotlib.pyplot as plt
rows = list(csv.DictReader(open("output.csv")))
energy, intensity = [float(r["energy_keV"]) for r in rows], [float(r["intensity_per_s_per_g"]) for r in rows]
plt.vlines(energy, min(intensity) / 10, intensity); plt.yscale("log")
plt.xlabel("Energy (keV)"); plt.ylabel("Intensity (photons/s/g)"); plt.savefig("lines.png")
