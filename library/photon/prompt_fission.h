// The prompt photons of spontaneous fission: multiplicity, mean energy and spectrum per fission.
#pragma once

namespace ostrel {

// Photons below this energy (keV) are not counted: the lower threshold of the Cf-252
// measurement the model follows (Billnert et al. 2013: 0.1 to 7.2 MeV).
constexpr double kPromptFissionCut = 100.0;

// The prompt photon spectrum of one fissioning nucleus, per fission: the transport codes'
// Cf-252 shape (after Verbinski, Weber and Sund, Phys. Rev. C 7 (1973) 1173), its energies
// stretched by m_scale and its height by m_height so that above kPromptFissionCut it holds
// m_multiplicity photons of mean energy m_meanEnergy.
struct SPromptFissionModel {
    double m_multiplicity = 0.0;  // photons per fission above the cut
    double m_meanEnergy = 0.0;    // keV
    double m_scale = 1.0;
    double m_height = 0.0;
    bool m_measured = false;  // Cf-252: measured values, else Valentine's systematics

    // Photons per fission between two energies (keV), the part below the cut left out.
    double photonsBetween(double low, double high) const;
    // The source of the model, for reports.
    const char* source() const;
};

// Cf-252 (Z 98, A 252): multiplicity 8.30 and mean energy 0.80 MeV measured by R. Billnert et
// al., Phys. Rev. C 87 (2013) 024601. Any other nucleus: T.E. Valentine, Ann. Nucl. Energy 28
// (2001) 191, from Z, A and nu-bar: total energy (2.51 - 1.13e-5 Z^2 sqrt(A)) nu-bar + 4.0
// MeV, mean energy -1.33 + 119.6 Z^(1/3) / A MeV, multiplicity their quotient. A multiplicity
// that is not positive (no such nucleus fissions) gives an empty model.
SPromptFissionModel PromptFissionModel(int atomicNumber, int massNumber, double neutronsPerFission);

// Both sources in short, for the report and the decks: R. Billnert et al., Phys. Rev. C 87
// (2013) 024601 for Cf-252; T.E. Valentine, Ann. Nucl. Energy 28 (2001) 191 for the others.
extern const char* const kPromptFissionSources;

}  // namespace ostrel
