// Constants of the units: Avogadro's number (of the emissions and of the attenuation), seconds
// per year, joules per electronvolt, and the bremsstrahlung spectra's weight scale.
#pragma once

namespace ostrel {

// Two Avogadro constants, on purpose, each used for one thing only.
//
// Avogadro's number as the photon source has always used it (atoms per mole, the rounded
// value of older tables). Emissions per atom times this over an atomic mass give emissions per
// gram. The converter writes the spectra with the same value, so the two sides cancel exactly;
// every emission figure, activity and golden file is made with it, which is why it stays.
constexpr double kAvogadro = 6.023e23;
// The Avogadro constant of CODATA 2018 (E. Tiesinga et al., Rev. Mod. Phys. 93 (2021) 025010),
// exact since the 2019 SI: turns the attenuation tables' cross sections per atom into
// attenuation per gram, and a material's own nuclide masses into atoms per gram. The
// attenuation has no older figures to agree with, so it takes the exact value; no figure mixes
// the two (an escape fraction is a ratio, and multiplies emissions made with kAvogadro).
constexpr double kAvogadroExact = 6.02214076e23;

// Seconds per year (365 days): ages are years at every interface, seconds inside.
constexpr double kSecondsPerYear = 3.1536e7;

// Joules per electronvolt, the elementary charge of CODATA 2018 (E. Tiesinga et al., "CODATA
// recommended values of the fundamental physical constants: 2018", Rev. Mod. Phys. 93 (2021)
// 025010), exact since the 2019 SI: turns mean decay energies (eV) into joules.
constexpr double kJoulesPerElectronvolt = 1.602176634e-19;

// Scale of a decay mode's bremsstrahlung weight, (amount / half-life in seconds) x 1.4e17; the
// spectra of the data files are tabulated for it. Written as the integer it is.
constexpr double kBremWeightScale = static_cast<double>(140000000000000000LL);

}  // namespace ostrel
