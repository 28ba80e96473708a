// Thick-target bremsstrahlung of beta particles that stop in the emitting material.
#pragma once

#include <vector>

namespace ostrel::convert {

// One beta branch of allowed shape.
struct SBetaBranch {
    double endpoint = 0.0;   // maximum kinetic energy, keV
    double intensity = 0.0;  // betas per decay of the nuclide
    int daughterZ = 0;       // atomic number of the daughter, for the Fermi function
    bool positron = false;
};

// A tabulated beta spectrum, as an evaluation gives it.
struct STabulatedBeta {
    std::vector<double> energy;      // kinetic energy, keV, ascending
    std::vector<double> density;     // betas per decay per keV
    std::vector<long> rangeEnds;     // last point (from 1) of each interpolation range
    std::vector<int> interpolation;  // ENDF-6 law of each range: 1 histogram, 2 lin-lin,
                                     // 3 lin-log, 4 log-lin, 5 log-log
};

// A binned photon spectrum per decay of the nuclide, with the energy balance behind it.
struct SBremSpectrum {
    std::vector<double> edges;    // bin boundaries, keV, ascending
    std::vector<double> photons;  // photons per decay in each bin
    double betas = 0.0;           // betas per decay
    double betaEnergy = 0.0;      // kinetic energy of the betas, keV per decay
    double radiatedEnergy = 0.0;  // energy radiated as bremsstrahlung, keV per decay (all k)

    bool empty() const { return photons.empty(); }
};

// The thick-target model of the converter. Each beta slows down completely in a matrix of
// atomic number Z. Radiative yield of an electron of kinetic energy T (MeV), the fraction of
// T it radiates while stopping: Y(T) = 6e-4 Z T / (1 + 6e-4 Z T) (H.W. Koch and J.W. Motz,
// Rev. Mod. Phys. 31 (1959) 920; the form quoted by F.H. Attix, Introduction to Radiological
// Physics and Radiation Dosimetry, Wiley 1986). Photon spectrum of that electron from
// Kramers' law, radiated energy per unit photon energy falling linearly to 0 at k = T:
// dN/dk = 2 Y(T) (T - k) / (T k) for 0 < k < T, which radiates Y(T) T in all. The electron
// spectrum of a branch is the allowed shape N(W) ~ F(Z', W) p W (W0 - W)^2 with the
// non-relativistic Fermi function (R.D. Evans, The Atomic Nucleus, McGraw-Hill 1955), or the
// evaluation's tabulated spectrum where there is one.
class CBremsstrahlungModel {
  public:
    // Source bins: geometric from kLowestEdge (or an eighth of the top energy, if lower) to
    // the highest beta energy, each kBinRatio times the one below (rounded to five digits).
    // Bins of slowly growing width keep the steep low-energy part and the tail resolved for
    // a spline through the bin contents; the photons below the lowest edge are not binned.
    static constexpr double kLowestEdge = 1.0;  // keV
    static constexpr double kBinRatio = 1.08;

    explicit CBremsstrahlungModel(double matrixZ) : m_matrixZ(matrixZ) {}

    double matrixZ() const { return m_matrixZ; }

    // The spectrum per decay from the allowed-shape branches and the tabulated spectra. Empty
    // when no beta has kinetic energy.
    SBremSpectrum compute(const std::vector<SBetaBranch>& branches,
                          const std::vector<STabulatedBeta>& tables) const;
    // The same spectrum on given bin edges (ascending, the first above 0).
    SBremSpectrum compute(const std::vector<SBetaBranch>& branches,
                          const std::vector<STabulatedBeta>& tables,
                          const std::vector<double>& edges) const;

    // Y(T), T in keV.
    double radiativeYield(double kineticEnergy) const;

    // F(Z', W) = 2 pi eta / (1 - exp(-2 pi eta)), eta = +-alpha Z' W / p (+ for electrons).
    static double FermiFunction(int daughterZ, double totalEnergy, bool positron);
    // Allowed shape (unnormalised), per unit kinetic energy, at kinetic energy T (keV).
    static double AllowedShape(double kineticEnergy, const SBetaBranch& branch);
    // The source bin edges for a spectrum that ends at topEnergy (keV).
    static std::vector<double> SourceBinEdges(double topEnergy);

  private:
    double m_matrixZ;
};

}  // namespace ostrel::convert
