// Internal bremsstrahlung of beta decay (Knipp-Uhlenbeck-Bloch) and capture (Morrison-Schiff).
#include "internal_bremsstrahlung.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel::convert {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kElectronMass = 510.99895;       // m_e c^2, keV (CODATA 2018)
constexpr double kFineStructure = 1.0 / 137.036;  // alpha

// Three-point Gauss-Legendre rule on [-1, 1] (Abramowitz and Stegun, Table 25.4).
constexpr std::array<double, 3> kNodes = {-0.774596669241483377, 0.0, 0.774596669241483377};
constexpr std::array<double, 3> kWeights = {0.555555555555555556, 0.888888888888888889,
                                            0.555555555555555556};

// Photons and their energy (keV) of one beta group between photon energies low and high
// (keV), by a Gauss rule in ln k, where the spectrum, near 1/k, is smooth.
std::array<double, 2> groupPhotons(double totalEnergy, double low, double high) {
    const double middle = 0.5 * (std::log(high) + std::log(low));
    const double half = 0.5 * (std::log(high) - std::log(low));
    double photons = 0.0;
    double energy = 0.0;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const double k = std::exp(middle + half * kNodes[i]);
        // Phi per unit k in m_e c^2 times dk = k d(ln k), k in m_e c^2.
        const double kInMass = k / kElectronMass;
        const double perLogK =
            half * kWeights[i] * KnippUhlenbeckBloch(totalEnergy, kInMass) * kInMass;
        photons += perLogK;
        energy += perLogK * k;
    }
    return {photons, energy};
}

}  // namespace

double KnippUhlenbeckBloch(double totalEnergy, double photonEnergy) {
    const double after = totalEnergy - photonEnergy;
    if (photonEnergy <= 0.0 || after <= 1.0) {
        return 0.0;
    }
    const double p = std::sqrt(totalEnergy * totalEnergy - 1.0);
    const double pAfter = std::sqrt(after * after - 1.0);
    const double bracket = (totalEnergy * totalEnergy + after * after) / (totalEnergy * pAfter) *
                               std::log(after + pAfter) -
                           2.0;
    return std::max(0.0, kFineStructure * pAfter / (kPi * p * photonEnergy) * bracket);
}

SInternalPhotons BetaInternalBremsstrahlung(const std::vector<SBetaGroup>& betas,
                                            const std::vector<double>& edges) {
    SInternalPhotons result;
    if (edges.size() < 2) {
        return result;
    }
    result.photons.assign(edges.size() - 1, 0.0);
    for (const SBetaGroup& group : betas) {
        if (!(group.betas > 0.0) || !(group.energy > 0.0)) {
            continue;
        }
        const double w = 1.0 + group.energy / kElectronMass;
        // Below the first edge only the energy is counted, the photons are not binned.
        const double first = std::min(edges.front(), group.energy);
        for (int piece = 1; piece <= 4; ++piece) {
            const double low = first * std::pow(0.1, 4 - piece + 1);
            const double high = first * std::pow(0.1, 4 - piece);
            result.energy += group.betas * groupPhotons(w, low, high)[1];
        }
        for (std::size_t j = 0; j + 1 < edges.size() && edges[j] < group.energy; ++j) {
            const std::array<double, 2> bin =
                groupPhotons(w, edges[j], std::min(edges[j + 1], group.energy));
            result.photons[j] += group.betas * bin[0];
            result.energy += group.betas * bin[1];
        }
    }
    return result;
}

SInternalPhotons CaptureInternalBremsstrahlung(const std::vector<SCaptureBranch>& captures,
                                               const std::vector<double>& edges) {
    SInternalPhotons result;
    if (edges.size() < 2) {
        return result;
    }
    result.photons.assign(edges.size() - 1, 0.0);
    const double scale = kFineStructure / (kPi * kElectronMass * kElectronMass);
    for (const SCaptureBranch& capture : captures) {
        const double k0 = capture.endpoint;
        if (!(k0 > 0.0) || !(capture.intensity > 0.0)) {
            continue;
        }
        const double factor = capture.intensity * scale / (k0 * k0);
        // Antiderivatives of k (k0 - k)^2 and of k^2 (k0 - k)^2.
        const auto photons = [k0](double k) {
            return k0 * k0 * k * k / 2.0 - 2.0 * k0 * k * k * k / 3.0 + k * k * k * k / 4.0;
        };
        result.energy += factor * std::pow(k0, 5) / 30.0;
        for (std::size_t j = 0; j + 1 < edges.size() && edges[j] < k0; ++j) {
            const double high = std::min(edges[j + 1], k0);
            result.photons[j] += factor * (photons(high) - photons(edges[j]));
        }
    }
    return result;
}

}  // namespace ostrel::convert
