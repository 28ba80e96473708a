// Thick-target bremsstrahlung: beta spectra, radiative yield, Kramers spectrum, binning.
#include "bremsstrahlung_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal_bremsstrahlung.h"
#include "photon/thick_target.h"

namespace ostrel::convert {

namespace {

// Sets both the precision of the text in significant and the step roundedUpEdge adds, so the two
// stay consistent if it changes.
constexpr int kEdgeDigits = 5;  // significant digits of the source bin edges

// Eight-point Gauss-Legendre rule on [-1, 1], nodes +-x with weight w (M. Abramowitz and
// I.A. Stegun, Handbook of Mathematical Functions, NBS 1964, Table 25.4).
constexpr std::array<double, 4> kGaussNodes = {0.183434642495649805, 0.525532409916328986,
                                               0.796666477413626740, 0.960289856497536232};
// Paired by index with kGaussNodes. The four weights sum to 1, so the eight signed nodes sum to 2,
// the length of [-1, 1].
constexpr std::array<double, 4> kGaussWeights = {0.362683783378361983, 0.313706645877887287,
                                                 0.222381034453374471, 0.101228536290376259};

// A quadrature node of a beta spectrum: kinetic energy and the betas per decay it stands for.
struct SNode {
    // In keV, the unit BetaShapeDensity takes.
    double energy;
    // For a branch this is the integral of an unnormalised shape until addBranchNodes scales it to
    // betas per decay.
    double weight;
};

// Appends eight nodes whose weights sum to the integral of density over [low, high]. The nodes lie
// strictly inside the interval, so density is not evaluated at its ends.
template <class Density>
void addGaussNodes(std::vector<SNode>& nodes, double low, double high, const Density& density) {
    const double middle = 0.5 * (low + high);
    const double half = 0.5 * (high - low);
    for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
        for (const double sign : {-1.0, 1.0}) {
            const double energy = middle + sign * half * kGaussNodes[k];
            nodes.push_back({energy, half * kGaussWeights[k] * density(energy)});
        }
    }
}

// Nodes over [low, high], one Gauss rule per piece between consecutive bin edges, so that
// the photon yield of each bin, which has a kink at the bin's edges, is smooth on every piece.
template <class Density>
void addNodes(std::vector<SNode>& nodes, double low, double high, const std::vector<double>& edges,
              const Density& density) {
    // The first edge strictly above low, so a low that sits on an edge does not start with a piece
    // of zero width. The edges must ascend. With edges 10, 20, 40 and the range 0 to 30, the
    // pieces are 0-10, 10-20 and 20-30.
    auto edge = std::upper_bound(edges.begin(), edges.end(), low);
    double begin = low;
    while (begin < high) {
        // Past the last edge the rest of the range becomes one piece, so the integral covers [low,
        // high] even where the edges do not.
        const double end = (edge != edges.end() && *edge < high) ? *edge++ : high;
        addGaussNodes(nodes, begin, end, density);
        begin = end;
    }
}

std::string significant(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", kEdgeDigits, value);
    return buffer;
}

// value rounded to five significant digits, as a double that reads back from its text.
double roundedEdge(double value) {
    return std::strtod(significant(value).c_str(), nullptr);
}

// The smallest five-digit value at or above value.
double roundedUpEdge(double value) {
    double rounded = roundedEdge(value);
    if (rounded < value) {
        // One unit in the fifth significant digit; value must be positive for the logarithm. For
        // 1234.52 the nearest edge is 1234.5, the unit is 10^(3-4) = 0.1 and the result is 1234.6.
        const double unit = std::pow(10.0, std::floor(std::log10(value)) - (kEdgeDigits - 1));
        // Rounded again so that the sum is once more a double that reads back from its five-digit
        // text.
        rounded = roundedEdge(rounded + unit);
    }
    return rounded;
}

// ENDF-6 interpolation between (x0, y0) and (x1, y1), law 1 to 5 (ENDF-6 Formats Manual,
// section 0.5.2); a logarithmic law falls back to linear where a value is not positive.
double interpolate(int law, double x, double x0, double x1, double y0, double y1) {
    // Law 1 holds y0 across the interval; two points at the same energy would otherwise divide by
    // zero below.
    if (law == 1 || x1 == x0) {
        return y0;
    }
    const bool logX = (law == 3 || law == 5) && x0 > 0.0 && x > 0.0;
    const bool logY = (law == 4 || law == 5) && y0 > 0.0 && y1 > 0.0;
    // t is the fraction of the way from x0 to x1, on a log or linear scale. Halfway between y0 =
    // 100 and y1 = 1 with x linear, law 4 gives 100 * 0.01^0.5 = 10 and law 2 gives 50.5.
    const double t = logX ? std::log(x / x0) / std::log(x1 / x0) : (x - x0) / (x1 - x0);
    return logY ? y0 * std::pow(y1 / y0, t) : y0 + t * (y1 - y0);
}

// Law of the interval that starts at point i (from 0).
int lawOfInterval(const STabulatedBeta& table, std::size_t i) {
    for (std::size_t r = 0; r < table.rangeEnds.size(); ++r) {
        // rangeEnds holds point numbers counted from 1, and interval i ends at point i + 2 in that
        // count. With range ends 3 and 6, intervals 0 and 1 take the first law and interval 2,
        // from point 3 to point 4, takes the second.
        if (static_cast<long>(i) + 2 <= table.rangeEnds[r]) {
            return table.interpolation[r];
        }
    }
    // Intervals beyond the last range keep its law; a table with no laws at all is read as linear.
    return table.interpolation.empty() ? 2 : table.interpolation.back();
}

// Upper end of the energies a table gives betas at.
double tableTop(const STabulatedBeta& table) {
    double top = 0.0;
    for (std::size_t i = 0; i + 1 < table.energy.size(); ++i) {
        const bool histogram = lawOfInterval(table, i) == 1;
        // A histogram interval is set by its left point alone; under the other laws a positive
        // value at either end puts betas in the interval. Trailing zeros therefore do not raise
        // the top: linear densities 1, 0, 0 at 0, 100, 200 keV give 100.
        const bool carries = histogram ? table.density[i] > 0.0
                                       : (table.density[i] > 0.0 || table.density[i + 1] > 0.0);
        if (carries) {
            top = std::max(top, table.energy[i + 1]);
        }
    }
    return top;
}

// Highest energy among the sources that contribute. Entries without intensity are passed over so
// that they do not stretch the bins, and 0 means there is nothing to compute, which callers test
// before asking for edges.
double spectrumTop(const SElectronSources& sources) {
    double top = 0.0;
    for (const SBetaBranch& branch : sources.branches) {
        if (branch.intensity > 0.0 && branch.endpoint > 0.0) {
            top = std::max(top, branch.endpoint);
        }
    }
    for (const STabulatedBeta& table : sources.tables) {
        top = std::max(top, tableTop(table));
    }
    for (const SDiscreteElectrons& electrons : sources.electrons) {
        if (electrons.intensity > 0.0) {
            top = std::max(top, electrons.energy);
        }
    }
    for (const SCaptureBranch& capture : sources.captures) {
        if (capture.intensity > 0.0) {
            top = std::max(top, capture.endpoint);
        }
    }
    return top;
}

// Sets the beta sources alone, so the overloads that take branches and tables share the code for
// full sources.
SElectronSources betaSources(const std::vector<SBetaBranch>& branches,
                             const std::vector<STabulatedBeta>& tables) {
    SElectronSources sources;
    sources.branches = branches;
    sources.tables = tables;
    return sources;
}

// Betas per decay of a branch per unit of its (unnormalised) shape.
double branchScale(const SBetaBranch& branch, const std::vector<double>& edges);

// Integrates the branch's shape into a separate list first, because the scale is known only once
// the whole integral is. Shape weights that sum to 3 with an intensity of 0.9 are multiplied by
// 0.3, after which the branch's nodes sum to its intensity.
void addBranchNodes(std::vector<SNode>& nodes, const SBetaBranch& branch,
                    const std::vector<double>& edges) {
    if (branch.intensity <= 0.0 || branch.endpoint <= 0.0) {
        return;
    }
    std::vector<SNode> raw;
    addNodes(raw, 0.0, branch.endpoint, edges, [&branch](double energy) {
        return CBremsstrahlungModel::BranchShape(energy, branch);
    });
    double total = 0.0;
    for (const SNode& node : raw) {
        total += node.weight;
    }
    // A shape that integrates to zero, or to NaN, cannot be normalised, so the branch adds no
    // nodes.
    if (!(total > 0.0)) {
        return;
    }
    const double scale = branch.intensity / total;
    for (SNode node : raw) {
        node.weight *= scale;
        nodes.push_back(node);
    }
}

// Repeats the quadrature of addBranchNodes on the same edges, so that the density BetaDensity
// reports has the same normalisation as the nodes.
double branchScale(const SBetaBranch& branch, const std::vector<double>& edges) {
    std::vector<SNode> raw;
    addNodes(raw, 0.0, branch.endpoint, edges, [&branch](double energy) {
        return CBremsstrahlungModel::BranchShape(energy, branch);
    });
    double total = 0.0;
    for (const SNode& node : raw) {
        total += node.weight;
    }
    return total > 0.0 ? branch.intensity / total : 0.0;
}

// The beta nodes gathered per bin of edges into one group at their mean energy, for the
// internal bremsstrahlung, a small share that this resolves well enough.
std::vector<SBetaGroup> betaGroups(const std::vector<SNode>& nodes,
                                   const std::vector<double>& edges) {
    // One group more than there are bins: group 0 takes the nodes below the first edge. With edges
    // 10, 20, 40, a node at 5 goes to group 0, at 15 to group 1 and at 30 to group 2.
    std::vector<SBetaGroup> groups(edges.size(), SBetaGroup());
    for (const SNode& node : nodes) {
        if (node.weight <= 0.0) {
            continue;
        }
        const std::size_t bin = static_cast<std::size_t>(
            std::upper_bound(edges.begin(), edges.end(), node.energy) - edges.begin());
        // Nodes at or above the last edge join the last group instead of running past the end. The
        // edges must not be empty.
        SBetaGroup& group = groups[std::min(bin, groups.size() - 1)];
        group.betas += node.weight;
        // Holds the sum of weight times energy until the loop below divides it by the betas to
        // give the mean.
        group.energy += node.weight * node.energy;
    }
    for (SBetaGroup& group : groups) {
        if (group.betas > 0.0) {
            group.energy /= group.betas;
        }
    }
    return groups;
}

// Unlike a branch, a table is not rescaled: its density is taken as betas per decay per keV, so
// the integral itself sets the intensity.
void addTableNodes(std::vector<SNode>& nodes, const STabulatedBeta& table,
                   const std::vector<double>& edges) {
    for (std::size_t i = 0; i + 1 < table.energy.size(); ++i) {
        const double x0 = std::max(table.energy[i], 0.0);
        const double x1 = table.energy[i + 1];
        // Skips repeated energies, which mark a step in the table, and intervals that lie wholly
        // at or below zero.
        if (!(x1 > x0)) {
            continue;
        }
        const int law = lawOfInterval(table, i);
        const double y0 = table.density[i];
        const double y1 = table.density[i + 1];
        addNodes(nodes, x0, x1, edges, [=](double energy) {
            return std::max(0.0, interpolate(law, energy, x0, x1, y0, y1));
        });
    }
}

}  // namespace

