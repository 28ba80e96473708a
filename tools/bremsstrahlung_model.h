// Thick-target bremsstrahlung of beta particles that stop in the emitting material.
#pragma once

#include <vector>

#include "beta_shape.h"

namespace ostrel::convert {

// A tabulated beta spectrum, as an evaluation gives it.
struct STabulatedBeta {
    std::vector<double> energy;      // kinetic energy, keV, ascending
    std::vector<double> density;     // betas per decay per keV
    std::vector<long> rangeEnds;     // last point (from 1) of each interpolation range
    std::vector<int> interpolation;  // ENDF-6 law of each range: 1 histogram, 2 lin-lin,
                                     // 3 lin-log, 4 log-lin, 5 log-log
};

// One beta branch, of allowed shape unless its shape says otherwise.
struct SBetaBranch {
    double endpoint = 0.0;   // maximum kinetic energy, keV
    double intensity = 0.0;  // betas per decay of the nuclide
    int daughterZ = 0;       // atomic number of the daughter, for the Fermi function
    bool positron = false;
    int massNumber = 0;  // of the daughter, for the nuclear radius; 0 for a point nucleus
    SBetaShape shape;
};

// Monoenergetic electrons: conversion and Auger electrons of one energy.
struct SDiscreteElectrons {
    double energy = 0.0;     // kinetic energy, keV
    double intensity = 0.0;  // electrons per decay of the nuclide
};

// Electron capture to one level, for its internal bremsstrahlung.
struct SCaptureBranch {
    double endpoint = 0.0;   // highest photon energy: decay energy less the K binding, keV
    double intensity = 0.0;  // captures per decay of the nuclide
};

// Every electron a decay sets free, and the captures that radiate without one.
struct SElectronSources {
    std::vector<SBetaBranch> branches;
    std::vector<STabulatedBeta> tables;
    std::vector<SDiscreteElectrons> electrons;
    std::vector<SCaptureBranch> captures;
};

// A binned photon spectrum per decay of the nuclide, with the energy balance behind it.
struct SBremSpectrum {
    std::vector<double> edges;    // bin boundaries, keV, ascending
    std::vector<double> photons;  // photons per decay in each bin
    double betas = 0.0;           // betas per decay
    double betaEnergy = 0.0;      // kinetic energy of the betas, keV per decay
    double radiatedEnergy = 0.0;  // energy radiated as bremsstrahlung, keV per decay (all k)
    double electrons = 0.0;       // conversion and Auger electrons per decay
    double electronEnergy = 0.0;  // their kinetic energy, keV per decay
    // Internal bremsstrahlung of beta decay and electron capture: photons per decay in each
    // bin (part of photons) and the energy they carry, keV per decay (all k).
    std::vector<double> internalPhotons;
    double internalEnergy = 0.0;

    bool empty() const { return photons.empty(); }
};

// The thick-target model of the converter. Each beta, conversion or Auger electron slows
// down completely in a matrix of atomic number Z, radiating by the Koch-Motz yield and
// Kramers' spectrum of photon/thick_target.h. The electron spectrum of a branch is the shape
// of beta_shape.h (relativistic Fermi function with finite size and screening, unique
// forbidden shape factors), or the evaluation's tabulated spectrum where there is one. The
// internal bremsstrahlung of the decay itself, which does not depend on the matrix, is
// added: internal_bremsstrahlung.h.
class CBremsstrahlungModel {
  public:
    // Source bins: geometric from kLowestEdge (or an eighth of the top energy, if lower) to
    // the highest electron energy, each kBinRatio times the one below (rounded to five
    // digits). Bins of slowly growing width keep the steep low-energy part and the tail
    // resolved for a spline through the bin contents; the photons below the lowest edge are
    // not binned.
    static constexpr double kLowestEdge = 1.0;  // keV
    static constexpr double kBinRatio = 1.08;

    explicit CBremsstrahlungModel(double matrixZ) : m_matrixZ(matrixZ) {}

    double matrixZ() const { return m_matrixZ; }

    // The spectrum per decay from the branches and the tabulated spectra. Empty when no beta
    // has kinetic energy.
    SBremSpectrum compute(const std::vector<SBetaBranch>& branches,
                          const std::vector<STabulatedBeta>& tables) const;
    // The same spectrum on given bin edges (ascending, the first above 0).
    SBremSpectrum compute(const std::vector<SBetaBranch>& branches,
                          const std::vector<STabulatedBeta>& tables,
                          const std::vector<double>& edges) const;
    // The spectrum per decay of every electron and capture of the sources, thick-target and
    // internal bremsstrahlung. Empty when no electron has kinetic energy.
    SBremSpectrum compute(const SElectronSources& sources) const;
    SBremSpectrum computeOnEdges(const SElectronSources& sources,
                                 const std::vector<double>& edges) const;

    // Y(T), T in keV.
    double radiativeYield(double kineticEnergy) const;

    // The shape (unnormalised), per unit kinetic energy, at kinetic energy T (keV).
    static double BranchShape(double kineticEnergy, const SBetaBranch& branch);
    // Mean kinetic energy (keV) of the betas of the branches, each with its intensity.
    static double MeanBetaEnergy(const std::vector<SBetaBranch>& branches);
    // The betas per decay per keV of all branches and tables at each energy (keV).
    static std::vector<double> BetaDensity(const SElectronSources& sources,
                                           const std::vector<double>& energies);
    // The highest kinetic energy of an electron (or photon of a capture) of the sources, keV.
    static double TopEnergy(const SElectronSources& sources);
    // The source bin edges for a spectrum that ends at topEnergy (keV).
    static std::vector<double> SourceBinEdges(double topEnergy);

  private:
    double m_matrixZ;
};

}  // namespace ostrel::convert
