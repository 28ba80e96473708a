// CAgingPlan: the decay network of a mixture, its per-nuclide solutions, and the aging at one age.
//
// The amount of nuclide j is N_j(t) = sum_i c_ji e^(-lambda_i t) over the nuclides i on its
// paths. Each nucleus of a parent p that decays towards j feeds it at f = lambda_p b_pj, so
//   dN_j/dt = sum_p f N_p - lambda_j N_j,
// and a term c_pi e^(-lambda_i t) of the parent gives j the term f c_pi / (lambda_j - lambda_i)
// of the same rate, while j's own term makes up the input amount at t = 0:
//   c_ji = sum_p f c_pi / (lambda_j - lambda_i),  c_jj = N_j(0) - sum_{i != j} c_ji
// (H. Bateman, Proc. Cambridge Phil. Soc. 15 (1910) 423, for a chain; the equations are linear,
// so a network's feeds add up). Worked out in an order where every parent comes before the
// nuclides it feeds, each coefficient follows from its parents' in one pass, for all paths and
// input nuclides at once.
//
// Each coefficient carries a first-order bound of its absolute rounding error (the standard
// model of floating-point arithmetic, N. J. Higham, Accuracy and Stability of Numerical
// Algorithms, 2nd ed., SIAM 2002, sections 2.2 and 4.2): its parents' bounds scaled by
// |f / (lambda_j - lambda_i)|, four roundings of each term (the feed, the gap, the product and the
// quotient) and one of each addition. An aging sums the terms with their bound (plainAmount).
// Where the bound is not small against the sum, which happens where the terms cancel, the amount
// comes from the first of these whose own bound holds: the parents' terms carried one step
// further (amountOverEdges); the paths back to the nearest members whose sums are exact, with
// those members' terms (amountOverCut); every path to the nuclide by its divided differences
// (amountOverPaths, exact at any age, its path amounts all of one sign forward in time).
#include "decay/aging_plan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "decay/decay_computer.h"
#include "decay/divided_difference.h"
#include "decay/path_amount.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr std::uint32_t kNobody = std::numeric_limits<std::uint32_t>::max();
// How often the loops ask the cancel check: about every millisecond of their work.
constexpr std::uint32_t kNuclidesPerCancelCheck = 16;
constexpr std::uint32_t kPathsPerCancelCheck = 256;
// The terms per nuclide a new plan makes room for (see build).
constexpr std::size_t kTermsPerNuclideRoom = 128;

}  // namespace

std::string NoDataReason(const CIsotope& isotope, const CIsotope* parent) {
    const std::string reached =
        parent == nullptr ? std::string() : ", which " + parent->toString() + " decays into,";
    return "no data for " + isotope.toString() + reached + " in the loaded library";
}

std::string NoHalfLifeReason(const CIsotope& isotope) {
    return isotope.toString() +
           " decays, but its data give it no half-life (0, or not a positive finite number)";
}

// A nuclide read so far that decays into `nuclide`, or null for an input nuclide (whose
// record is read before any other's).
const CIsotope* CAgingPlan::parentOf(std::uint32_t nuclide) const {
    if (m_nuclides[nuclide].m_input) {
        return nullptr;
    }
    for (const SNuclide& candidate : m_nuclides) {
        for (std::size_t c = candidate.m_firstChild;
             candidate.m_resolved && c < candidate.m_firstChild + candidate.m_children; ++c) {
            if (m_childEdges[c].m_nuclide == nuclide) {
                return &candidate.m_isotope;
            }
        }
    }
    return nullptr;
}

std::uint32_t CAgingPlan::indexOf(const CIsotope& isotope) {
    const auto found = m_index.findOrAdd(isotope, static_cast<std::uint32_t>(m_nuclides.size()));
    if (found.second) {
        m_nuclides.emplace_back();
        m_nuclides.back().m_isotope = isotope;
        m_decayRates.push_back(0.0);
    }
    return found.first;
}

