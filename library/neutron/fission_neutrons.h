// The neutrons of spontaneous fission: energy spectrum and multiplicity moments per fission.
#pragma once

#include <vector>

namespace ostrel {

// The bins (MeV) on which the report and the exports give the spontaneous-fission neutron
// spectrum: 0, 0.1, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 8, 10, 20 MeV. Above 20 MeV a fission spectrum
// holds less than 1e-5 of its neutrons, left out.
const std::vector<double>& FissionNeutronBinEdges();

// The neutrons of one spontaneously fissioning nucleus, per fission (the evaluation's total
// nu-bar, MT 452: prompt and delayed, all with the prompt spectrum). The spectrum is a
// Watt spectrum N(E) ∝ exp(-E/a) sinh(sqrt(b E)) where published parameters exist, else a
// Maxwellian N(E) ∝ sqrt(E) exp(-E/T). The moments are the reduced factorial moments of the
// multiplicity distribution P(nu): m_nu1 = Σ nu P, m_nu2 = Σ nu(nu-1)/2 P,
// m_nu3 = Σ nu(nu-1)(nu-2)/6 P, the ones neutron coincidence counting uses.
struct SFissionNeutronModel {
    bool m_watt = false;
    double m_a = 0.0;  // MeV: Watt a, or the Maxwellian temperature T
    double m_b = 0.0;  // 1/MeV: Watt b (0 for a Maxwellian)
    bool m_publishedSpectrum = false;
    const char* m_spectrumSource = "Maxwellian, Terrell 1959 mean energy";
    double m_nu1 = 0.0;
    double m_nu2 = 0.0;
    double m_nu3 = 0.0;
    bool m_publishedMoments = false;

    // Mean neutron energy (MeV): 3a/2 + a²b/4 for a Watt spectrum, 3T/2 for a Maxwellian.
    double meanEnergy() const;
    // Share of the neutrons between two energies (MeV).
    double shareBetween(double low, double high) const;
    // The source of the moments, for reports (m_spectrumSource: that of the spectrum).
    const char* momentsSource() const;
};

// The model of nucleus (Z, A) with the evaluation's nu-bar (neutrons per fission).
// Spectrum: Watt parameters for spontaneous fission of J.M. Verbeke, C. Hagmann, D. Wright,
// "Simulation of Neutron and Gamma Ray Emission from Fission and Photofission", LLNL
// UCRL-AR-228518 (2010), table of Watt parameters for spontaneous fission, for U-238, Pu-238,
// Pu-240, Pu-242, Cm-242 and Cm-244; for Cf-252 the MCNP manual's (X-5 Monte Carlo Team,
// MCNP Version 5, LA-UR-03-1987 (2003), vol. I, Watt parameters of Cf-252 spontaneous
// fission: a 1.18 MeV, b 1.03419 /MeV, mean 2.13 MeV as measured); any other nucleus a Maxwellian
// whose mean energy is Terrell's systematic E = 0.74 + 0.653 sqrt(nu-bar + 1) MeV (J. Terrell,
// Phys. Rev. 113 (1959) 527), T = 2E/3. Moments: m_nu1 is the evaluation's nu-bar always; m_nu2 and
// m_nu3 are the published ones of M.S. Zucker and N.E. Holden, BNL-38491 (1986), as tabulated by N.
// Ensslin et al., "Application Guide to Neutron Multiplicity Counting", LA-13422-M (1998), for
// Pu-240, Pu-242 and Cf-252, else those of Terrell's Gaussian P(nu) of width 1.08 around nu-bar (J.
// Terrell, Phys. Rev. 108 (1957) 783). A nu-bar that is not positive and finite gives an empty
// model (all zero).
SFissionNeutronModel FissionNeutronModel(int atomicNumber, int massNumber,
                                         double neutronsPerFission);

// The sources in short, for the report and the exports.
extern const char* const kFissionNeutronSources;

}  // namespace ostrel
