// Reference agings: the textbook Bateman sum over every path, and exact amounts path by path.
#include "reference_aging.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "decay/aging_plan.h"
#include "decay/divided_difference.h"
#include "decay/path_amount.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

using PathInfo = CDecayComputer::CPathInfo;

// The plain sum of one input nuclide's paths, walked depth first as the engine's paths are.
class CPlainWalk {
  public:
    CPlainWalk(const CIsotopeDatabase& database, double time, SPlainAging& result)
        : m_database(database), m_time(time), m_result(result) {}

    void walk(const CIsotope& isotope, double amount) {
        std::vector<PathInfo> path;
        follow(path, isotope, amount);
    }

  private:
    void follow(std::vector<PathInfo>& path, CIsotope isotope, double amount) {
        for (;;) {
            const CIsotope* parent = path.empty() ? nullptr : &path.back().m_isotope;
            const CIsotopeData* data = m_database.getIsotopeData(isotope);
            if (data == nullptr) {
                throw COstrelException(NoDataReason(isotope, parent));
            }
            path.emplace_back();
            if (!data->decays()) {
                path.back().setInfo(isotope, 0.0, 0.0);
                add(isotope, amount, path);
                return;
            }
            // A nuclide that decays needs a half-life, as in the engine.
            const double rate = data->getDecayRate();
            if (!(rate > 0.0 && std::isfinite(rate))) {
                throw COstrelException(NoHalfLifeReason(isotope));
            }
            path.back().setInfo(isotope, rate, 1.0);
            add(isotope, amount, path);
            if (data->getNDecayModes() == 1 && data->getNFissionProducts() == 0) {
                path.back().m_branchFraction = PathBranchFraction(*data, *data->decaysBegin());
                isotope = data->decaysBegin()->getDaughter();
                continue;
            }
            branch(path, *data, amount);
            return;
        }
    }

    // Every decay mode, then every fission product, of a nuclide that branches or fissions.
    void branch(std::vector<PathInfo>& path, const CIsotopeData& data, double amount) {
        const std::size_t length = path.size();
        data.forEachBranch([&](const CDecayMode& mode) {
            path[length - 1].m_branchFraction = PathBranchFraction(data, mode);
            follow(path, mode.getDaughter(), amount);
            path.resize(length);
        });
    }

    void add(const CIsotope& isotope, double amount, std::vector<PathInfo>& path) {
        std::uint64_t equalRates = 0;
        const double v = PlainPathAmount(m_time, path, equalRates);
        m_result.m_diagnostics.add(EDiagnosticTopic::AGING, kEqualHalflivesMessage, equalRates);
        CBatemanSolution& solution = m_result.m_solutions[isotope];
        solution.setIsotope(isotope);
        solution.addChainParent(path.front().m_isotope);
        const std::vector<double>& coefficients = path.back().m_coefficients;
        for (std::size_t i = 0; i < path.size(); ++i) {
            solution.addContribution(
                {path[i].m_isotope, path[i].m_decayRate, coefficients[i] * amount});
        }
        m_result.m_aged[isotope] += amount * v;
    }

    const CIsotopeDatabase& m_database;
    double m_time;
    SPlainAging& m_result;
};

// The plain Bateman sum v = sum_i c_i e^(-lambda_i t) of a path of k members without repeated
// rates, kept in `amount` when a rigorous bound of its rounding error shows it exact (then true;
// else false and the divided differences are needed). The bound: each coefficient carries at
// most 5k roundings, each e^(-lambda t) a relative error of lambda |t| eps from the rounded
// exponent plus one of exp itself, and a subnormal exponential an absolute error of one
// subnormal unit.
bool ExactPlainSum(double time, const std::vector<PathInfo>& path, double& amount) {
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    const std::size_t k = path.size();
    const std::vector<double>& c = path.back().m_coefficients;
    const double roundings = 5.0 * static_cast<double>(k) + 2.0;
    const double age = std::fabs(time);
    double v = 0.0;
    double relativeBound = 0.0;
    double absoluteBound = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
        const double term = c[i] * path[i].m_survival;
        v += term;
        relativeBound += std::fabs(term) * (roundings + path[i].m_decayRate * age);
        if (path[i].m_survival < std::numeric_limits<double>::min()) {
            absoluteBound += std::fabs(c[i]) * kSubnormalError;
        }
    }
    const double bound = kEpsilon * relativeBound + absoluteBound;
    amount = v;
    return BoundShowsExact(v, bound);
}

}  // namespace

