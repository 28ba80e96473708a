// CAgingPlan: the walk of the decay paths, their coefficients and solutions; the aging at one age.
#include "decay/aging_plan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "decay/decay_computer.h"
#include "decay/path_amount.h"

namespace ostrel {

namespace {

// The parent of a path's first member.
constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

}  // namespace

std::uint32_t CAgingPlan::indexOf(const CIsotope& isotope) {
    const auto found = m_index.try_emplace(isotope, static_cast<std::uint32_t>(m_nuclides.size()));
    if (found.second) {
        m_nuclides.emplace_back();
        m_nuclides.back().m_isotope = isotope;
        m_decayRates.push_back(0.0);
    }
    return found.first->second;
}

// Reads a nuclide's record once: its rate, its decay modes and its fission products, whose
// daughters get their places.
void CAgingPlan::resolve(const CIsotopeDatabase& database, std::uint32_t nuclide) {
    if (m_nuclides[nuclide].m_resolved) {
        return;
    }
    const CIsotopeData* data = database.getIsotopeData(m_nuclides[nuclide].m_isotope);
    if (data == nullptr) {
        throw kMissingRecord;
    }
    double rate = 0.0;
    if (data->decays()) {
        // A nuclide that decays needs a half-life: without one (0, or not a positive finite
        // number) its decay data are missing as surely as a missing record's, and aging it
        // would only make up numbers.
        rate = data->getDecayRate();
        if (!(rate > 0.0 && std::isfinite(rate))) {
            throw kMissingRecord;
        }
    }
    const std::size_t first = m_children.size();
    // The decay modes first, then the fission products (each a branch of the fission's share
    // times its yield), in the order CDecayComputer::followBranches takes them.
    const auto addChild = [&](const CDecayMode& mode) {
        const std::uint32_t daughter = indexOf(mode.getDaughter());
        m_children.push_back({daughter, PathBranchFraction(*data, mode)});
    };
    for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
        addChild(*mode);
    }
    for (auto product = data->fissionProductsBegin(); product != data->fissionProductsEnd();
         ++product) {
        addChild(*product);
    }
    SNuclide& entry = m_nuclides[nuclide];
    m_decayRates[nuclide] = rate;
    entry.m_firstChild = first;
    entry.m_children = m_children.size() - first;
    entry.m_resolved = true;
}

// Every path from the head, depth first; each member's coefficients follow from its parent's.
void CAgingPlan::walk(const CIsotopeDatabase& database, std::uint32_t head, double amount) {
    std::vector<CDecayComputer::CPathInfo> path;
    std::vector<std::size_t> members;  // the member index of each path position
    auto visit = [&](auto& self, std::uint32_t nuclide, double branchFraction) -> void {
        for (;;) {
            resolve(database, nuclide);
            const SNuclide& entry = m_nuclides[nuclide];
            path.emplace_back();
            path.back().setInfo(entry.m_isotope, m_decayRates[nuclide], 0.0);
            const std::size_t depth = path.size();
            if (depth > 1) {
                path[depth - 2].m_branchFraction = branchFraction;
            }
            m_equalRateReports += FillExactCoefficients(path);
            const std::size_t parent = depth > 1 ? members.back() : kNoParent;
            members.push_back(m_members.size());
            m_members.push_back({nuclide, head, parent, depth, m_coefficients.size(), amount,
                                 branchFraction, path.back().m_repeatedRates});
            m_coefficients.insert(m_coefficients.end(), path.back().m_coefficients.begin(),
                                  path.back().m_coefficients.end());
            for (const std::size_t member : members) {
                m_termNuclides.push_back(m_members[member].m_nuclide);
            }
            const std::size_t children = entry.m_children;
            const std::size_t firstChild = entry.m_firstChild;
            if (children == 0) {
                return;
            }
            if (children == 1) {
                nuclide = m_children[firstChild].m_nuclide;
                branchFraction = m_children[firstChild].m_branchFraction;
                continue;
            }
            for (std::size_t c = firstChild; c < firstChild + children; ++c) {
                self(self, m_children[c].m_nuclide, m_children[c].m_branchFraction);
                path.resize(depth);
                members.resize(depth);
            }
            return;
        }
    };
    visit(visit, head, 1.0);
}

void CAgingPlan::build(const CIsotopeDatabase& database, const CIsotopeMixture& input,
                       Solutions& solutions) {
    // Emptied, not replaced: the next input of a similar size reuses the space.
    m_nuclides.clear();
    m_decayRates.clear();
    m_index.clear();
    m_children.clear();
    m_members.clear();
    m_coefficients.clear();
    m_termNuclides.clear();
    m_equalRateReports = 0;
    m_agedOnce = false;
    solutions.clear();
    for (const auto& item : input) {
        walk(database, indexOf(item.first), item.second);
    }
    fillSolutions(solutions);
}

