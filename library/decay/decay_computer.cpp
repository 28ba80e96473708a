// CDecayComputer: input and aged mixtures, decay-chain enumeration and aging along the paths.
#include "decay/decay_computer.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "decay/path_amount.h"
#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

// The record of a nuclide on a decay path; parent is the member before it, if any.
const CIsotopeData& RecordOf(const CIsotopeDatabase& database, const CIsotope& isotope,
                             const CIsotope* parent) {
    const CIsotopeData* data = database.getIsotopeData(isotope);
    if (data == nullptr) {
        throw COstrelException(NoDataReason(isotope, parent));
    }
    return *data;
}

// The record of an input nuclide for a unit conversion; the library exception, as for every
// input nuclide without data, when there is none or it lacks what the conversion needs.
const CIsotopeData& ConvertibleRecord(const CIsotopeDatabase& database, const CIsotope& isotope,
                                      bool needsHalfLife) {
    const CIsotopeData* data = database.getIsotopeData(isotope);
    if (data == nullptr) {
        throw COstrelException(NoDataReason(isotope));
    }
    if (!(data->getAtomicMass() > 0.0)) {
        throw COstrelException("no atomic mass for " + isotope.toString() +
                               " in the loaded library");
    }
    // A nuclide without decay modes or fission is stable whatever its half-life field holds.
    const double rate = data->getDecayRate();
    if (needsHalfLife && (!data->decays() || !(rate > 0.0 && std::isfinite(rate)))) {
        throw COstrelException(isotope.toString() + " is stable: it has no activity to give");
    }
    return *data;
}

// Atom fractions from mass fractions w: x = W (w/M) / sum(w/M), W = sum w. Mass fractions are
// atom fractions weighted by the atomic mass, so dividing by it and renormalising inverts that.
void MassToAtomFractions(const CIsotopeDatabase& database, CIsotopeMixture& mixture) {
    double given = 0.0;
    double moles = 0.0;
    std::map<CIsotope, double> perMass;
    for (const auto& [isotope, fraction] : mixture) {
        const double m = ConvertibleRecord(database, isotope, false).getAtomicMass();
        perMass[isotope] = fraction / m;
        given += fraction;
        moles += fraction / m;
    }
    if (!std::isfinite(given) || !std::isfinite(moles)) {
        throw COstrelException("the shares add up beyond the range of double");
    }
    for (auto& [isotope, fraction] : mixture) {
        fraction = moles > 0.0 ? given * (perMass[isotope] / moles) : 0.0;
    }
}

// Atom fractions from activities: N = A / lambda atoms of each nuclide, x = N / sum N. Returns
// the grams those atoms weigh, sum(N M) / N_A.
double ActivitiesToAtomFractions(const CIsotopeDatabase& database, CIsotopeMixture& mixture,
                                 double becquerelsPerUnit) {
    std::map<CIsotope, double> atoms;
    double totalAtoms = 0.0;
    double gramMoles = 0.0;  // sum of N M: grams times Avogadro's number
    for (const auto& [isotope, activity] : mixture) {
        const CIsotopeData& data = ConvertibleRecord(database, isotope, true);
        const double n = activity * becquerelsPerUnit / data.getDecayRate();
        atoms[isotope] = n;
        totalAtoms += n;
        gramMoles += n * data.getAtomicMass();
    }
    if (!std::isfinite(totalAtoms) || !std::isfinite(gramMoles)) {
        throw COstrelException("the activities give more atoms than a double counts");
    }
    for (auto& [isotope, fraction] : mixture) {
        fraction = totalAtoms > 0.0 ? atoms[isotope] / totalAtoms : 0.0;
    }
    return gramMoles / CDecayComputer::m_avogadro;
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
    ++m_agingCount;
    m_diagnostics.clear();
    m_database = database;
    m_inputMixture.setDatabase(database);
    m_agedMixture.clear();
    m_agedMixture.setDatabase(database);
    m_solutions.m_map.clear();
    m_inputUnits = ATOM_FRACTIONS;
    m_inputMass.reset();
    m_age = 0.0;
    m_planBuilt = false;
}

void CDecayComputer::addInputItem(const CIsotope& isotope, double amount) {
    m_inputMixture[isotope] = amount;
    m_planBuilt = false;
}

void CDecayComputer::clear() {
    m_inputMixture.clear();
    m_planBuilt = false;
}

