import ostrel
sealed = ostrel.Source({"Co60": 3.7e10, "Cs137": 2e6}, units="Bq", age="8.02d")
print(f"{sealed.mass * 1e3:.4g} mg, {sealed.total_activity(absolute=True):.4g} Bq after 8.02 d")
for nuclide, becquerels in sealed.activities(absolute=True).items():
    print(f"  {nuclide:8} {becquerels:.4g} Bq")
wgpu = ostrel.Source({"Pu239": 93.8, "Pu240": 5.8, "Pu241": 0.4}, units="weight", mass=1000, age=20)
print(f"1 kg of plutonium after 20 y: {wgpu.total_intensity(absolute=True):.4g} photons/s")
