// NonFiniteResult and CResultRangeError: whether every number a computed run's outputs write is
// finite, checked once over the whole result before anything is written.
//
//     source.getPhotonComputer().computeGammas(0);
//     if (const std::optional<std::string> what = ostrel::NonFiniteResult(source)) {
//         throw ostrel::CResultRangeError(*what);  // "The result leaves the range of double: ..."
//     }
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "facade/ostrel.h"
#include "facade/result.h"

namespace ostrel {

// A result with a number beyond the range of double; what() is "The result leaves the range of
// double: <what>." with the quantity named.
class CResultRangeError : public std::runtime_error {
  public:
    explicit CResultRangeError(const std::string& what);
};

// ResultRangeError: this type's name before it took its prefix, kept for callers' code.
using ResultRangeError = CResultRangeError;

// The first quantity of the computed run (the source after computeGammas) that is not a finite
// number, named ("the total activity of the aged mixture is not a finite number"); empty when
// every one is. It covers what the report, the listing, the decks and the exports print: the
// amounts of both mixtures and their totals in percent, the age in seconds and years, the
// activities per gram of both mixtures and their totals, the decay power of each aged nuclide
// by component and its sums, every line's energy and intensity,
// the bremsstrahlung and prompt fission bins, edges and sums, the totals of the photon engine,
// the spontaneous-fission neutron source terms and spectrum bins (neutron/neutron_emission.h),
// and each of these per-gram values times the grams when a mass is given (the activities of the
// mass by their totals, the check the aging refuses a problem with: FindMassActivityFault).
// Activities overflow where the amounts do not (a short-lived member far back in time),
// absolute values where the per-gram ones do not (a huge mass), so each is looked at.
std::optional<std::string> NonFiniteResult(const CResult& result, std::optional<double> grams);
std::optional<std::string> NonFiniteResult(const COstrel& source, std::optional<double> grams);

// The part of NonFiniteResult an aging alone has, the first in the same order: the mass, the
// amounts of both mixtures and the age, the activities and the decay power (not the lines,
// continua, totals and neutrons); for an answer of activities without the photon engine.
// The second form with the mass the decay engine knows.
std::optional<std::string> NonFiniteAging(const CAging& aging, std::optional<double> grams);
std::optional<std::string> NonFiniteAging(const CAging& aging);

// The same for the mass the decay engine knows (the mass item, or the one activities fix).
std::optional<std::string> NonFiniteResult(const CResult& result);
std::optional<std::string> NonFiniteResult(const COstrel& source);

// The first activity of the map (per gram of the input, one mixture's), or their sum, that is
// not finite per gram or times the grams; named with the mixture ("aged mixture").
std::optional<std::string> NonFiniteActivity(const std::map<CIsotope, double>& activities,
                                             const std::string& mixture,
                                             std::optional<double> grams);

// Throws CResultRangeError naming the first quantity that is not finite (NonFiniteResult).
void CheckResultRange(const CResult& result);
void CheckResultRange(const COstrel& source);

}  // namespace ostrel
