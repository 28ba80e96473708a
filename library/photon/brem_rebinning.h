// The overlap walk of the bremsstrahlung rebinning: source bins split among target bins.
#pragma once

#include <cstddef>
#include <vector>

namespace ostrel {

// What the walk over a source and a target bin list gathers.
struct SBremOverlap {
    // Per target bin j (from edge j to edge j+1): the curve's value at its midpoint times the
    // number of source-bin widths it overlaps.
    std::vector<double> shares;
    double shareSum = 0.0;        // sum of the shares
    double coveredContent = 0.0;  // source content of the overlapped parts of source bins
};

// One merge-like pass over both ascending edge lists (n source bins with their contents, the
// target edges with the curve's value at each target midpoint): every source bin is split
// among the target bins it overlaps, in proportion to the overlapped share of its width. Only
// target bins below `cut` take part. `curve` needs at least `cut` values; `shares` gets one
// entry per target bin. Linear in the number of bins.
SBremOverlap BremOverlapWalk(const std::vector<double>& sourceEdges,
                             const std::vector<double>& sourceContents,
                             const std::vector<double>& targetEdges,
                             const std::vector<double>& curve, std::size_t cut);

}  // namespace ostrel
