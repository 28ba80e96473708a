// Mapping of an evaluated decay library onto the records of a data directory.
#pragma once

#include <string>
#include <vector>

#include "ame_mass_table.h"
#include "bremsstrahlung_model.h"
#include "electron_sources.h"
#include "endf_decay_reader.h"
#include "gamma_continuum.h"
#include "nuclide/isotope.h"

namespace ostrel::convert {

// One photon line per decay of the mode that emits it.
struct SPlannedPhoton {
    double energy = 0.0;       // keV
    double fraction = 0.0;     // photons per decay of the mode
    double uncertainty = 0.0;  // absolute uncertainty of fraction
    bool xray = false;         // from the X-ray and annihilation spectrum (STYP 9)
};

// One decay mode with a single daughter.
struct SPlannedMode {
    CIsotope daughter;
    double branchFraction = 0.0;
    std::vector<double> rtyps;  // the evaluation's decay modes merged into this one
    char typeLetter = 'S';      // A alpha, B beta or electron capture, I isomeric, S other
    std::vector<SPlannedPhoton> photons;
    bool carriesBrem = false;  // the nuclide's bremsstrahlung spectrum sits on this mode
};

// A decay mode without a daughter the directory can name (fission, which has no single
// daughter, or a daughter outside the element table): kept for the record and the half-life,
// it makes no decay mode.
struct SPlannedOpenMode {
    double rtyp = 0.0;
    double branchFraction = 0.0;
    bool fission = false;
};

// One nuclide of the data directory.
struct SPlannedNuclide {
    CIsotope isotope;
    double halflife = 0.0;    // s; 0 for a stable nuclide
    double atomicMass = 0.0;  // u
    std::string massSource;   // where the mass comes from, for the file header
    std::string sourceFile;   // evaluation file name; empty for a daughter without a file
    // Mean energies per decay, eV: light particles, electromagnetic, heavy particles; only
    // for a radioactive nuclide whose evaluation gives all three, finite and not negative.
    bool hasMeanEnergies = false;
    double meanEnergies[3] = {};
    std::vector<SPlannedMode> modes;
    std::vector<SPlannedOpenMode> openModes;
    SBremSpectrum brem;  // photons per decay of the nuclide; empty when it emits no betas
    double bremMatrixZ = 0.0;
    // The continuum of its gamma spectrum, per decay of the nuclide; empty when it has none.
    SPlannedGammaContinuum gammaContinuum;
    // The electrons behind brem (and its internal bremsstrahlung), with the shape choices.
    SNuclideElectrons electrons;
};

// Something of the evaluation the data directory does not hold, and why.
struct SLeftOut {
    std::string what;
    std::string reason;
};

struct SConversionSummary {
    int evaluationFiles = 0;
    int nuclides = 0;  // records written, daughters without a file included
    int radioactive = 0;
    int stable = 0;
    int isomers = 0;
    int missingDaughters = 0;  // daughters without a file of their own, written as stable
    int decayModes = 0;
    int mergedModes = 0;  // modes merged into another one with the same daughter
    int fissionModes = 0;
    int photonLines = 0;
    int linesLoaderDrops = 0;  // intensity 0 or uncertainty at least the intensity
    int spectra = 0;
    int massesFromTable = 0;
    int massesFromAwr = 0;
    int continuousGammaSpectra = 0;  // continuous gamma spectra kept
    int continuaOnPoints = 0;        // of them, kept around their tabulated energies
    // Beta spectra (STYP 1 and 2) behind the bremsstrahlung spectra: all, with a fitted
    // shape factor, whose mean stays off ERAV by more than 2 % (notes), and their branches
    // of unique first- and second-forbidden shape; discrete electron energies; captures.
    int betaSpectra = 0;
    int fittedBetaSpectra = 0;
    int betaSpectraOffMean = 0;
    int uniqueBranches[2] = {};
    int discreteElectrons = 0;
    int captureBranches = 0;
    int meanEnergies = 0;  // radioactive nuclides written with mean decay energies
    std::vector<SLeftOut> leftOutNuclides;
    std::vector<SLeftOut> leftOutModes;
    std::vector<SLeftOut> leftOutLines;
    std::vector<SLeftOut> leftOutSpectra;
    std::vector<SLeftOut> leftOutContinua;  // continuous gamma spectra not kept
    std::vector<SLeftOut> notes;            // merged modes, masses from AWR, lenient reads
};

struct SMappingOptions {
    // Atomic number of the bremsstrahlung matrix; 0 for the emitter's own element.
    double matrixZ = 0.0;
};

struct SDataLibrary {
    std::vector<SPlannedNuclide> nuclides;  // ascending nuclide order
    SConversionSummary summary;
};

// Neutron mass in u (CODATA 2018), for masses given as AWR in neutron masses.
constexpr double kNeutronMass = 1.00866491595;

// The steps of an ENDF decay mode (RTYP, ENDF-6 Formats Manual, section 8.4), digit by
// digit: 1 beta-, 2 EC/beta+, 3 IT, 4 alpha,
// 5 neutron, 6 fission, 7 proton (1.5 is beta- then a neutron). Empty for a code that is
// not such a sequence (10, "unknown", included).
std::vector<int> DecayModeSteps(double rtyp);
// "beta-", "EC/beta+", "IT", "alpha", "n", "SF", "p", joined by commas ("beta-,n").
std::string DescribeDecayMode(double rtyp);
// The daughter of a decay mode from a parent; not valid when the mode has no single
// daughter (fission) or leaves the element table.
CIsotope DecayDaughter(const CIsotope& parent, double rtyp, int daughterState);

// Builds the records from the decay files (any order) and the mass table. Throws
// CConvertError when two files describe the same nuclide.
SDataLibrary MapEvaluation(const std::vector<SEndfDecayFile>& files, const CAmeMassTable& masses,
                           const SMappingOptions& options);

}  // namespace ostrel::convert
