// Continuous gamma spectra of the evaluation, binned per decay, and their part of the .GAM file.
#pragma once

#include <string>
#include <vector>

#include "endf_decay_reader.h"

namespace ostrel::convert {

// A continuous gamma spectrum as the data directory keeps it: photons per decay of the nuclide
// in each bin between consecutive edges (keV), the evaluation's tabulation integrated bin by
// bin, so that the bins add up to FC (the photons per decay of the continuum).
struct SPlannedGammaContinuum {
    std::vector<double> edges;    // keV, ascending; one more than photons
    std::vector<double> photons;  // per decay of the nuclide, in each bin
    // Each bin holds the photons of one tabulated energy, around it (see BinGammaContinuum).
    bool centredOnPoints = false;

    bool empty() const { return photons.empty(); }
    double totalPhotons() const;
    // keV per decay, each bin's photons at its middle (the density is flat inside a bin).
    double totalEnergy() const;
};

// The continuum of a gamma spectrum (STYP 0, LCON 1 or 2) in bins, or the reason it cannot be
// kept (whyNot set, result empty): only histogram (INT 1) and linear (INT 2) tables integrate
// exactly bin by bin; energies must ascend, densities and FC must be finite and not negative.
// A histogram whose photons at its tabulated energies give the spectrum's mean energy ERAV
// more closely than the histogram itself does is kept in bins centred on those energies.
SPlannedGammaContinuum BinGammaContinuum(const SEndfSpectrum& spectrum, std::string& whyNot);

// The section a nuclide's own decay data file ends with when it has a continuum (its layout is
// in the directory's README and in legacy_columns.h).
std::string GammaContinuumSection(const SPlannedGammaContinuum& continuum);

// The README's paragraph on that section.
extern const char* const kGammaContinuumReadme;

}  // namespace ostrel::convert