// The solution of each reached nuclide sums, per nuclide of its paths, the coefficients times
// the input amounts in the order of the walk; the terms of one nuclide are gathered in a dense
// array, then handed over in nuclide order.
void CAgingPlan::fillSolutions(Solutions& solutions) const {
    const std::size_t n = m_nuclides.size();
    std::vector<std::uint32_t> rank(n);
    std::vector<std::uint32_t> byRank;
    byRank.reserve(n);
    for (const auto& entry : m_index) {
        rank[entry.second] = static_cast<std::uint32_t>(byRank.size());
        byRank.push_back(entry.second);
    }
    // The members of each nuclide, in the order of the walk (a counting sort).
    std::vector<std::size_t> start(n + 1, 0);
    for (const SMember& member : m_members) {
        ++start[member.m_nuclide + 1];
    }
    for (std::size_t i = 0; i < n; ++i) {
        start[i + 1] += start[i];
    }
    std::vector<std::size_t> order(m_members.size());
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t m = 0; m < m_members.size(); ++m) {
        order[next[m_members[m].m_nuclide]++] = m;
    }
    std::vector<double> sums(n, 0.0);
    const std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> termSeen(n, kUnseen);
    std::vector<std::uint32_t> parentSeen(n, kUnseen);
    std::vector<std::uint32_t> terms;
    std::vector<std::uint32_t> parents;
    const auto byNuclideOrder = [&](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; };
    for (const std::uint32_t target : byRank) {
        if (start[target] == start[target + 1]) {
            continue;
        }
        terms.clear();
        parents.clear();
        for (std::size_t o = start[target]; o < start[target + 1]; ++o) {
            const SMember& member = m_members[order[o]];
            if (parentSeen[member.m_head] != target) {
                parentSeen[member.m_head] = target;
                parents.push_back(member.m_head);
            }
            for (std::size_t t = member.m_firstTerm; t < member.m_firstTerm + member.m_depth; ++t) {
                const std::uint32_t source = m_termNuclides[t];
                if (termSeen[source] != target) {
                    termSeen[source] = target;
                    sums[source] = 0.0;
                    terms.push_back(source);
                }
                sums[source] += m_coefficients[t] * member.m_amount;
            }
        }
        std::sort(parents.begin(), parents.end(), byNuclideOrder);
        std::sort(terms.begin(), terms.end(), byNuclideOrder);
        CBatemanSolution solution;
        solution.setIsotope(m_nuclides[target].m_isotope);
        for (const std::uint32_t parent : parents) {
            solution.addChainParent(m_nuclides[parent].m_isotope);
        }
        for (const std::uint32_t source : terms) {
            solution.appendContribution(
                {m_nuclides[source].m_isotope, m_decayRates[source], sums[source]});
        }
        solutions.emplace_hint(solutions.end(), m_nuclides[target].m_isotope, std::move(solution));
    }
}

double CAgingPlan::memberAmount(std::size_t m, double time, CChainAmount& evaluator) {
    const SMember& member = m_members[m];
    const std::size_t k = member.m_depth;
    if (k == 1) {
        return m_survival[member.m_nuclide];
    }
    if (!member.m_repeatedRates) {
        const std::size_t first = member.m_firstTerm;
        const auto termOf = [&](std::size_t i) {
            const std::uint32_t nuclide = m_termNuclides[first + i];
            return SPathTerm{m_coefficients[first + i], m_survival[nuclide], m_decayRates[nuclide]};
        };
        double v = 0.0;
        if (ExactPlainSum(time, k, termOf, v)) {
            return v;
        }
    }
    // The path's rates and branch fractions, head first, from the parent links.
    m_rates.resize(k);
    m_branches.resize(k);
    std::size_t at = m;
    double childBranch = 0.0;  // the last member passes nothing on
    for (std::size_t p = k; p-- > 0;) {
        const SMember& onPath = m_members[at];
        m_rates[p] = m_decayRates[onPath.m_nuclide];
        m_branches[p] = childBranch;
        childBranch = onPath.m_branchFraction;
        at = onPath.m_parent;
    }
    return evaluator(m_rates, m_branches, time);
}

void CAgingPlan::age(double time, CChainAmount& evaluator, CIsotopeMixture& aged) {
    if (m_agedOnce) {
        for (std::size_t r = 0; r < m_equalRateReports; ++r) {
            ReportEqualHalflives();
        }
    }
    m_agedOnce = true;
    m_survival.resize(m_decayRates.size());
    for (std::size_t i = 0; i < m_decayRates.size(); ++i) {
        const double rate = m_decayRates[i];
        m_survival[i] = rate == 0.0 ? 1.0 : Exp(-rate * time);
    }
    m_totals.assign(m_nuclides.size(), 0.0);
    for (std::size_t m = 0; m < m_members.size(); ++m) {
        const SMember& member = m_members[m];
        m_totals[member.m_nuclide] += member.m_amount * memberAmount(m, time, evaluator);
    }
    aged.clear();
    for (const auto& entry : m_index) {
        aged.emplace_hint(aged.end(), entry.first, m_totals[entry.second]);
    }
}

}  // namespace ostrel
