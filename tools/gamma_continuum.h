// Continuous gamma spectra of the evaluation, binned per decay, and their part of the .GAM file.
#pragma once

#include <string>
#include <vector>

#include "endf_decay_reader.h"
#include "nuclide/isotope_data.h"

namespace ostrel::convert {

// A continuous gamma spectrum as the data directory keeps it: the bins the loader reads back
// (photons per decay of the nuclide in each bin between consecutive edges, keV), the
// evaluation's tabulation integrated bin by bin, so that the bins add up to FC (the photons per
// decay of the continuum). Its totals are the library's own (SGammaContinuum).
struct SPlannedGammaContinuum {
    SGammaContinuum bins;
    // Each bin holds the photons of one tabulated energy, around it (see BinGammaContinuum).
    bool centredOnPoints = false;

    bool empty() const { return bins.empty(); }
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
