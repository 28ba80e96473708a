// CDecayComputer: input and aged mixtures, decay-chain enumeration and aging along the paths.
#include "decay/decay_computer.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "decay/path_amount.h"
#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

// The integer thrown when a path reaches a nuclide without decay data: no record in the
// database, or decay modes without a half-life.
constexpr int kMissingRecord = 0;

const CIsotopeData& RecordOf(const CIsotopeDatabase& database, const CIsotope& isotope) {
    const CIsotopeData* data = database.getIsotopeData(isotope);
    if (data == nullptr) {
        throw kMissingRecord;
    }
    return *data;
}

}  // namespace

// A single mode whose recorded fraction is below 1: the data leave the other decays out.
// Spontaneous fission, which has no single daughter, is the case in evaluated libraries
// (Cf-254 fissions in 99.7 % of its decays and passes 0.3 % on to Cm-250 by alpha decay), so
// the daughters get that fraction and no more. A fraction outside (0, 1), such as a data file
// that leaves the column of a single mode empty, passes every decay on.
double PathBranchFraction(const CIsotopeData& parent, const CDecayMode& mode) {
    const double fraction = mode.getBranchFraction();
    // Yields are per fission and add up to about 2: each product is a branch of its own, with
    // the fission's share of the decays times the product's yield.
    if (parent.isFissionProduct(mode)) {
        return parent.getFissionBranch() * fraction;
    }
    if (parent.getNDecayModes() > 1) {
        return fraction;
    }
    return fraction > 0.0 && fraction < 1.0 ? fraction : 1.0;
}

CDecayComputer::CDecayComputer() {
    initialize(CDatabaseManager::getIsotopeDatabase(0, ""));
}

void CDecayComputer::initialize(const CIsotopeDatabase* database) {
    m_database = database;
    m_inputMixture.setDatabase(database);
    m_agedMixture.clear();
    m_agedMixture.setDatabase(database);
    m_solutions.clear();
    m_inputUnits = 0;
    m_age = 0.0;
}

void CDecayComputer::addInputItem(const CIsotope& isotope, double amount) {
    m_inputMixture[isotope] = amount;
}

void CDecayComputer::clear() {
    m_inputMixture.clear();
}

// Without a database there is no record of anything: nullptr rather than a crash.
const CIsotopeData* CDecayComputer::getIsotopeData(const CIsotope& isotope) const {
    return m_database == nullptr ? nullptr : m_database->getIsotopeData(isotope);
}

const CBatemanSolution* CDecayComputer::getSolution(const CIsotope& isotope) const {
    const auto found = m_solutions.find(isotope);
    return found == m_solutions.end() ? nullptr : &found->second;
}

CDecayComputer::DecayChains CDecayComputer::computeDecayChains(const CIsotope& isotope) const {
    if (m_database == nullptr) {
        throw COstrelException();
    }
    DecayChains chains(1);
    // Extends the last chain of the set from nuclide x; depth first over the decay modes.
    auto extend = [&](auto& self, const CIsotope& x) -> void {
        const CIsotopeData& data = RecordOf(*m_database, x);
        if (!data.decays()) {
            chains.back().push_back({x, nullptr});
            return;
        }
        const DecayChain common = chains.back();
        bool first = true;
        auto follow = [&](const CDecayMode& mode) {
            if (!first) {
                chains.push_back(common);
            }
            first = false;
            chains.back().push_back({x, &mode});
            self(self, mode.getDaughter());
        };
        for (auto mode = data.decaysBegin(); mode != data.decaysEnd(); ++mode) {
            follow(*mode);
        }
        for (auto product = data.fissionProductsBegin(); product != data.fissionProductsEnd();
             ++product) {
            follow(*product);
        }
    };
    extend(extend, isotope);
    return chains;
}

void CDecayComputer::normalizeInputUnits() {
    if (m_inputUnits != 0) {
        throw COstrelException();
    }
}

const CIsotopeMixture& CDecayComputer::ageMixture(double years) {
    if (m_database == nullptr) {
        throw COstrelException();
    }
    m_agedMixture.clear();
    const double time = years * m_secs_per_year;
    m_solutions.clear();
    for (const auto& input : m_inputMixture) {
        std::vector<CPathInfo> path;
        buildAgingChain(time, path, input.first, input.second);
    }
    // The path amounts add up with their signs: back in time a parent's path takes away from
    // its daughters what the parent will have fed them, so the cut to 0 applies to each
    // nuclide's total. Forward in time every path amount is already non-negative. Far enough
    // back, path amounts of both signs exceed the range of double and their sum is no number;
    // such a total is shown as infinite rather than passed on as NaN.
    for (auto& aged : m_agedMixture) {
        if (std::isnan(aged.second)) {
            aged.second = std::numeric_limits<double>::infinity();
        } else if (aged.second < 0.0) {
            aged.second = 0.0;
        }
    }
    m_age = time;
    return m_agedMixture;
}

void CDecayComputer::buildAgingChain(double time, std::vector<CPathInfo>& path, CIsotope isotope,
                                     double amount) {
    for (;;) {
        const CIsotopeData& data = RecordOf(*m_database, isotope);
        const int modes = data.getNDecayModes();
        path.emplace_back();
        if (!data.decays()) {
            path.back().setInfo(isotope, 0.0, 0.0);
            computeAddAgedIsotope(time, isotope, amount, path);
            return;
        }
        // A nuclide that decays needs a half-life: without one (0, or not a positive finite
        // number) its decay data are missing as surely as a missing record's, and aging it
        // would only make up numbers.
        const double rate = data.getDecayRate();
        if (!(rate > 0.0 && std::isfinite(rate))) {
            throw kMissingRecord;
        }
        path.back().setInfo(isotope, rate, 1.0);
        computeAddAgedIsotope(time, isotope, amount, path);
        if (modes == 1 && data.getNFissionProducts() == 0) {
            path.back().m_branchFraction = PathBranchFraction(data, *data.decaysBegin());
            isotope = data.decaysBegin()->getDaughter();
            continue;
        }
        followBranches(time, path, data, amount);
        return;
    }
}

void CDecayComputer::followBranches(double time, std::vector<CPathInfo>& path,
                                    const CIsotopeData& data, double amount) {
    const std::size_t length = path.size();
    auto follow = [&](const CDecayMode& mode) {
        path[length - 1].m_branchFraction = PathBranchFraction(data, mode);
        buildAgingChain(time, path, mode.getDaughter(), amount);
        path.resize(length);
    };
    for (auto mode = data.decaysBegin(); mode != data.decaysEnd(); ++mode) {
        follow(*mode);
    }
    for (auto product = data.fissionProductsBegin(); product != data.fissionProductsEnd();
         ++product) {
        follow(*product);
    }
}

void CDecayComputer::computeAddAgedIsotope(double time, const CIsotope& isotope, double amount,
                                           std::vector<CPathInfo>& path) {
    const double v =
        m_plainSum ? PlainPathAmount(time, path) : AccuratePathAmount(time, path, m_chainAmount);
    CBatemanSolution& solution = m_solutions[isotope];
    solution.setIsotope(isotope);
    solution.addChainParent(path.front().m_isotope);
    const std::vector<double>& coefficients = path.back().m_coefficients;
    for (std::size_t i = 0; i < path.size(); ++i) {
        solution.addContribution(
            {path[i].m_isotope, path[i].m_decayRate, coefficients[i] * amount});
    }
    m_agedMixture[isotope] += amount * v;
}

}  // namespace ostrel