// Reads a nuclide's record once: its rate, its decay modes and its fission products, whose
// daughters get their places.
void CAgingPlan::resolve(const CIsotopeDatabase& database, std::uint32_t nuclide) {
    if (m_nuclides[nuclide].m_resolved) {
        return;
    }
    const CIsotopeData* data = database.getIsotopeData(m_nuclides[nuclide].m_isotope);
    if (data == nullptr) {
        throw COstrelException(NoDataReason(m_nuclides[nuclide].m_isotope, parentOf(nuclide)));
    }
    double rate = 0.0;
    if (data->decays()) {
        // A nuclide that decays needs a half-life: without one (0, or not a positive finite
        // number) its decay data are missing as surely as a missing record's, and aging it
        // would only make up numbers.
        rate = data->getDecayRate();
        if (!(rate > 0.0 && std::isfinite(rate))) {
            throw COstrelException(NoHalfLifeReason(m_nuclides[nuclide].m_isotope));
        }
    }
    const std::size_t first = m_childEdges.size();
    // In the order CDecayComputer::followBranches takes them.
    data->forEachBranch([&](const CDecayMode& mode) {
        const std::uint32_t daughter = indexOf(mode.getDaughter());
        m_childEdges.push_back({daughter, PathBranchFraction(*data, mode)});
    });
    SNuclide& entry = m_nuclides[nuclide];
    m_decayRates[nuclide] = rate;
    entry.m_firstChild = first;
    entry.m_children = m_childEdges.size() - first;
    entry.m_resolved = true;
}

// Every nuclide the inputs' paths reach; each one read gives its daughters places after it.
void CAgingPlan::reachAll(const CIsotopeDatabase& database) {
    CCancelPoll poll(m_cancelCheck, kNuclidesPerCancelCheck);
    for (std::uint32_t n = 0; n < m_nuclides.size(); ++n) {
        poll.tick();
        resolve(database, n);
    }
}

// A nuclide on a loop, given what Kahn's order left unfed: every such nuclide has a parent that
// is left too, so n steps back from any of them end on the loop.
std::uint32_t CAgingPlan::memberOfALoop(const std::vector<std::uint32_t>& feedsLeft) const {
    std::uint32_t member = 0;
    while (feedsLeft[member] == 0) {
        ++member;
    }
    for (std::size_t step = 0; step < m_nuclides.size(); ++step) {
        for (std::uint32_t p = 0; p < m_nuclides.size(); ++p) {
            const SNuclide& parent = m_nuclides[p];
            const auto first =
                m_childEdges.begin() + static_cast<std::ptrdiff_t>(parent.m_firstChild);
            const auto last = first + static_cast<std::ptrdiff_t>(parent.m_children);
            if (feedsLeft[p] != 0 && std::any_of(first, last, [&](const SEdge& edge) {
                    return edge.m_nuclide == member;
                })) {
                member = p;
                break;
            }
        }
    }
    return member;
}

// Kahn's order (A. B. Kahn, Commun. ACM 5 (1962) 558): a nuclide comes once every edge that
// feeds it has come. The converter and the loader leave out any decay mode that would close a
// loop; a database built otherwise that has one is refused rather than aged forever.
void CAgingPlan::orderByFeeds() {
    const std::size_t n = m_nuclides.size();
    std::vector<std::uint32_t> feedsLeft(n, 0);
    for (const SEdge& edge : m_childEdges) {
        ++feedsLeft[edge.m_nuclide];
    }
    m_order.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (feedsLeft[i] == 0) {
            m_order.push_back(i);
        }
    }
    for (std::size_t o = 0; o < m_order.size(); ++o) {
        const SNuclide& parent = m_nuclides[m_order[o]];
        for (std::size_t c = parent.m_firstChild; c < parent.m_firstChild + parent.m_children;
             ++c) {
            if (--feedsLeft[m_childEdges[c].m_nuclide] == 0) {
                m_order.push_back(m_childEdges[c].m_nuclide);
            }
        }
    }
    if (m_order.size() != n) {
        throw COstrelException("the decay modes of " +
                               m_nuclides[memberOfALoop(feedsLeft)].m_isotope.toString() +
                               " lead back to it: a loop has no order to age in");
    }
    m_rank.resize(n);
    for (std::size_t o = 0; o < n; ++o) {
        m_rank[m_order[o]] = static_cast<std::uint32_t>(o);
    }
}