// Without a database there is no record of anything: nullptr rather than a crash.
const CIsotopeData* CDecayComputer::getIsotopeData(const CIsotope& isotope) const {
    return m_database == nullptr ? nullptr : m_database->getIsotopeData(isotope);
}

// After an aging a solution is made when it is first asked for (a photon engine asks for its
// emitters' only).
const CBatemanSolution* CDecayComputer::getSolution(const CIsotope& isotope) const {
    const std::lock_guard<std::mutex> lock(m_solutions.m_mutex);
    const auto found = m_solutions.m_map.find(isotope);
    if (found != m_solutions.m_map.end()) {
        return &found->second;
    }
    if (!m_planBuilt) {
        return nullptr;
    }
    std::optional<CBatemanSolution> made = m_plan.solution(isotope);
    if (!made) {
        return nullptr;
    }
    return &m_solutions.m_map.emplace(isotope, std::move(*made)).first->second;
}

void CDecayComputer::setCancelCheck(CancelCheck check) {
    m_cancelCheck = check;
    m_plan.setCancelCheck(std::move(check));
}

CDecayComputer::DecayChains CDecayComputer::computeDecayChains(const CIsotope& isotope) const {
    if (m_database == nullptr) {
        throw COstrelException(kNoDatabase);
    }
    DecayChains chains(1);
    // Extends the last chain of the set from nuclide x; depth first over the decay modes.
    auto extend = [&](auto& self, const CIsotope& x) -> void {
        const DecayChain& sofar = chains.back();
        const CIsotopeData& data =
            RecordOf(*m_database, x, sofar.empty() ? nullptr : &sofar.back().m_isotope);
        if (!data.decays()) {
            chains.back().push_back({x, nullptr});
            return;
        }
        const DecayChain common = chains.back();
        bool first = true;
        data.forEachBranch([&](const CDecayMode& mode) {
            if (!first) {
                chains.push_back(common);
            }
            first = false;
            chains.back().push_back({x, &mode});
            self(self, mode.getDaughter());
        });
    };
    extend(extend, isotope);
    return chains;
}

void CDecayComputer::normalizeInputUnits() {
    if (m_inputUnits == ATOM_FRACTIONS) {
        return;
    }
    if (m_database == nullptr) {
        throw COstrelException(kNoDatabase);
    }
    // Converted on a copy, so a refusal leaves the input as it was.
    CIsotopeMixture converted = m_inputMixture;
    std::optional<double> mass = m_inputMass;
    switch (m_inputUnits) {
        case MASS_FRACTIONS:
            MassToAtomFractions(*m_database, converted);
            break;
        case BECQUERELS:
            mass = ActivitiesToAtomFractions(*m_database, converted, 1.0);
            break;
        case CURIES:
            mass = ActivitiesToAtomFractions(*m_database, converted, m_becquerels_per_curie);
            break;
        default:
            throw COstrelException("unknown code " + std::to_string(m_inputUnits) +
                                   " of the input units (0 atom, 1 weight, 2 Bq, 3 Ci)");
    }
    m_inputMixture = converted;
    m_inputMass = mass;
    m_inputUnits = ATOM_FRACTIONS;
}

// The input's mean atomic mass M, g/mol: one gram of input holds N_A / M atoms (the photon
// engine counts per gram the same way).
double CDecayComputer::meanInputMass() const {
    const double meanMass = m_inputMixture.computeAverageMass();
    if (!(meanMass > 0.0 && std::isfinite(meanMass))) {
        throw COstrelException("the input weighs nothing, so it has no activity per gram");
    }
    return meanMass;
}

double CDecayComputer::inputMassOrThrow() const {
    if (!m_inputMass) {
        throw COstrelException(
            "no mass of the input is known: give one ('mass <grams>') or the activities");
    }
    return *m_inputMass;
}

std::map<CIsotope, double> CDecayComputer::activitiesOf(const CIsotopeMixture& mixture) const {
    std::map<CIsotope, double> activities;
    if (mixture.empty()) {
        return activities;
    }
    const double meanMass = meanInputMass();
    for (const auto& [isotope, amount] : mixture) {
        const CIsotopeData* data = getIsotopeData(isotope);
        const bool decays = data != nullptr && data->decays();
        // Amounts and the mean mass scale together with the shares, so their quotient is
        // moderate however huge or tiny the shares are; taken first, it keeps the product finite.
        activities[isotope] =
            decays ? data->getDecayRate() * (amount / meanMass) * m_avogadro : 0.0;
    }
    return activities;
}

