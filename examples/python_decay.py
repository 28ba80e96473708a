import matplotlib
matplotlib.use("Agg")
import ostrel
print(ostrel.half_life("Cs-137", "y"), ostrel.progeny("Cs137"), ostrel.decay_modes("137Cs"))
source = ostrel.Source({"Cs137": 10, "Co60": 2}, units="MBq", age=0)
later = source.decay(10, "y")
print({nuclide: f"{mbq:.4g} MBq" for nuclide, mbq in later.activities("MBq").items()})
print(later.composition_table())
series = source.series([0.1, 0.3, 1, 3, 10, 30], "y")
series.plot().figure.savefig("activities.png")
later.plot().figure.savefig("spectrum.png")