// The edges into each nuclide, its parents in the order of m_order.
void CAgingPlan::linkParents() {
    const std::size_t n = m_nuclides.size();
    std::vector<std::size_t> next(n + 1, 0);
    for (const SEdge& edge : m_childEdges) {
        ++next[edge.m_nuclide + 1];
    }
    for (std::size_t i = 0; i < n; ++i) {
        next[i + 1] += next[i];
        m_nuclides[i].m_firstParent = next[i];
        m_nuclides[i].m_parents = next[i + 1] - next[i];
    }
    m_parentEdges.resize(m_childEdges.size());
    for (const std::uint32_t parent : m_order) {
        const SNuclide& entry = m_nuclides[parent];
        for (std::size_t c = entry.m_firstChild; c < entry.m_firstChild + entry.m_children; ++c) {
            const SEdge& edge = m_childEdges[c];
            m_parentEdges[next[edge.m_nuclide]++] = {parent, edge.m_branchFraction};
        }
    }
}

// How many paths from the inputs reach `nuclide` through `ancestor`: the paths to the ancestor
// times the paths from it on (counted forward in the order of the network).
std::uint64_t CAgingPlan::equalRateReports(std::uint32_t ancestor, std::uint32_t nuclide) {
    std::vector<std::uint64_t>& onward = m_onward;
    onward.resize(m_nuclides.size(), 0);
    onward[ancestor] = 1;
    for (std::uint32_t o = m_rank[ancestor] + 1; o <= m_rank[nuclide]; ++o) {
        const std::uint32_t k = m_order[o];
        const SNuclide& entry = m_nuclides[k];
        for (std::size_t e = entry.m_firstParent; e < entry.m_firstParent + entry.m_parents; ++e) {
            onward[k] += onward[m_parentEdges[e].m_nuclide];
        }
    }
    const std::uint64_t reports = m_pathCounts[ancestor] * onward[nuclide];
    // Back to 0 for the next count: only the counted stretch of the order was written.
    for (std::uint32_t o = m_rank[ancestor]; o <= m_rank[nuclide]; ++o) {
        onward[m_order[o]] = 0;
    }
    return reports;
}

// Adds to the sums of nuclide j's terms what a parent's term c t^r e^(-mu t), fed at f (given
// as fc = f c, with |f| and the bound e of c's error), gives it: the particular solution of
// y' + lambda_j y = fc t^r e^(-mu t) with g = lambda_j - mu,
//   g != 0:  y = fc e^(-mu t) sum_{k=0..r} (-1)^k r! / (r - k)! t^(r-k) / g^(k+1),
//   g == 0:  y = fc t^(r+1) / (r + 1) e^(-mu t),
// the second where two members of a path have exactly equal rates (the confluent form of the
// Bateman solution: J. Cetnar, Ann. Nucl. Energy 33 (2006) 640). Each rounding of
// a term's quotients adds one unit to its bound.
void CAgingPlan::feedTerm(std::uint32_t i, std::uint32_t power, double fc, double feed,
                          double error, double gap) {
    if (gap == 0.0) {
        const double divisor = static_cast<double>(power + 1);
        addTerm(i, power + 1, fc / divisor, feed / divisor * error, 3.0);
        return;
    }
    double term = fc / gap;
    double scale = feed / std::fabs(gap);
    double roundings = 4.0;
    for (std::uint32_t k = 0;; ++k) {
        addTerm(i, power - k, term, scale * error, roundings);
        if (k == power) {
            return;
        }
        const double factor = -static_cast<double>(power - k) / gap;
        term *= factor;
        scale *= std::fabs(factor);
        roundings += 3.0;
    }
}

// Adds a term of nuclide i times t^power, whose bound is `carried` from the parent's and
// `roundings` units of its own size, to the sum of its kind.
void CAgingPlan::addTerm(std::uint32_t i, std::uint32_t power, double term, double carried,
                         double roundings) {
    double* sum = &m_sums[i].m_coefficient;
    double* error = &m_sums[i].m_error;
    if (power != 0) {
        const auto same = std::find_if(
            m_poweredSums.begin(), m_poweredSums.end(),
            [&](const STerm& known) { return known.m_nuclide == i && known.m_power == power; });
        if (same == m_poweredSums.end()) {
            m_poweredSums.push_back({i, power, 0.0, 0.0});
            sum = &m_poweredSums.back().m_coefficient;
            error = &m_poweredSums.back().m_error;
        } else {
            sum = &same->m_coefficient;
            error = &same->m_error;
        }
    }
    *sum += term;
    *error += carried + kEpsilon * (roundings * std::fabs(term) + std::fabs(*sum));
}

