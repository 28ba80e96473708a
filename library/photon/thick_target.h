// Thick-target bremsstrahlung of electrons that stop in a material of a given atomic number,
// and the electron spectrum files (ID.ELE) it is computed from.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// Electrons of one kinetic energy.
struct SElectronGroup {
    double energy = 0.0;  // kinetic energy, keV
    double weight = 0.0;  // electrons (per decay, or any unit the photons then take)
};

// Photons in each bin of given edges, and the energy radiated in all (below the first edge
// too), in the unit of the weights times keV.
struct SThickTargetPhotons {
    std::vector<double> photons;
    double radiatedEnergy = 0.0;
};

// The radiative yield of an electron of kinetic energy T (keV) stopping in a matrix of atomic
// number Z, the fraction of T it radiates: Y(T) = 6e-4 Z T / (1 + 6e-4 Z T), T in MeV (H.W.
// Koch and J.W. Motz, Rev. Mod. Phys. 31 (1959) 920; the form quoted by F.H. Attix,
// Introduction to Radiological Physics and Radiation Dosimetry, Wiley 1986).
double RadiativeYield(double atomicNumber, double kineticEnergy);

// Each electron slows down completely; its photons follow Kramers' law, the radiated energy
// per unit photon energy falling linearly to 0 at k = T: dN/dk = 2 Y(T) (T - k) / (T k),
// 0 < k < T, which radiates Y(T) T in all. Edges in keV, ascending, the first above 0.
SThickTargetPhotons ThickTargetPhotons(const std::vector<SElectronGroup>& electrons,
                                       double atomicNumber, const std::vector<double>& edges);

// One element of a material: atomic number, atomic weight (g/mol) and mass fraction.
struct SMaterialElement {
    int atomicNumber = 0;
    double atomicWeight = 0.0;
    double massFraction = 0.0;
};

// The effective atomic number of a mixture for the thick-target yield: the ratio of its
// radiative to its collision stopping power per unit mass, which go as sum w Z^2 / A and
// sum w Z / A (Bethe-Heitler and Bethe; ICRU Report 37, Stopping Powers for Electrons and
// Positrons, 1984, sections 2 and 3; F.H. Attix 1986, section 8.VI, the radiation yield of
// compounds), taken as Z_eff = sum(w Z^2 / A) / sum(w Z / A), w the mass fractions. For one
// element it is its Z.
double ThickTargetEffectiveZ(const std::vector<SMaterialElement>& elements);

// The layout of ID.ELE (the data directory's README describes it): a title line, a line of
// totals, four count lines (an integer in columns 1-11: beta spectrum points n, discrete
// electron energies m, internal bremsstrahlung bins b, beta spectra s), then each part after
// its title line: n energies and n densities seven to a line in fields of 11 columns, m lines
// of an energy and its electrons, b + 1 edges (none when b is 0) and b values, s lines.
// The extension of an emitter's electron spectrum file, beside its ID.BRM.
constexpr const char* kElectronExtension = ".ELE";
extern const char* const kElectronBetaEnergies;
extern const char* const kElectronBetaDensities;
extern const char* const kElectronDiscrete;
extern const char* const kElectronInternalEdges;
extern const char* const kElectronInternalPhotons;
extern const char* const kElectronShapes;
constexpr int kElectronNumbersPerLine = 7;
constexpr int kElectronFieldWidth = 11;
constexpr int kElectronCountWidth = 11;

// The electrons behind an emitter's spectrum, per decay, as the converter writes them.
struct SElectronSpectrum {
    std::vector<double> betaEnergies;      // keV, ascending, from 0
    std::vector<double> betaDensities;     // betas per decay per keV, square root linear between
    std::vector<SElectronGroup> discrete;  // conversion and Auger electrons per decay
    std::vector<double> internalEdges;     // keV; empty without internal bremsstrahlung
    std::vector<double> internalPhotons;   // photons per decay in each internal bin
};

// Reads the file at path (ID.ELE). Throws CDataFileError "path:line: what" for a file that
// cannot be opened or is not laid out as the converter writes it.
SElectronSpectrum ReadElectronSpectrumFile(const std::string& path);

// The thick-target bremsstrahlung per decay on edges of the file's electrons stopping in a
// matrix of the given effective atomic number, without the internal bremsstrahlung.
SThickTargetPhotons ThickTargetOfElectrons(const SElectronSpectrum& spectrum, double atomicNumber,
                                           const std::vector<double>& edges);

}  // namespace ostrel
