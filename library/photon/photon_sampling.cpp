// CPhotonComputer: random photon energies and isotropic four-vectors drawn from the source.
#include "photon/photon_computer.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace {

constexpr double kNoPhoton = std::numeric_limits<double>::quiet_NaN();

// The entry the inverse-distribution search chose, when it is one of the entries [first, end)
// that stand for something to emit. A search outside the cumulative range (a deviate of 1, or
// below 0, against the generator's contract) yields the last, or the first, entry of positive
// intensity instead of a position past the list; -1 when the list has no such entry.
int EmittingEntry(int chosen, int first, int end, const CGuideTable& guide) {
    if (chosen >= first && chosen < end) {
        return chosen;
    }
    const int nearest = chosen < first ? guide.firstRising() : guide.lastRising();
    return (nearest >= first && nearest < end) ? nearest : -1;
}

}  // namespace

// Inverse-distribution sampling (e.g. L. Devroye, "Non-Uniform Random Variate Generation",
// Springer 1986, section 2.2): one deviate picks lines or bremsstrahlung in proportion to L and
// B, a second picks the line or bin from its cumulative list, and a third places a
// bremsstrahlung photon uniformly inside its bin. The guide tables find the same entry as a
// scan of the cumulative list from its beginning, in constant expected time.
template <typename Random>
double CPhotonComputer::drawPhoton(Random random) const {
    const double u1 = random();
    const double lines = m_lineIntensity;
    const double brem = m_sampleBrem ? m_bremSpectrum.m_total : 0.0;
    const double prompt = m_promptSpectrum.m_total;
    const double continuum = m_continuumSpectrum.m_total;
    const double r = u1 * (lines + brem + prompt + continuum);

    // The continuous gamma spectra come last, drawn only when they have content, so a source
    // without them samples as before.
    if (continuum > 0.0 && r >= lines + brem + prompt) {
        return drawBinned(m_continuumSpectrum, m_continuumGuide, random);
    }

    // The prompt fission continuum follows the lines and the bremsstrahlung; it is drawn only
    // when it has content, so a source without fission samples as before.
    if (prompt > 0.0 && r >= lines + brem) {
        return drawBinned(m_promptSpectrum, m_promptGuide, random);
    }
    // A spectrum without content has nothing to emit, so the bremsstrahlung branch needs B > 0
    // (otherwise reached only by u1 = 1 or an empty source).
    if (r < lines || !m_sampleBrem || !(brem > 0.0)) {
        const double u2 = random();
        const int chosen = m_lineGuide.find(u2 * lines);
        const int line =
            EmittingEntry(chosen, 0, static_cast<int>(m_lineEnergies.size()), m_lineGuide);
        return line < 0 ? kNoPhoton : m_lineEnergies[static_cast<std::size_t>(line)];
    }

    return drawBinned(m_bremSpectrum, m_bremGuide, random);
}

// Value i of a spectrum is the content of the bin from edge i-1 to edge i; value 0 stands
// below the first edge and is never drawn.
template <typename Random>
double CPhotonComputer::drawBinned(const CBinnedData& spectrum, const CGuideTable& guide,
                                   Random random) const {
    const double u2 = random();
    const std::vector<double>& edges = spectrum.m_edges;
    const int chosen = guide.find(u2 * spectrum.m_total);
    const int bin = EmittingEntry(chosen, 1, static_cast<int>(edges.size()), guide);
    const double u3 = random();
    if (bin < 0) {
        return kNoPhoton;
    }
    const double low = edges[static_cast<std::size_t>(bin) - 1];
    const double high = edges[static_cast<std::size_t>(bin)];
    return low + u3 * (high - low);
}

// Isotropic direction: cos(theta) uniform on (-1, 1], phi uniform on [0, 2 pi).
template <typename Random>
void CPhotonComputer::drawFourVector(double* vector, Random random) const {
    const double pi = 4.0 * std::atan(1.0);
    vector[0] = drawPhoton(random);
    const auto u = random();
    // For a float generator 2u is formed in float, where doubling is exact.
    vector[3] = 1.0 - 2 * u;
    const double phi = (2.0 * pi) * random();
    const double transverse = vector[0] * std::sqrt(1.0 - vector[3] * vector[3]);
    vector[1] = transverse * std::cos(phi);
    vector[2] = transverse * std::sin(phi);
    vector[3] = vector[3] * vector[0];
}

double CPhotonComputer::getPhoton(double (*random)()) const {
    return drawPhoton(random);
}

double CPhotonComputer::getPhoton(float (*random)()) const {
    return drawPhoton(random);
}

void CPhotonComputer::getFourVector(double* vector, double (*random)()) const {
    drawFourVector(vector, random);
}

void CPhotonComputer::getFourVector(double* vector, float (*random)()) const {
    drawFourVector(vector, random);
}

}  // namespace ostrel