double CBremsstrahlungModel::radiativeYield(double kineticEnergy) const {
    return RadiativeYield(m_matrixZ, kineticEnergy);
}

// The shape carries neither the branch's intensity nor a normalisation; addBranchNodes and
// branchScale supply both. It is zero at and outside the ends of 0 to the endpoint.
double CBremsstrahlungModel::BranchShape(double kineticEnergy, const SBetaBranch& branch) {
    return BetaShapeDensity(kineticEnergy, branch.endpoint, branch.daughterZ, branch.massNumber,
                            branch.positron, branch.shape);
}

// Mean over all branches weighted by intensity, or 0 if none contributes. Branches of intensity
// 0.25 and 0.75 with means of 100 and 300 keV give 250. The bin edges here merely divide the
// quadrature into pieces.
double CBremsstrahlungModel::MeanBetaEnergy(const std::vector<SBetaBranch>& branches) {
    const double top = spectrumTop(betaSources(branches, {}));
    if (!(top > 0.0)) {
        return 0.0;
    }
    const std::vector<double> edges = SourceBinEdges(top);
    std::vector<SNode> nodes;
    for (const SBetaBranch& branch : branches) {
        addBranchNodes(nodes, branch, edges);
    }
    double betas = 0.0;
    double energy = 0.0;
    for (const SNode& node : nodes) {
        betas += node.weight;
        energy += node.weight * node.energy;
    }
    return betas > 0.0 ? energy / betas : 0.0;
}

