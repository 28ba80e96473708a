// Bin structures of the Monte Carlo decks and their hand-over to the photon engine.
#include "bin_structures.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "bin_files.h"
#include "data_file.h"
#include "mc_input.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// ProportionalBins stops when its last edge lies this close to the requested maximum, keV.
constexpr double kProportionalTolerance = 0.01;
// Work (bins times passes) allowed to the rescaling passes before the scale is found by a
// bracketing root search instead: near a minimum of 0 keV without pedestal, or with a slope
// far above the pedestal, the rescaling converges ever more slowly, and with many bins it
// would seem to hang (each pass over a million edges takes several milliseconds).
constexpr double kRescalingWork = 2e6;
constexpr int kMinRescalingPasses = 3;
constexpr int kBisectionSteps = 300;

[[noreturn]] void fail() {
    throw ProgramExit{-1};
}

void requireBinCount(const char* what, int nBins) {
    if (nBins < 1 || nBins > kMaxGeneratedBins) {
        std::cerr << what << " need 1 to " << kMaxGeneratedBins << " bins; " << nBins
                  << " requested." << std::endl;
        fail();
    }
}

void requireRange(const char* what, double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) {
        std::cerr << what << " need a finite range with max > min; (" << min << ", " << max
                  << ") keV given." << std::endl;
        fail();
    }
}

// Bins too narrow for double precision at their energy would repeat an edge.
void requireAscending(const char* what, const std::vector<double>& edges) {
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (!(edges[i] > edges[i - 1])) {
            std::cerr << what << ": bin " << i << " at " << edges[i - 1]
                      << " keV is too narrow to be represented." << std::endl;
            fail();
        }
    }
}

// One pass of the resolution recurrence: edge i = edge i-1 + h (s sqrt(edge i-1) + p). The
// sqrt(E) term is the statistical width of a detector line, which grows with the square root
// of the number of charge carriers and so of the energy (G. F. Knoll, Radiation Detection and
// Measurement, 4th ed., ch. 4, "Energy Resolution"); p stands for a constant noise width.
// Each bin is thus a fixed number of resolution widths.
double buildProportionalEdges(std::vector<double>& edges, double scale, double slope,
                              double pedestal) {
    for (std::size_t i = 1; i < edges.size(); ++i) {
        edges[i] = edges[i - 1] + scale * (slope * std::sqrt(edges[i - 1]) + pedestal);
    }
    return edges.back();
}

// The last edge grows monotonically with the scale, so the scale that ends it within the
// tolerance of `max` is bracketed from 0 upwards and then found by the Illinois variant of
// regula falsi (M. Dowell, P. Jarratt, "A modified regula falsi method for computing the root
// of an equation", BIT 11 (1971) 168-174), which converges superlinearly where plain
// bisection needs some forty passes over the edges. Where the secant gives no step inside the
// bracket (an end that overflowed) the bracket is halved instead.
bool bisectProportionalScale(std::vector<double>& edges, double scale, double max, double slope,
                             double pedestal) {
    double low = 0.0;
    double high = scale;
    double missLow = buildProportionalEdges(edges, low, slope, pedestal) - max;
    double missHigh = buildProportionalEdges(edges, high, slope, pedestal) - max;
    for (int i = 0; i < kBisectionSteps && missHigh < 0.0; ++i) {
        low = high;
        missLow = missHigh;
        high *= 2.0;
        missHigh = buildProportionalEdges(edges, high, slope, pedestal) - max;
    }
    int keptEnd = 0;  // -1 the low end was kept by the last step, +1 the high end
    for (int i = 0; i < kBisectionSteps; ++i) {
        double middle = low - missLow * (high - low) / (missHigh - missLow);
        if (!(middle > low && middle < high)) {
            middle = 0.5 * (low + high);
        }
        if (!(middle > low && middle < high)) {
            return false;  // no scale between two neighbouring doubles meets the tolerance
        }
        const double miss = buildProportionalEdges(edges, middle, slope, pedestal) - max;
        if (std::fabs(miss) <= kProportionalTolerance) {
            return true;
        }
        // Illinois: an end kept twice in a row has its miss halved, so the bracket also
        // shrinks from that side.
        if (miss < 0.0) {
            low = middle;
            missLow = miss;
            if (keptEnd > 0) {
                missHigh *= 0.5;
            }
            keptEnd = 1;
        } else {
            high = middle;
            missHigh = miss;
            if (keptEnd < 0) {
                missLow *= 0.5;
            }
            keptEnd = -1;
        }
    }
    return false;
}

std::vector<double> makeGadrasEdges() {
    // The 1000-bin HPGe structure named after the GADRAS detector-response code: edge
    // i = 0.1 i^1.5 keV, i = 1 ... 1001, so bin widths grow like E^(1/3).
    constexpr int kGadrasEdges = 1001;
    std::vector<double> edges;
    edges.reserve(kGadrasEdges);
    for (int i = 1; i <= kGadrasEdges; ++i) {
        edges.push_back(0.1 * std::pow(static_cast<double>(i), 1.5));
    }
    return edges;
}

}  // namespace

void EqualBins(std::vector<double>& edges, int nBins, double min, double max) {
    requireBinCount("Equal bins", nBins);
    requireRange("Equal bins", min, max);
    edges.assign(static_cast<std::size_t>(nBins) + 1, 0.0);
    for (int i = 0; i <= nBins; ++i) {
        edges[static_cast<std::size_t>(i)] = min + (i * (max - min)) / nBins;
    }
    edges.back() = max;
    requireAscending("Equal bins", edges);
}

