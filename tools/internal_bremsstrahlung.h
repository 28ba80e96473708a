// Internal bremsstrahlung: the photons a beta decay or an electron capture emits itself.
#pragma once

#include <vector>

#include "bremsstrahlung_model.h"

namespace ostrel::convert {

// Betas of one kinetic energy, for the internal bremsstrahlung that accompanies them.
struct SBetaGroup {
    double energy = 0.0;  // kinetic energy, keV
    double betas = 0.0;   // betas per decay
};

// Photons per decay in each bin of edges (keV, ascending) and the energy they carry in all,
// keV per decay.
struct SInternalPhotons {
    std::vector<double> photons;
    double energy = 0.0;
};

// Knipp-Uhlenbeck-Bloch probability of a photon of energy k per unit k, both in m_e c^2,
// from a beta of total energy W (m_e c^2).
double KnippUhlenbeckBloch(double totalEnergy, double photonEnergy);

// Internal bremsstrahlung of the betas (J.K. Knipp and G.E. Uhlenbeck, Physica 3 (1936)
// 425; F. Bloch, Phys. Rev. 50 (1936) 272): each beta of total energy W emits per unit
// photon energy k (m_e c^2 units, W' = W - k, p' its momentum)
//   Phi(W, k) = alpha p' / (pi p k) [ (W^2 + W'^2) / (W p') ln(W' + p') - 2 ],
// the spectrum being folded over the beta spectrum as the betas would leave without it.
SInternalPhotons BetaInternalBremsstrahlung(const std::vector<SBetaGroup>& betas,
                                            const std::vector<double>& edges);

// Internal bremsstrahlung of electron capture, 1s capture of an allowed transition (P.
// Morrison and L.I. Schiff, Phys. Rev. 58 (1940) 24; W. Bambynek et al., Rev. Mod. Phys. 49
// (1977) 77, section 6): per capture dN/dk = (alpha / pi) k (k0 - k)^2 / (m_e^2 k0^2),
// 0 < k < k0, alpha k0^2 / (12 pi m_e^2) photons in all. Every capture is counted as a 1s
// capture: the L and higher shells radiate less, so this bounds the capture's share.
SInternalPhotons CaptureInternalBremsstrahlung(const std::vector<SCaptureBranch>& captures,
                                               const std::vector<double>& edges);

}  // namespace ostrel::convert
