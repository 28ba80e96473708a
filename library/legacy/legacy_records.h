// The plain records the data-file readers fill: decay data, gamma lines, chain members, spectra.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "legacy/legacy_columns.h"

namespace ostrel {

struct SElectronSpectrum;

// One gamma line of a decay data file. Intensities are photons per decay (the file gives
// percent).
struct CLegacyGamma {
    double m_energy = 0.0;          // keV
    double m_intensity = 0.0;       // photons per decay
    double m_intensityError = 0.0;  // absolute uncertainty of m_intensity
    // The spectrum the line comes from (legacy_columns::kGammaTag, kXrayTag), blank-trimmed.
    char m_tag[legacy_columns::kTagWidth + 1] = {};
};

// One member of a decay chain: a nuclide and the decay that leads to the next member.
struct CLegacyBranchMember {
    char m_name[8] = {};            // nuclide name, CIsotope text form
    char m_gammaFile[13] = {};      // decay data file of the decay into the next member, or NO_FILE
    char m_bremFile[13] = {};       // bremsstrahlung file of that decay, or NO_FILE
    double m_halflife = 0.0;        // seconds
    double m_auxValue1 = 0.0;       // stored, not interpreted
    int m_type = 0;                 // decay-type code of the letter (see ParseTypeString)
    double m_branchFraction = 0.0;  // fraction of this member's decays that lead to the next
    double m_auxValue2 = 0.0;       // stored, not interpreted
    bool m_include = false;         // whether the decay to the next member is used
};

// The contents of one decay data file (.GAM).
struct CLegacyData {
    char m_name[8] = {};            // nuclide name of the file, CIsotope text form
    double m_atomicMass = 0.0;      // atomic mass units
    double m_commonRelError = 0.0;  // relative uncertainty common to the lines (a fraction)
    // Mean energies per decay, eV (light particles, electromagnetic, heavy particles); only
    // when the file has the mean energy line.
    bool m_hasMeanEnergies = false;
    double m_meanEnergies[3] = {};
    std::vector<CLegacyGamma> m_gammas;
    std::vector<std::vector<CLegacyBranchMember>> m_chains;  // members from the head downwards
    // The nuclide's continuous gamma spectrum, where the file ends with one: bin edges (keV) and
    // the photons per decay in each bin (one fewer); both empty without it.
    std::vector<double> m_continuumEdges;
    std::vector<double> m_continuumPhotons;
};

// The spontaneous fission file of a nuclide (.SFY): prompt neutrons per fission and the
// independent yields per fission of its products, each product once.
struct CLegacyFission {
    char m_name[8] = {};  // nuclide name of the file, CIsotope text form
    double m_neutronsPerFission = 0.0;
    std::vector<std::pair<std::string, double>> m_products;  // name, yield per fission
};

// One binned bremsstrahlung spectrum (.BRM).
struct CLegacyBrem {
    std::vector<double> m_binEdges;   // m_nBins + 1 boundaries, keV
    std::vector<double> m_binValues;  // m_nBins values
    int m_nBins = 0;
    std::shared_ptr<const SElectronSpectrum> m_electrons;  // ID.ELE beside it, or null
};

}  // namespace ostrel