// The terms of a nuclide's solution from its parents' (see the head of this file).
void CAgingPlan::fillTerms(std::uint32_t j) {
    SNuclide& target = m_nuclides[j];
    const double rate = m_decayRates[j];
    m_touched.clear();
    m_poweredSums.clear();
    std::uint64_t paths = target.m_input ? 1 : 0;
    bool repeated = false;
    bool poweredAbove = false;
    // The vectors' data through local pointers: the loop's stores then cannot change them, so
    // they are not read again at every term.
    const double* const rates = m_decayRates.data();
    SSum* const sums = m_sums.data();
    for (std::size_t e = target.m_firstParent; e < target.m_firstParent + target.m_parents; ++e) {
        const std::uint32_t p = m_parentEdges[e].m_nuclide;
        const SNuclide& parent = m_nuclides[p];
        paths += m_pathCounts[p];
        repeated = repeated || parent.m_repeatedRates;
        poweredAbove = poweredAbove || parent.m_poweredAbove;
        const double feed = rates[p] * m_parentEdges[e].m_branchFraction;
        const STerm* const terms = m_terms.data() + parent.m_firstTerm;
        const std::size_t count = parent.m_terms;
        for (std::size_t t = 0; t < count; ++t) {
            const STerm& known = terms[t];
            const std::uint32_t i = known.m_nuclide;
            SSum& into = sums[i];
            if (into.m_seenBy != j) {
                into.m_seenBy = j;
                m_touched.push_back(i);
                into.m_coefficient = 0.0;
                into.m_error = 0.0;
            }
            const double gap = rate - into.m_rate;
            if (known.m_power == 0 && gap != 0.0) {
                // The common term, inline: what feedTerm does for it.
                const double term = feed * known.m_coefficient / gap;
                const double sum = into.m_coefficient + term;
                into.m_coefficient = sum;
                into.m_error += std::fabs(feed / gap) * known.m_error +
                                kEpsilon * (4.0 * std::fabs(term) + std::fabs(sum));
            } else {
                feedTerm(i, known.m_power, feed * known.m_coefficient, std::fabs(feed),
                         known.m_error, gap);
            }
        }
    }
    m_pathCounts[j] = paths;
    target.m_firstTerm = m_terms.size();
    double others = 0.0;
    double othersError = 0.0;
    // Written in place rather than pushed: a term made on the stack and copied in stalls on
    // reading back its halves.
    m_terms.resize(target.m_firstTerm + m_touched.size());
    STerm* out = m_terms.data() + target.m_firstTerm;
    for (const std::uint32_t i : m_touched) {
        if (m_decayRates[i] == rate) {
            m_equalRateReports += equalRateReports(i, j);
            repeated = true;
        }
        others += m_sums[i].m_coefficient;
        othersError += m_sums[i].m_error + kEpsilon * std::fabs(others);
        out->m_nuclide = i;
        out->m_power = 0;
        out->m_coefficient = m_sums[i].m_coefficient;
        out->m_error = m_sums[i].m_error;
        ++out;
    }
    m_terms.insert(m_terms.end(), m_poweredSums.begin(), m_poweredSums.end());
    const double own = target.m_inputAmount - others;
    m_terms.push_back({j, 0, own, othersError + kEpsilon * std::fabs(own)});
    target.m_terms = m_terms.size() - target.m_firstTerm;
    target.m_poweredTerms = !m_poweredSums.empty();
    target.m_poweredAbove = target.m_poweredTerms || poweredAbove;
    target.m_repeatedRates = repeated;
}

