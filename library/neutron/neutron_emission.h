// The spontaneous-fission neutron emission of an aged mixture, and the (alpha,n) caveat.
#pragma once

#include <vector>

#include "neutron/fission_neutrons.h"
#include "nuclide/isotope.h"

namespace ostrel {

class CDecayComputer;

// The fission neutrons of one aged nuclide, or of the whole mixture, per second per gram of the
// input material. With F the fission rate: neutrons F nu1, and the singles, doubles and triples
// source terms of coincidence counting S = F nu1, D = F nu2, T = F nu3 with the reduced
// factorial moments (N. Ensslin et al., "Application Guide to Neutron Multiplicity Counting",
// LA-13422-M (1998), the point-model source terms); the spectrum on FissionNeutronBinEdges().
struct SNeutronSource {
    CIsotope m_isotope;  // the nuclide; unset in the total
    SFissionNeutronModel m_model;
    double m_fissions = 0.0;
    double m_singles = 0.0;  // = neutrons per second per gram
    double m_doubles = 0.0;
    double m_triples = 0.0;
    std::vector<double> m_spectrum;  // neutrons per second per gram in each bin
};

struct SNeutronEmission {
    std::vector<SNeutronSource> m_nuclides;  // the fissioning aged nuclides, in mixture order
    SNeutronSource m_total;                  // their sums
};

// The emission of the decay computer's aged mixture; empty when nothing fissions or the input
// weighs nothing. A value beyond the range of double is kept: NonFiniteResult
// (facade/result_range.h) looks at each before anything is written.
SNeutronEmission ComputeNeutronEmission(const CDecayComputer& decay);

// The fixed sentence the report, the exports and the Python module give when (alpha,n)
// neutrons would matter but are not counted.
extern const char* const kAlphaNNotCounted;

// Whether the material holds alpha emitters (a nuclide of the input or aged mixture with an
// alpha decay mode and a non-zero amount) together with a light element whose (alpha,n)
// neutrons matter (O, F, Be, B, Li, C, Na, Mg, Al, Si in the input mixture).
bool AlphaNNeutronsLeftOut(const CDecayComputer& decay);

}  // namespace ostrel