std::map<CIsotope, double> CDecayComputer::getActivities() const {
    return activitiesOf(m_agedMixture);
}

std::map<CIsotope, double> CDecayComputer::getInputActivities() const {
    return activitiesOf(m_inputMixture);
}

double CDecayComputer::getActivity(const CIsotope& isotope) const {
    const std::map<CIsotope, double> activities = getActivities();
    const auto found = activities.find(isotope);
    return found == activities.end() ? 0.0 : found->second;
}

double CDecayComputer::getTotalActivity() const {
    double total = 0.0;
    for (const auto& entry : getActivities()) {
        total += entry.second;
    }
    return total;
}

double CDecayComputer::getAbsoluteActivity(const CIsotope& isotope) const {
    return getActivity(isotope) * inputMassOrThrow();
}

double CDecayComputer::getTotalAbsoluteActivity() const {
    return getTotalActivity() * inputMassOrThrow();
}

std::map<CIsotope, CDecayPower> CDecayComputer::getDecayPowers() const {
    std::map<CIsotope, CDecayPower> powers;
    for (const auto& [isotope, activity] : getActivities()) {
        const CIsotopeData* data = getIsotopeData(isotope);
        if (data == nullptr || !data->hasMeanDecayEnergies() || !(activity > 0.0)) {
            continue;
        }
        const SMeanDecayEnergies& energies = data->getMeanDecayEnergies();
        const double joulesPerGram = activity * kJoulesPerElectronvolt;  // per eV per decay
        powers[isotope] = CDecayPower{joulesPerGram * energies.heavyParticles,
                                      joulesPerGram * energies.lightParticles,
                                      joulesPerGram * energies.electromagnetic};
    }
    return powers;
}

CDecayPower CDecayComputer::getDecayPower() const {
    CDecayPower total;
    for (const auto& entry : getDecayPowers()) {
        total.m_heavyParticles += entry.second.m_heavyParticles;
        total.m_lightParticles += entry.second.m_lightParticles;
        total.m_electromagnetic += entry.second.m_electromagnetic;
    }
    return total;
}

CDecayPower CDecayComputer::getAbsoluteDecayPower() const {
    const CDecayPower perGram = getDecayPower();
    const double mass = inputMassOrThrow();
    return CDecayPower{perGram.m_heavyParticles * mass, perGram.m_lightParticles * mass,
                       perGram.m_electromagnetic * mass};
}

std::string DecayPowerUnavailableReason(const CDecayComputer& decay) {
    const std::vector<CIsotope> missing = decay.getNuclidesWithoutDecayEnergies();
    if (missing.empty()) {
        return {};
    }
    constexpr std::size_t kNamed = 5;
    std::string names;
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i) {
        names += (i == 0 ? "" : ", ") + missing[i].toString();
    }
    if (missing.size() > kNamed) {
        names += " and " + std::to_string(missing.size() - kNamed) + " more";
    }
    return "the data directory gives no mean decay energies for " + names;
}

std::vector<CIsotope> CDecayComputer::getNuclidesWithoutDecayEnergies() const {
    std::vector<CIsotope> missing;
    for (const auto& [isotope, activity] : getActivities()) {
        const CIsotopeData* data = getIsotopeData(isotope);
        if (activity > 0.0 && (data == nullptr || !data->hasMeanDecayEnergies())) {
            missing.push_back(isotope);
        }
    }
    return missing;
}

const CIsotopeMixture& CDecayComputer::ageMixture(double years) {
    if (m_database == nullptr) {
        throw COstrelException(kNoDatabase);
    }
    ++m_agingCount;
    m_diagnostics.clear();
    const double time = years * m_secs_per_year;
    // The input is compared as well, so that no way of changing it leaves a stale plan.
    try {
        if (!m_planBuilt || !m_plan.isBuiltFor(m_inputMixture)) {
            m_planBuilt = false;
            m_solutions.m_map.clear();
            m_agedMixture.clear();
            m_plan.build(*m_database, m_inputMixture);
            m_planBuilt = true;
        }
        m_plan.age(time, m_chainAmount, m_agedMixture);
    } catch (const CCancelled&) {
        // Half aged, the mixture would pass for a result; a plan half built is rebuilt.
        m_agedMixture.clear();
        throw;
    }
    m_diagnostics.add(EDiagnosticTopic::AGING, kEqualHalflivesMessage, m_plan.equalRateCount());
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

}  // namespace ostrel