// Betas per decay per keV at each requested energy, which may come in any order. Discrete
// electrons and captures add no density, though they can raise the top energy and so move the
// quadrature edges.
std::vector<double> CBremsstrahlungModel::BetaDensity(const SElectronSources& sources,
                                                      const std::vector<double>& energies) {
    std::vector<double> density(energies.size(), 0.0);
    const double top = spectrumTop(sources);
    if (!(top > 0.0)) {
        return density;
    }
    const std::vector<double> edges = SourceBinEdges(top);
    for (const SBetaBranch& branch : sources.branches) {
        if (branch.intensity <= 0.0 || branch.endpoint <= 0.0) {
            continue;
        }
        // Found once per branch, outside the loop over energies, since it costs a full quadrature.
        const double scale = branchScale(branch, edges);
        for (std::size_t i = 0; i < energies.size(); ++i) {
            density[i] += scale * BranchShape(energies[i], branch);
        }
    }
    for (const STabulatedBeta& table : sources.tables) {
        for (std::size_t i = 0; i < energies.size(); ++i) {
            const double e = energies[i];
            const auto upper = std::upper_bound(table.energy.begin(), table.energy.end(), e);
            // No betas outside the table's range, and its last energy counts as outside, which
            // keeps k + 1 a valid index below. At a repeated energy the upper bound selects the
            // interval above the step.
            if (upper == table.energy.begin() || upper == table.energy.end()) {
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(upper - table.energy.begin()) - 1;
            density[i] += std::max(
                0.0, interpolate(lawOfInterval(table, k), e, table.energy[k], table.energy[k + 1],
                                 table.density[k], table.density[k + 1]));
        }
    }
    return density;
}

double CBremsstrahlungModel::TopEnergy(const SElectronSources& sources) {
    return spectrumTop(sources);
}

std::vector<double> CBremsstrahlungModel::SourceBinEdges(double topEnergy) {
    // Keeps the lowest edge at least a factor 8 below the top, even for a very soft source.
    // topEnergy must be positive.
    const double low = std::min(kLowestEdge, topEnergy / 8.0);
    // Enough equal logarithmic bins that none is wider than kBinRatio; the 1e-9 stops rounding
    // error from adding a bin when the span is an exact power of it.
    const int bins = std::max(
        3, static_cast<int>(std::ceil(std::log(topEnergy / low) / std::log(kBinRatio) - 1e-9)));
    // Refitted so that a whole number of bins spans the range: a span of 8 in three bins gives a
    // ratio of 2.
    const double ratio = std::pow(topEnergy / low, 1.0 / bins);
    std::vector<double> edges;
    edges.reserve(static_cast<std::size_t>(bins) + 1);
    for (int i = 0; i < bins; ++i) {
        const double edge = roundedEdge(low * std::pow(ratio, i));
        // Two edges that round to the same five digits would make an empty bin, so the edges stay
        // strictly ascending.
        if (edges.empty() || edge > edges.back()) {
            edges.push_back(edge);
        }
    }
    // Rounded up, not to nearest, so that no source energy lies above the last edge.
    const double top = roundedUpEdge(topEnergy);
    if (top > edges.back()) {
        edges.push_back(top);
    } else {
        edges.back() = top;
    }
    return edges;
}

SBremSpectrum CBremsstrahlungModel::compute(const std::vector<SBetaBranch>& branches,
                                            const std::vector<STabulatedBeta>& tables) const {
    return compute(betaSources(branches, tables));
}

// Uses the caller's edges in place of ones derived from the sources; they must ascend.
SBremSpectrum CBremsstrahlungModel::compute(const std::vector<SBetaBranch>& branches,
                                            const std::vector<STabulatedBeta>& tables,
                                            const std::vector<double>& binEdges) const {
    return computeOnEdges(betaSources(branches, tables), binEdges);
}

SBremSpectrum CBremsstrahlungModel::compute(const SElectronSources& sources) const {
    const double top = spectrumTop(sources);
    // SourceBinEdges takes the logarithm of the top energy, so an empty source returns here with
    // an empty spectrum.
    if (!(top > 0.0)) {
        return SBremSpectrum();
    }
    return computeOnEdges(sources, SourceBinEdges(top));
}

SBremSpectrum CBremsstrahlungModel::computeOnEdges(const SElectronSources& sources,
                                                   const std::vector<double>& binEdges) const {
    SBremSpectrum spectrum;
    // Fewer than two edges make no bin; the result then has no edges either.
    if (binEdges.size() < 2 || !(spectrumTop(sources) > 0.0)) {
        return spectrum;
    }
    spectrum.edges = binEdges;
    const std::vector<double>& edges = spectrum.edges;
    std::vector<SNode> nodes;
    for (const SBetaBranch& branch : sources.branches) {
        addBranchNodes(nodes, branch, edges);
    }
    for (const STabulatedBeta& table : sources.tables) {
        addTableNodes(nodes, table, edges);
    }
    // Must run before the discrete electrons are appended to nodes, so that the groups hold betas
    // alone.
    const SInternalPhotons betaInternal =
        BetaInternalBremsstrahlung(betaGroups(nodes, edges), edges);
    const SInternalPhotons captureInternal = CaptureInternalBremsstrahlung(sources.captures, edges);
    // Nodes before this index are betas and those from it on are discrete electrons; the loop
    // below uses it to keep their totals apart.
    const std::size_t betaNodes = nodes.size();
    for (const SDiscreteElectrons& electrons : sources.electrons) {
        if (electrons.intensity > 0.0 && electrons.energy > 0.0) {
            nodes.push_back({electrons.energy, electrons.intensity});
        }
    }

    std::vector<SElectronGroup> groups;
    groups.reserve(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const SNode& node = nodes[n];
        if (node.weight <= 0.0) {
            continue;
        }
        if (n < betaNodes) {
            spectrum.betas += node.weight;
            // Energy per decay, not a mean; divide by betas for that.
            spectrum.betaEnergy += node.weight * node.energy;
        } else {
            spectrum.electrons += node.weight;
            spectrum.electronEnergy += node.weight * node.energy;
        }
        groups.push_back({node.energy, node.weight});
    }
    // Betas and discrete electrons slow down in the same matrix, so they go in as one list.
    SThickTargetPhotons thickTarget = ThickTargetPhotons(groups, m_matrixZ, edges);
    spectrum.photons = std::move(thickTarget.photons);
    spectrum.radiatedEnergy = thickTarget.radiatedEnergy;
    const std::size_t bins = edges.size() - 1;
    spectrum.internalPhotons.assign(bins, 0.0);
    for (std::size_t j = 0; j < bins; ++j) {
        spectrum.internalPhotons[j] = betaInternal.photons[j] + captureInternal.photons[j];
        // photons becomes the total of both processes and internalPhotons a part of it, so adding
        // the two would count the internal share twice. The energies stay separate: radiatedEnergy
        // does not include internalEnergy.
        spectrum.photons[j] += spectrum.internalPhotons[j];
    }
    spectrum.internalEnergy = betaInternal.energy + captureInternal.energy;
    // Callers must check internalPhotons for being empty before indexing it by bin.
    if (!(spectrum.internalEnergy > 0.0)) {
        spectrum.internalPhotons.clear();  // no beta, no capture: conversion electrons only
    }
    return spectrum;
}

}  // namespace ostrel::convert
