// Bateman step of a decay path: coefficients and amount of the path's last member.
#pragma once

#include <vector>

#include "decay/chain_amount.h"
#include "decay/decay_computer.h"

namespace ostrel {

// Both functions take a path whose members before the last already went through the same
// function (they reuse those members' coefficients), fill the last member's Bateman
// coefficients (one per member, per unit input amount) and return its amount per unit input
// amount after `time` seconds.

// The amount to full relative accuracy at any age, negative ages included (not cut to 0).
// Prints "Error, halflives equal" for every earlier member whose rate equals the last one's.
// The evaluator's scratch space is reused from call to call.
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path,
                          CChainAmount& evaluator);
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

// The textbook Bateman sum, cut to 0 when negative; exact only where its terms do not cancel.
// Kept as the reference that benchmarks and accuracy tests compare with.
double PlainPathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

}  // namespace ostrel