void ProportionalBins(std::vector<double>& edges, const Options::SubOptions& subOptions) {
    const int nBins = subOptions.m_nBins;
    const double min = subOptions.m_min;
    const double max = subOptions.m_max;
    const double slope = subOptions.m_slope;
    const double pedestal = subOptions.m_pedestal;
    requireBinCount("Proportional bins", nBins);
    requireRange("Proportional bins", min, max);
    const double widthAtMin = slope * std::sqrt(min) + pedestal;
    if (min < 0.0 || !std::isfinite(slope) || !std::isfinite(pedestal) || slope < 0.0 ||
        pedestal < 0.0 || !(widthAtMin > 0.0)) {
        std::cerr << "Proportional bins need a positive resolution s*sqrt(E)+p at the minimum "
                     "energy: slope "
                  << slope << ", pedestal " << pedestal << " and minimum " << min
                  << " keV give none." << std::endl;
        fail();
    }

    // Rescale the widths until the last edge meets the maximum: each pass stretches the
    // scale by the ratio of the wanted span to the span reached.
    const double span = max - min;
    edges.assign(static_cast<std::size_t>(nBins) + 1, min);
    double scale = span / nBins / widthAtMin;
    const int passes = std::max(kMinRescalingPasses, static_cast<int>(kRescalingWork / nBins));
    double miss = 0.0;
    for (int pass = 0; pass < passes; ++pass) {
        const double last = buildProportionalEdges(edges, scale, slope, pedestal);
        miss = std::fabs(max - last);
        if (miss <= kProportionalTolerance) {
            break;
        }
        scale = scale * span / (last - edges.front());
    }
    if (!(miss <= kProportionalTolerance) &&
        !bisectProportionalScale(edges, scale, max, slope, pedestal)) {
        std::cerr << "Proportional bins: no bin widths found that end within "
                  << kProportionalTolerance << " keV of " << max << " keV." << std::endl;
        fail();
    }
    requireAscending("Proportional bins", edges);
}

// The KOVA (NaI, 65 bins) and MORSE (35 bins) structures as the decks have always offered them.
const std::vector<double>& KovaBinEdges() {
    static const std::vector<double> edges = {
        73.5,  80.67, 90.54, 100,   107.6, 117.9, 128.9, 140.5, 152.9, 166,   179.9,
        194.3, 209.6, 225.6, 242.5, 260.1, 278.5, 297.8, 318.6, 338.8, 360.6, 383.2,
        406.8, 431.2, 456.5, 482.8, 510,   538.2, 567.3, 597.4, 628.5, 660.6, 693.8,
        727,   763.2, 799.5, 837,   875.5, 915,   955.9, 1000,  1041,  1085,  1131,
        1177,  1225,  1274,  1325,  1377,  1430,  1484,  1540,  1602,  1655,  1715,
        1776,  1802,  2027,  2281,  2566,  2600,  2887,  3247,  3653,  4110,  4624};
    return edges;
}

const std::vector<double>& MorseBinEdges() {
    static const std::vector<double> edges = {
        125,    141.7,  160.6,  182,    206.3,  233.8,  264.9,  300.3,  340.3,
        385.7,  437.2,  495.5,  561.6,  636.5,  721.3,  817.6,  926.6,  1050.2,
        1190.3, 1349,   1528.9, 1732.9, 1964,   2225.9, 2522.8, 2859.3, 3240.7,
        3762.9, 4162.8, 4718,   5347.2, 6060.4, 6868.8, 7784.9, 8823.2, 10000};
    return edges;
}

const std::vector<double>& GadrasBinEdges() {
    static const std::vector<double> edges = makeGadrasEdges();
    return edges;
}

std::vector<double> MakeBinEdges(const Options::SubOptions& subOptions) {
    std::vector<double> edges;
    switch (subOptions.m_kind) {
        case kDefaultBinFile:
            ReadBinFile(subOptions.m_fileName, edges, kDistributionFile);
            break;
        case kUserBinFile:
            ReadBinFile(subOptions.m_fileName, edges, kUserFile);
            break;
        case kEqualBinning:
            EqualBins(edges, subOptions.m_nBins, subOptions.m_min, subOptions.m_max);
            break;
        case kProportionalBinning:
            ProportionalBins(edges, subOptions);
            break;
        case kKova:
            edges = KovaBinEdges();
            break;
        case kMorse:
            edges = MorseBinEdges();
            break;
        case kGadras:
            edges = GadrasBinEdges();
            break;
        default:
            break;
    }
    return edges;
}

void ApplyBinning(COstrel& source, const Options::SubOptions& subOptions,
                  CPhotonComputer::EBinSubject subject) {
    if (subOptions.m_kind < kDefaultBinFile || subOptions.m_kind > kGadras) {
        return;
    }
    source.getPhotonComputer().setBinning(subject, MakeBinEdges(subOptions));
}

std::vector<double> DiscreteLineEnergies(const Options& options) {
    std::vector<double> energies;
    if (options.m_lineMode == kDefaultListDiscrete) {
        ReadLineList(energies, options.m_lineFile, kDistributionFile);
    } else if (options.m_lineMode == kUserListDiscrete) {
        ReadLineList(energies, options.m_lineFile, kUserFile);
    }
    return energies;
}

void ApplyLineSelection(COstrel& source, const Options& options) {
    if (options.m_lineMode == kAllBinned || options.m_lineMode == kDefaultListDiscrete ||
        options.m_lineMode == kUserListDiscrete) {
        source.getPhotonComputer().selectGammas(DiscreteLineEnergies(options), kDeckSelectionWidth);
    }
}

}  // namespace ostrel