void CAgingPlan::build(const CIsotopeDatabase& database, const CIsotopeMixture& input) {
    // Emptied, not replaced: the next input of a similar size reuses the space.
    m_nuclides.clear();
    m_decayRates.clear();
    m_index.clear();
    m_childEdges.clear();
    m_terms.clear();
    m_equalRateReports = 0;
    for (const auto& item : input) {
        const std::uint32_t nuclide = indexOf(item.first);
        m_nuclides[nuclide].m_input = true;
        m_nuclides[nuclide].m_inputAmount = item.second;
    }
    m_inputs = input.size();
    reachAll(database);
    m_sorted.clear();
    for (std::uint32_t i = 0; i < m_nuclides.size(); ++i) {
        m_sorted.emplace_back(m_nuclides[i].m_isotope, i);
    }
    // In the order of CIsotope::operator<, compared here without a call.
    std::sort(m_sorted.begin(), m_sorted.end(), [](const auto& a, const auto& b) {
        const CIsotope& x = a.first;
        const CIsotope& y = b.first;
        if (x.getAtomicNumber() != y.getAtomicNumber()) {
            return x.getAtomicNumber() < y.getAtomicNumber();
        }
        if (x.getMassNumber() != y.getMassNumber()) {
            return x.getMassNumber() < y.getMassNumber();
        }
        return x.getState() < y.getState();
    });
    orderByFeeds();
    linkParents();
    const std::size_t n = m_nuclides.size();
    m_sums.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_sums[i] = {0.0, 0.0, m_decayRates[i], kNobody};
    }
    m_pathCounts.assign(n, 0);
    // Room for the terms at once: grown by doubling, a large network's terms would be copied
    // and their fresh pages touched several times over. A nuclide has dozens of terms (its
    // ancestors) in a wide mixture, a few in a fission product's chain; the pages of room
    // left unused are never touched.
    m_terms.reserve(std::max(m_terms.capacity(), n * kTermsPerNuclideRoom));
    CCancelPoll poll(m_cancelCheck, kNuclidesPerCancelCheck);
    for (const std::uint32_t j : m_order) {
        poll.tick();
        fillTerms(j);
    }
}

bool CAgingPlan::isBuiltFor(const CIsotopeMixture& input) const {
    if (input.size() != m_inputs || m_nuclides.size() < m_inputs) {
        return false;
    }
    // The inputs took the first places, in the input's order (build).
    auto nuclide = m_nuclides.begin();
    for (const auto& [isotope, amount] : input) {
        if (!(nuclide->m_isotope == isotope) || nuclide->m_inputAmount != amount) {
            return false;
        }
        ++nuclide;
    }
    return true;
}

// The sum of the nuclide's terms, kept in `amount` when its rigorous rounding-error bound shows
// it exact (then true). Each term carries its coefficient's error bound, three roundings (the
// exponent, exp itself and the product), one per power of t and, from the rounded exponent, a
// relative error of lambda |t| eps in its exponential; the additions one rounding each of the
// partial sum.
bool CAgingPlan::plainAmount(std::uint32_t j, double time, double& amount) const {
    const SNuclide& target = m_nuclides[j];
    double v = 0.0;
    double relative = 0.0;
    double absolute = 0.0;
    for (std::size_t t = target.m_firstTerm; t < target.m_firstTerm + target.m_terms; ++t) {
        const STerm& known = m_terms[t];
        const SSurvival& survival = m_survival[known.m_nuclide];
        double factor = survival.m_value;
        double roundings = survival.m_roundings;
        // t^power by products, one rounding each; powers other than 0 are rare (equal rates).
        for (std::uint32_t r = 0; r < known.m_power; ++r) {
            factor *= time;
            roundings += 1.0;
        }
        const double term = known.m_coefficient * factor;
        v += term;
        relative += std::fabs(term) * roundings + std::fabs(v);
        absolute += known.m_error * std::fabs(factor);
    }
    const double bound =
        kEpsilon * relative + absolute + static_cast<double>(target.m_terms) * kSubnormalError;
    amount = v;
    return BoundShowsExact(v, bound);
}

