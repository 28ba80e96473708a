// The prompt photons of spontaneous fission: the Cf-252 shape and its scaling to a nucleus.
#include "photon/prompt_fission.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

namespace ostrel {

const char* const kPromptFissionSources = "Billnert 2013 (Cf-252), Valentine 2001 (others)";

namespace {

constexpr double kKeVPerMeV = 1000.0;

// The Cf-252 shape of the transport codes, photons per MeV per fission, x in MeV:
// 38.13 (x - 0.085) e^(1.648 x) on [0.085, 0.3], 26.8 e^(-2.30 x) on [0.3, 1],
// 8.0 e^(-1.10 x) on [1, 8]; 0 elsewhere.
constexpr double kShapeStart = 0.085;
constexpr double kShapeEnd = 8.0;
constexpr double kPieceEdges[] = {kShapeStart, 0.3, 1.0, kShapeEnd};

double shape(double x) {
    if (x < kShapeStart || x > kShapeEnd) {
        return 0.0;
    }
    if (x <= 0.3) {
        return 38.13 * (x - kShapeStart) * std::exp(1.648 * x);
    }
    if (x <= 1.0) {
        return 26.8 * std::exp(-2.30 * x);
    }
    return 8.0 * std::exp(-1.10 * x);
}

// Integral of x^moment times the shape over [low, high], by composite Simpson's rule on each
// smooth piece (e.g. W.H. Press et al., Numerical Recipes, 3rd ed., section 4.2); 256
// intervals per piece hold the error below 1e-9 of the integral.
double shapeIntegral(double low, double high, int moment) {
    constexpr int kIntervals = 256;
    double sum = 0.0;
    for (std::size_t piece = 0; piece + 1 < std::size(kPieceEdges); ++piece) {
        const double a = std::max(low, kPieceEdges[piece]);
        const double b = std::min(high, kPieceEdges[piece + 1]);
        if (!(b > a)) {
            continue;
        }
        const double h = (b - a) / kIntervals;
        auto g = [&](double x) { return (moment == 0 ? 1.0 : x) * shape(x); };
        double s = g(a) + g(b);
        for (int i = 1; i < kIntervals; ++i) {
            s += g(a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
        }
        sum += s * h / 3.0;
    }
    return sum;
}

// Mean energy (MeV) above the cut of the shape stretched by a factor s.
double stretchedMean(double s) {
    const double from = kPromptFissionCut / kKeVPerMeV / s;
    return s * shapeIntegral(from, kShapeEnd, 1) / shapeIntegral(from, kShapeEnd, 0);
}

// The stretch whose mean energy above the cut is the given one, by bisection: the mean grows
// with the stretch (each photon's energy does, and the cut removes ever fewer of the soft
// ones).
double stretchFor(double meanEnergy) {
    double low = 0.05;
    double high = 20.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (low + high);
        (stretchedMean(mid) < meanEnergy ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

SPromptFissionModel scaledModel(double multiplicity, double meanEnergyMeV, bool measured) {
    SPromptFissionModel model;
    if (!(multiplicity > 0.0) || !(meanEnergyMeV > 0.0) || !std::isfinite(multiplicity)) {
        return model;
    }
    model.m_multiplicity = multiplicity;
    model.m_meanEnergy = meanEnergyMeV * kKeVPerMeV;
    model.m_measured = measured;
    model.m_scale = stretchFor(meanEnergyMeV);
    const double above =
        shapeIntegral(kPromptFissionCut / kKeVPerMeV / model.m_scale, kShapeEnd, 0);
    model.m_height = multiplicity / (model.m_scale * above);
    return model;
}

// The model of a nucleus from Z, A and nu-bar (see PromptFissionModel).
SPromptFissionModel ModelOf(int atomicNumber, int massNumber, double neutronsPerFission) {
    // Billnert et al. (2013), 0.1 to 7.2 MeV within 1.5 ns.
    constexpr int kCaliforniumZ = 98;
    constexpr int kCf252A = 252;
    if (atomicNumber == kCaliforniumZ && massNumber == kCf252A) {
        return scaledModel(8.30, 0.80, true);
    }
    if (atomicNumber <= 0 || massNumber <= 0) {
        return SPromptFissionModel();
    }
    const double z = atomicNumber;
    const double a = massNumber;
    // Valentine (2001), eqs. for the total prompt photon energy and the mean photon energy.
    const double totalEnergy = (2.51 - 1.13e-5 * z * z * std::sqrt(a)) * neutronsPerFission + 4.0;
    const double meanEnergy = -1.33 + 119.6 * std::cbrt(z) / a;
    return scaledModel(totalEnergy / meanEnergy, meanEnergy, false);
}

// The models made so far, shared by every line table of the process: the bisection for a
// model's stretch evaluates the shape some 150,000 times, more than the rest of a table of a
// few fissioning nuclides, and the tables ask for the same few nuclei again and again. Keyed
// by nu-bar's bits, so that any value (NaN too) has its own place.
class CModelMemo {
  public:
    SPromptFissionModel get(int atomicNumber, int massNumber, double neutronsPerFission) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &neutronsPerFission, sizeof bits);
        const auto key = std::make_tuple(atomicNumber, massNumber, bits);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto known = m_models.find(key);
            if (known != m_models.end()) {
                return known->second;
            }
        }
        const SPromptFissionModel model = ModelOf(atomicNumber, massNumber, neutronsPerFission);
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_models.emplace(key, model).first->second;
    }

  private:
    std::mutex m_mutex;
    std::map<std::tuple<int, int, std::uint64_t>, SPromptFissionModel> m_models;
};

}  // namespace

// Photons of the stretched shape h f(E / s) between E1 and E2: h s times the shape's integral
// from E1 / s to E2 / s.
double SPromptFissionModel::photonsBetween(double low, double high) const {
    if (!(m_height > 0.0)) {
        return 0.0;
    }
    const double from = std::max(low, kPromptFissionCut) / kKeVPerMeV / m_scale;
    const double to = high / kKeVPerMeV / m_scale;
    return to > from ? m_height * m_scale * shapeIntegral(from, to, 0) : 0.0;
}

const char* SPromptFissionModel::source() const {
    return m_measured ? "Billnert et al. 2013" : "Valentine 2001";
}

SPromptFissionModel PromptFissionModel(int atomicNumber, int massNumber,
                                       double neutronsPerFission) {
    static CModelMemo memo;
    return memo.get(atomicNumber, massNumber, neutronsPerFission);
}

}  // namespace ostrel
