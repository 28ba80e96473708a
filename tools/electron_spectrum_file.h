// The electron spectrum file of an emitter (ID.ELE): its betas on a grid, its conversion and
// Auger electrons, its internal bremsstrahlung, for a thick-target spectrum in any material.
#pragma once

#include <string>

#include "evaluation_mapping.h"

namespace ostrel::convert {

// Section titles of the file, each on a line of its own after the counts (see the README).
extern const char* const kElectronBetaEnergies;
extern const char* const kElectronBetaDensities;
extern const char* const kElectronDiscrete;
extern const char* const kElectronInternalEdges;
extern const char* const kElectronInternalPhotons;
extern const char* const kElectronShapes;

// The name (ID.ELE) and text of the file of one nuclide whose brem is not empty.
std::string ElectronSpectrumFileName(const SPlannedNuclide& nuclide);
std::string ElectronSpectrumFileText(const SPlannedNuclide& nuclide);

// The README's words on the files and on the beta shapes.
std::string ElectronSpectrumReadmeSection();

}  // namespace ostrel::convert