// The nuclide's amount from its parents' terms, kept in `amount` when its bound shows it exact
// (then true): each edge from a parent p adds
//   f t sum_i c_pi exp[x_i, x_j],  x = -lambda t,
// the parent's terms carried through one more Bateman step as divided differences of two nodes
// (the terms' own differences, e^(-lambda_i t) - e^(-lambda_j t), cancel no more). This holds the
// growth of a nuclide under a parent that has hardly decayed yet, such as a stable end under a
// fission product of a million years, where the nuclide's own terms cancel. Each term carries its
// coefficient's bound, five roundings and what the roundings of its nodes carry into the
// difference (TwoNodeError); a parent term with a power of t is left to the paths.
bool CAgingPlan::amountOverEdges(std::uint32_t j, double time, double& amount) const {
    const SNuclide& target = m_nuclides[j];
    const double age = std::fabs(time);
    const double rate = m_decayRates[j];
    double v = target.m_inputAmount * m_survival[j].m_value;
    double relative = std::fabs(v) * (3.0 + rate * age);
    double absolute = 0.0;
    std::size_t terms = 1;
    const double node = -rate * time;
    for (std::size_t e = target.m_firstParent; e < target.m_firstParent + target.m_parents; ++e) {
        const std::uint32_t p = m_parentEdges[e].m_nuclide;
        const SNuclide& parent = m_nuclides[p];
        const double feed = m_decayRates[p] * m_parentEdges[e].m_branchFraction * time;
        for (std::size_t t = parent.m_firstTerm; t < parent.m_firstTerm + parent.m_terms; ++t) {
            const STerm& known = m_terms[t];
            if (known.m_power != 0) {
                return false;
            }
            const std::uint32_t i = known.m_nuclide;
            const double difference = TwoNodeDifference(-m_decayRates[i] * time, node);
            const double term = feed * known.m_coefficient * difference;
            v += term;
            relative += std::fabs(term) * (5.0 + TwoNodeError(-m_decayRates[i] * time, node)) +
                        std::fabs(v);
            absolute += std::fabs(feed * difference) * known.m_error;
        }
        terms += parent.m_terms;
    }
    const double bound =
        kEpsilon * relative + absolute + static_cast<double>(terms) * kSubnormalError;
    amount = v;
    return BoundShowsExact(v, bound);
}

// The one walk back along every path from `nuclide` to the inputs, depth first in the order of
// the parent edges: arrive(member) at each member reached, the nuclide itself first, says
// whether to walk on to the member's parents; enter(edge) comes before each step to a parent
// and leave() after it.
template <class Arrive, class Enter, class Leave>
void CAgingPlan::walkBack(std::uint32_t nuclide, Arrive arrive, Enter enter, Leave leave) const {
    const auto walk = [&](auto& self, std::uint32_t member) -> void {
        if (!arrive(member)) {
            return;
        }
        const SNuclide& entry = m_nuclides[member];
        for (std::size_t e = entry.m_firstParent; e < entry.m_firstParent + entry.m_parents; ++e) {
            const SEdge& edge = m_parentEdges[e];
            enter(edge);
            self(self, edge.m_nuclide);
            leave();
        }
    };
    walk(walk, nuclide);
}

// A step of a walk back to the parent at the edge's far end: its rate, and the path's product
// of lambda b t one factor longer. Inline, as the walks' own steps were: they are the walks'
// inner loop.
inline void CAgingPlan::enterPathEdge(const SEdge& edge, double time) {
    const std::uint32_t p = edge.m_nuclide;
    m_rates.push_back(m_decayRates[p]);
    m_feeds.push_back(m_feeds.back() * (m_decayRates[p] * edge.m_branchFraction * time));
}

inline void CAgingPlan::leavePathEdge() {
    m_rates.pop_back();
    m_feeds.pop_back();
}

