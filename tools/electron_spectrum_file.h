// The electron spectrum file of an emitter (ID.ELE): its betas on a grid, its conversion and
// Auger electrons, its internal bremsstrahlung, for a thick-target spectrum in any material.
#pragma once

#include <string>

#include "evaluation_mapping.h"

namespace ostrel::convert {

// Its section titles and columns: photon/thick_target.h.
// The name (ID.ELE) and text of the file of one nuclide whose brem is not empty.
std::string ElectronSpectrumFileName(const SPlannedNuclide& nuclide);
std::string ElectronSpectrumFileText(const SPlannedNuclide& nuclide);

// The README's words on the files and on the beta shapes.
std::string ElectronSpectrumReadmeSection();

}  // namespace ostrel::convert