SPlainAging PlainSumAging(const CIsotopeDatabase& database, const CIsotopeMixture& input,
                          double years) {
    SPlainAging result;
    result.m_age = years * CDecayComputer::m_secs_per_year;
    result.m_aged.setDatabase(&database);
    CPlainWalk walk(database, result.m_age, result);
    for (const auto& [isotope, amount] : input) {
        walk.walk(isotope, amount);
    }
    // The engine's cut of each nuclide's total: a sum that is no number far back in time is
    // infinite, a negative one 0.
    for (auto& aged : result.m_aged) {
        if (std::isnan(aged.second)) {
            aged.second = std::numeric_limits<double>::infinity();
        } else if (aged.second < 0.0) {
            aged.second = 0.0;
        }
    }
    return result;
}

// The textbook recursion: c_k[i] = c_{k-1}[i] f / (lambda_k - lambda_i), c_k[k] the negative
// sum of the others, v = sum c_k[i] e^(-lambda_i t), cut to 0 when negative.
double PlainPathAmount(double time, std::vector<PathInfo>& path, std::uint64_t& equalRates) {
    const std::size_t k = path.size();
    PathInfo& last = path.back();
    std::vector<double>& c = last.m_coefficients;
    c.assign(k, 0.0);
    if (k == 1) {
        c[0] = 1.0;
    } else {
        const PathInfo& before = path[k - 2];
        const double feed = before.m_decayRate * before.m_branchFraction;
        double sum = 0.0;
        for (std::size_t i = 0; i + 1 < k; ++i) {
            const double gap = last.m_decayRate - path[i].m_decayRate;
            if (gap == 0.0) {
                ++equalRates;
            } else {
                c[i] = before.m_coefficients[i] * feed / gap;
            }
            sum += c[i];
        }
        c[k - 1] = -sum;
    }
    double v = 0.0;
    for (std::size_t i = 0; i + 1 < k; ++i) {
        v += c[i] * Exp(-path[i].m_decayRate * time);
    }
    v += last.m_decayRate != 0.0 ? c[k - 1] * Exp(-last.m_decayRate * time) : c[k - 1];
    return v < 0.0 ? 0.0 : v;
}

double PlainPathAmount(double time, std::vector<PathInfo>& path) {
    std::uint64_t equalRates = 0;
    return PlainPathAmount(time, path, equalRates);
}

double ChainAmount(CChainAmount& evaluator, const std::vector<double>& rates,
                   const std::vector<double>& branches, double time) {
    const std::size_t n = rates.size();
    if (n == 0) {
        return 0.0;
    }
    CWide feeds(1.0);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        feeds = feeds * (rates[j] * branches[j] * time);
    }
    return evaluator(rates, feeds, time);
}

double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time) {
    CChainAmount evaluator;
    return ChainAmount(evaluator, rates, branches, time);
}

double CPathChainAmount::operator()(const std::vector<PathInfo>& path, double time) {
    m_rates.resize(path.size());
    m_branches.resize(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        m_rates[i] = path[i].m_decayRate;
        m_branches[i] = path[i].m_branchFraction;
    }
    return ChainAmount(m_evaluator, m_rates, m_branches, time);
}

double AccuratePathAmount(double time, std::vector<PathInfo>& path, CPathChainAmount& evaluator) {
    PathInfo& last = path.back();
    last.m_survival = last.m_decayRate == 0.0 ? 1.0 : Exp(-last.m_decayRate * time);
    ExactCoefficients(path);
    if (path.size() == 1) {
        return last.m_survival;
    }
    double v = 0.0;
    if (!last.m_repeatedRates && ExactPlainSum(time, path, v)) {
        return v;
    }
    return evaluator(path, time);
}

double AccuratePathAmount(double time, std::vector<PathInfo>& path) {
    CPathChainAmount evaluator;
    return AccuratePathAmount(time, path, evaluator);
}

}  // namespace ostrel
