// CBatemanSolution: accumulating terms and evaluating the sum of exponentials; Exp.
#include "decay/bateman_solution.h"

#include <cmath>

#include "nuclide/emission_constants.h"

namespace ostrel {

// Merges contributions by nuclide in a map, so that evaluation costs one exponential per nuclide
// however many were added.
double Exp(double x) {
    return std::exp(x);
}

void CBatemanSolution::addContribution(const SContribution& contribution) {
    SContribution& term = m_contributions[contribution.m_isotope];
    term.m_isotope = contribution.m_isotope;
    // Overwritten, not summed: every contribution of one nuclide must bring the same rate.
    term.m_decayRate = contribution.m_decayRate;
    term.m_coefficient += contribution.m_coefficient;
}

double CBatemanSolution::eval(double years) const {
    double sum = 0.0;
    for (const auto& entry : m_contributions) {
        const SContribution& term = entry.second;
        // The rate is per second, hence the conversion; a rate of 0 gives e^0 = 1, a constant
        // term.
        sum += term.m_coefficient * Exp(-term.m_decayRate * years * kSecondsPerYear);
    }
    return sum;
}

}  // namespace ostrel
