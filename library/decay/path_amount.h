// Bateman step of a decay path: the exact coefficients of the path's last member.
#pragma once

#include <cstddef>
#include <vector>

#include "decay/decay_computer.h"

namespace ostrel {

// The diagnostic of an aging whose decay paths hold two exactly equal rates (the Bateman sum
// has no term for them); it counts every path and every earlier member whose rate equals the
// last one's.
constexpr const char* kEqualHalflivesMessage = "Error, halflives equal";

// Fills the last member's exact Bateman coefficients (each to a few units of rounding, one per
// member, per unit input amount) and its m_repeatedRates, from the earlier members' (the path's
// members before the last went through it already); returns how many earlier members have the last
// one's rate.
std::size_t ExactCoefficients(std::vector<CDecayComputer::CPathInfo>& path);

}  // namespace ostrel