// The nuclide's amount from its paths back to the nearest ancestors whose own sums are exact,
// kept in `amount` when its bound shows it exact (then true). Walking back from the nuclide, a
// member whose sum cancels too is passed through (its input amount counted as a path of its
// own), and at a member a whose sum is exact the walk stops and takes a's terms: a term
// c e^(-lambda_i t) of a, carried along the path's k edges to the nuclide, gives
//   c prod(lambda b t) exp[x_i, x_(k nodes after a)],  x = -lambda t,
// a divided difference over the path's later nodes and x_i (CChainAmount), as the edge sum does
// for k = 1. The contributions of the terms of one cut member carry its coefficients' signs; each
// carries the divided difference's rounding bound and what its nodes' roundings carry into it
// (NodeRoundingError).
// A member with terms in powers of t is cut like the others if `cutPowered`, else passed through
// (its paths' divided differences hold the equal rates themselves: their confluent terms may
// cancel where the paths do not). Forward in time only (back in time the paths have signs of
// their own).
bool CAgingPlan::amountOverCut(std::uint32_t j, double time, bool cutPowered,
                               CChainAmount& evaluator, double& amount) {
    if (!(time > 0.0)) {
        return false;
    }
    double v = 0.0;
    double relative = 0.0;
    double absolute = 0.0;
    m_rates.assign(1, m_decayRates[j]);
    m_feeds.assign(1, CWide(1.0));
    const auto add = [&](double coefficient, double value, double error) {
        const double term = coefficient * value;
        v += term;
        relative += std::fabs(term) * (error + 1.0) + std::fabs(v);
        if (value == 0.0) {
            absolute += std::fabs(coefficient) * kNegligibleAmount;
        }
    };
    // The divided difference over m_rates' nodes with its rounding bound.
    const auto difference = [&](double& error) {
        const double value = evaluator(m_rates, m_feeds.back(), time);
        error = evaluator.lastError() + NodeRoundingError(m_rates, time);
        return value;
    };
    const auto arrive = [&](std::uint32_t a) {
        const SNuclide& entry = m_nuclides[a];
        const std::size_t depth = m_rates.size() - 1;
        if (depth > 0 && m_plainExact[a] && (cutPowered || !entry.m_poweredTerms)) {
            m_rates.pop_back();  // the path's later nodes, then each term's own
            for (std::size_t t = entry.m_firstTerm; t < entry.m_firstTerm + entry.m_terms; ++t) {
                const STerm& known = m_terms[t];
                // A term c t^r e^(-lambda_i t) carries on as r! t^r times the divided difference
                // with x_i r + 1 times (which is e^(x_i) / r! alone): r + 2 more roundings.
                const double rate = m_decayRates[known.m_nuclide];
                m_rates.insert(m_rates.end(), known.m_power + 1, rate);
                double error = 0.0;
                double value = difference(error);
                for (std::uint32_t r = 1; r <= known.m_power; ++r) {
                    value *= static_cast<double>(r) * time;
                    error += 2.0;
                }
                add(known.m_coefficient, value, error);
                absolute += known.m_error * std::fabs(value);
                m_rates.resize(m_rates.size() - known.m_power - 1);
            }
            m_rates.push_back(m_decayRates[a]);
            return false;
        }
        if (entry.m_input) {
            if (depth == 0) {
                add(entry.m_inputAmount, m_survival[j].m_value, m_survival[j].m_roundings);
            } else {
                double error = 0.0;
                const double value = difference(error);
                add(entry.m_inputAmount, value, error);
            }
        }
        return true;
    };
    walkBack(
        j, arrive, [&](const SEdge& edge) { enterPathEdge(edge, time); }, [&] { leavePathEdge(); });
    const double bound = kEpsilon * relative + absolute;
    amount = v;
    return BoundShowsExact(v, bound);
}

// Calls visit(members) for every path from an input nuclide to `nuclide`, with the path's
// members from the nuclide back to the head: each with the branch fraction of its edge to the
// member after it (0 for the nuclide itself).
template <class Visit>
void CAgingPlan::forEachPath(std::uint32_t nuclide, Visit visit) const {
    std::vector<SEdge> members{{nuclide, 0.0}};
    CCancelPoll poll(m_cancelCheck, kPathsPerCancelCheck);
    walkBack(
        nuclide,
        [&](std::uint32_t member) {
            poll.tick();
            if (m_nuclides[member].m_input) {
                visit(members);
            }
            return true;
        },
        [&](const SEdge& edge) { members.push_back(edge); }, [&] { members.pop_back(); });
}

// The nuclide's amount as the sum over its paths, each exact (divided differences). The paths
// are walked back from the nuclide, so that those sharing their last members share the tables
// of those members' rates.
double CAgingPlan::amountOverPaths(std::uint32_t j, double time, CChainAmount& evaluator) {
    double total = 0.0;
    m_rates.assign(1, m_decayRates[j]);
    m_feeds.assign(1, CWide(1.0));
    CCancelPoll poll(m_cancelCheck, kPathsPerCancelCheck);
    walkBack(
        j,
        [&](std::uint32_t member) {
            poll.tick();
            const SNuclide& entry = m_nuclides[member];
            if (entry.m_input) {
                const double perInput = m_rates.size() == 1
                                            ? m_survival[j].m_value
                                            : evaluator(m_rates, m_feeds.back(), time);
                total += entry.m_inputAmount * perInput;
            }
            return true;
        },
        [&](const SEdge& edge) { enterPathEdge(edge, time); }, [&] { leavePathEdge(); });
    return total;
}

