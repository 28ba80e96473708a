// The electrons of a decay as the evaluation gives them: beta branches with their shapes,
// conversion and Auger electrons, and electron captures.
#pragma once

#include <string>
#include <vector>

#include "bremsstrahlung_model.h"
#include "endf_decay_reader.h"

namespace ostrel::convert {

// How the shapes of one beta spectrum (STYP 1 or 2) meet its evaluated mean energy.
struct SBetaSpectrumFit {
    int styp = 0;
    double evaluatedMean = 0.0;  // ERAV, keV per decay
    double shapeMean = 0.0;      // the branches' shapes, before any fit, keV per decay
    double fittedMean = 0.0;     // with the fitted factor, keV per decay
    double slope = 0.0;          // the fitted slope b of exp(b T / E0); 0 when none
    bool tabulated = false;      // the spectrum is the evaluation's table
    int branches = 0;
    int uniqueBranches[2] = {};  // first- and second-forbidden unique branches
};

// The shapes' mean may differ from ERAV by this fraction before a slope is fitted.
constexpr double kMeanTolerance = 0.005;

struct SNuclideElectrons {
    SElectronSources sources;
    std::vector<SBetaSpectrumFit> fits;
};

// The electron sources of one decay file. Beta branches: ER the endpoint (STYP 1) or, for
// EC/beta+, the decay energy less 2 m_e c^2 with FD x RIS positrons; the shape from the
// entry's TYPE (ENDF-6 Formats Manual, section 8.4, as the evaluation's files use it: 1
// allowed or non-unique forbidden, 2 first-forbidden unique, 3 second-forbidden unique; the
// ENSDF classification 1U and 2U), then, where the branches' mean misses ERAV by more than
// kMeanTolerance, an empirical factor exp(b T / E0) with b fitted to ERAV within
// +-kMaxShapeSlope, on every branch of TYPE 1 of the spectrum (on all when all are unique).
// Discrete electrons: every entry of STYP 8. Captures: FD x (RI - RIS) of each STYP 2 entry, up to
// the decay energy less the K binding.
SNuclideElectrons CollectElectrons(const SEndfDecayFile& file);

}  // namespace ostrel::convert
