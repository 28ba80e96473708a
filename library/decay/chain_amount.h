// ChainAmount: the amount of the last member of a linear decay chain, to full relative accuracy.
#pragma once

#include <vector>

namespace ostrel {

// Amount of the last of n chain members after `time` seconds, per unit amount of the first
// member at time 0 (the others start empty): the Bateman solution
//   N_n(t) = prod_{j<n} (lambda_j b_j) * sum_i exp(-lambda_i t) / prod_{j!=i} (lambda_j -
//   lambda_i),
// evaluated without the cancellation of that sum, so that the result keeps its relative
// accuracy however small it is, for any spread of the rates (stiff chains included), for equal
// and nearly equal rates, and for negative times (decay correction back in time).
//   rates:    lambda_1 ... lambda_n, total decay rates per second (0 for a stable last member);
//   branches: b_1 ... b_{n-1}, the fraction of member j's decays that lead to member j+1
//             (further entries are ignored).
double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time);

}  // namespace ostrel