void CAgingPlan::age(double time, CChainAmount& evaluator, CIsotopeMixture& aged) {
    const std::size_t n = m_nuclides.size();
    m_survival.resize(n);
    const double age = std::fabs(time);
    for (std::size_t i = 0; i < n; ++i) {
        const double rate = m_decayRates[i];
        m_survival[i].m_value = rate == 0.0 ? 1.0 : Exp(-rate * time);
        // The exponent's rounding, exp's, and the product with a coefficient.
        m_survival[i].m_roundings = 3.0 + rate * age;
    }
    // A further aging of the plan keeps its nuclides: their entries are overwritten in place.
    const bool sameNuclides =
        aged.size() == m_sorted.size() &&
        std::equal(aged.begin(), aged.end(), m_sorted.begin(),
                   [](const auto& a, const auto& b) { return a.first == b.first; });
    if (!sameNuclides) {
        aged.clear();
        for (const auto& entry : m_sorted) {
            aged.emplace_hint(aged.end(), entry.first, 0.0);
        }
    }
    // In the order the terms are stored, which the sums then read straight through.
    m_totals.resize(n);
    m_plainExact.assign(n, 0);
    CCancelPoll poll(m_cancelCheck, kNuclidesPerCancelCheck);
    for (const std::uint32_t j : m_order) {
        poll.tick();
        double& amount = m_totals[j];
        m_plainExact[j] = plainAmount(j, time, amount);
        if (!m_plainExact[j] && !amountOverEdges(j, time, amount) &&
            !amountOverCut(j, time, true, evaluator, amount) &&
            !(m_nuclides[j].m_poweredAbove && amountOverCut(j, time, false, evaluator, amount))) {
            amount = amountOverPaths(j, time, evaluator);
        }
    }
    auto out = aged.begin();
    for (const auto& entry : m_sorted) {
        out->second = m_totals[entry.second];
        ++out;
    }
}

// The exact coefficients of every path to a nuclide whose paths hold equal rates, summed per
// nuclide: no sum of exponentials holds that solution, and the per-path form keeps it finite
// and right at age 0 (see ExactCoefficients).
void CAgingPlan::addPathCoefficients(std::uint32_t j, CBatemanSolution& solution) const {
    std::vector<CDecayComputer::CPathInfo> path;
    forEachPath(j, [&](const std::vector<SEdge>& members) {
        path.clear();
        for (std::size_t r = members.size(); r-- > 0;) {
            const std::uint32_t nuclide = members[r].m_nuclide;
            path.emplace_back();
            path.back().setInfo(m_nuclides[nuclide].m_isotope, m_decayRates[nuclide],
                                members[r].m_branchFraction);
            ExactCoefficients(path);
        }
        const double amount = m_nuclides[members.back().m_nuclide].m_inputAmount;
        const std::vector<double>& coefficients = path.back().m_coefficients;
        for (std::size_t f = 0; f < path.size(); ++f) {
            solution.addContribution(
                {path[f].m_isotope, path[f].m_decayRate, coefficients[f] * amount});
        }
    });
}

std::optional<CBatemanSolution> CAgingPlan::solution(const CIsotope& isotope) const {
    const std::uint32_t found = m_index.find(isotope);
    if (found == CIsotopeIndex::kAbsent) {
        return std::nullopt;
    }
    const SNuclide& target = m_nuclides[found];
    CBatemanSolution solution;
    solution.setIsotope(isotope);
    std::vector<SContribution> terms;
    for (std::size_t t = target.m_firstTerm; t < target.m_firstTerm + target.m_terms; ++t) {
        const STerm& known = m_terms[t];
        const SNuclide& source = m_nuclides[known.m_nuclide];
        if (source.m_input) {
            solution.addChainParent(source.m_isotope);
        }
        if (known.m_power != 0) {
            continue;  // the path coefficients below stand for it
        }
        terms.push_back({source.m_isotope, m_decayRates[known.m_nuclide],
                         target.m_repeatedRates ? 0.0 : known.m_coefficient});
    }
    std::sort(terms.begin(), terms.end(), [](const SContribution& a, const SContribution& b) {
        return a.m_isotope < b.m_isotope;
    });
    for (const SContribution& term : terms) {
        solution.appendContribution(term);
    }
    if (target.m_repeatedRates) {
        addPathCoefficients(found, solution);
    }
    return solution;
}

}  // namespace ostrel
