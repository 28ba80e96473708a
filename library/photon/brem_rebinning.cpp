// CPhotonComputer::addBrem: a decay mode's bremsstrahlung spectrum rebinned onto the common bins.
#include "photon/brem_rebinning.h"

#include "photon/photon_computer.h"

#include <cstddef>
#include <vector>

#include "photon/spline.h"

namespace ostrel {

namespace {

// An interval [low, high] of a bin list, and the index of its bin.
struct SBinCursor {
    std::size_t index = 0;
    double low = 0.0;
    double high = 0.0;

    void moveTo(std::size_t bin, const std::vector<double>& edges, std::size_t binCount) {
        index = bin;
        if (bin < binCount) {
            low = edges[bin];
            high = edges[bin + 1];
        }
    }
};

// Knots of the source spectrum: the content of each source bin at its midpoint, led by a zero
// at half the first edge that pulls the curve towards zero below the first bin.
void SourceKnots(const CDecayMode::CBrem& source, std::vector<double>& x, std::vector<double>& y) {
    const std::size_t n = static_cast<std::size_t>(source.m_nBins);
    const std::vector<double>& edges = source.m_binEdges;
    x.assign(1, edges[0] / 2.0);
    y.assign(1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        x.push_back((edges[i] + edges[i + 1]) / 2.0);
        y.push_back(source.m_binValues[i]);
    }
}

// Spline values at the target midpoints, up to and including the first midpoint beyond the
// last source midpoint.
std::vector<double> TargetMidpointValues(const CSpline& spline, double lastKnot,
                                         const std::vector<double>& targetEdges) {
    std::vector<double> values;
    for (std::size_t j = 0; j + 1 < targetEdges.size(); ++j) {
        const double midpoint = (targetEdges[j] + targetEdges[j + 1]) / 2.0;
        values.push_back(spline(midpoint));
        if (midpoint > lastKnot) {
            break;
        }
    }
    return values;
}

// The first target bin (from 1) where the curve has fallen to zero or below ends the spectrum.
std::size_t FirstNonPositive(const std::vector<double>& values, std::size_t from,
                             std::size_t count) {
    for (std::size_t j = from; j < count; ++j) {
        if (values[j] <= 0.0) {
            return j;
        }
    }
    return count;
}

}  // namespace

SBremOverlap BremOverlapWalk(const std::vector<double>& sourceEdges,
                             const std::vector<double>& sourceContents,
                             const std::vector<double>& targetEdges,
                             const std::vector<double>& curve, std::size_t cut) {
    SBremOverlap walk;
    const std::size_t n = sourceContents.size();
    const std::size_t targetBins = targetEdges.empty() ? 0 : targetEdges.size() - 1;
    walk.shares.assign(targetBins, 0.0);
    if (n == 0 || sourceEdges.size() < n + 1 || cut > targetBins || curve.size() < cut) {
        return walk;
    }
    SBinCursor src;
    src.moveTo(0, sourceEdges, n);
    SBinCursor dst;
    dst.moveTo(0, targetEdges, cut);
    while (src.index < n && dst.index < cut) {
        if (src.high <= dst.low) {
            src.moveTo(src.index + 1, sourceEdges, n);
            continue;
        }
        if (src.low >= dst.high) {
            dst.moveTo(dst.index + 1, targetEdges, cut);
            continue;
        }
        const double width = sourceEdges[src.index + 1] - sourceEdges[src.index];
        double overlap = 0.0;
        bool nextSource = false;
        if (src.low >= dst.low && src.high <= dst.high) {
            overlap = (src.high - src.low) / width;
            nextSource = true;
        } else if (dst.low >= src.low && dst.high <= src.high) {
            overlap = (dst.high - dst.low) / width;
        } else if (dst.high > src.high) {
            overlap = (src.high - dst.low) / width;
            dst.low = src.high;
            nextSource = true;
        } else {
            overlap = (dst.high - src.low) / width;
            src.low = dst.high;
        }
        walk.shares[dst.index] += overlap * curve[dst.index];
        walk.shareSum += overlap * curve[dst.index];
        walk.coveredContent += overlap * sourceContents[src.index];
        if (nextSource) {
            src.moveTo(src.index + 1, sourceEdges, n);
        } else {
            dst.moveTo(dst.index + 1, targetEdges, cut);
        }
    }
    return walk;
}

// Each target bin takes the spline value at its midpoint times the number of source-bin widths
// it overlaps; the shares are then scaled by (covered source content) / (sum of the shares), so
// the rebinned spectrum keeps the source's content over the bins it covers. Every target bin
// below the cut receives its share, the last bin of the binning included.
void CPhotonComputer::addBrem(const CDecayMode::CBrem* spectrum, double weight) {
    if (spectrum == nullptr) {
        return;
    }
    const CDecayMode::CBrem& source = *spectrum;
    const std::vector<double>& targetEdges = m_bremSpectrum.m_edges;
    std::vector<double>& target = m_bremSpectrum.m_values;
    const int sourceBins = source.m_nBins;
    const std::size_t m = targetEdges.size();
    if (sourceBins < 2 || m < 2) {
        return;
    }
    const std::size_t n = static_cast<std::size_t>(sourceBins);
    // A spectrum whose lists are shorter than its bin count cannot be read safely.
    if (source.m_binEdges.size() < n + 1 || source.m_binValues.size() < n || target.size() < m) {
        return;
    }

    std::vector<double> knotX;
    std::vector<double> knotY;
    SourceKnots(source, knotX, knotY);
    CSpline spline;
    spline.AttachValues(knotX, knotY);
    std::vector<double> f = TargetMidpointValues(spline, knotX[n], targetEdges);
    if (f[0] < 0.0) {
        f[0] = 0.0;
    }
    const std::size_t firstCut = FirstNonPositive(f, 1, f.size());
    const std::vector<double> contents(source.m_binValues.begin(),
                                       source.m_binValues.begin() + sourceBins);
    const SBremOverlap walk =
        BremOverlapWalk(source.m_binEdges, contents, targetEdges, f, firstCut);

    // Without any positive share there is no shape to scale: the mode adds nothing.
    if (walk.shareSum != 0.0) {
        const std::size_t secondCut = FirstNonPositive(walk.shares, 1, m - 1);
        for (std::size_t i = 0; i < secondCut; ++i) {
            target[i + 1] += ((walk.shares[i] * walk.coveredContent) / walk.shareSum) * weight;
        }
    }
    target[0] = 0.0;
}

}  // namespace ostrel
