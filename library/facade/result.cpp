// AgeProblem, Compute and the run report: a problem aged and computed, as values.
#include "facade/result.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <sstream>
#include <utility>

#include "facade/number_text.h"
#include "neutron/neutron_emission.h"
#include "nuclide/elements.h"
#include "nuclide/ostrel_exception.h"
#include "photon/prompt_fission.h"

namespace ostrel {

namespace {

[[noreturn]] void refuse(const std::string& message) {
    throw CProblemRefusal(message);
}

// Refuses, with the nuclide named, what the conversion of the problem's units into atom
// fractions cannot do; reads the engine only.
void checkUnits(const CDecayComputer& decay, const SProblem& problem) {
    const int units = problem.units();
    if (units == CDecayComputer::ATOM_FRACTIONS) {
        return;
    }
    for (const auto& entry : decay.getInputMixture()) {
        if (problem.shareOf(entry.first) == nullptr) {
            refuse("units " + std::string(UnitsName(units)) + " apply to a whole mixture, but " +
                   entry.first.toString() + " comes from an earlier configuration");
        }
    }
    if (decay.getDatabase() == nullptr) {
        return;
    }
    for (const SProblemShare& share : problem.m_shares) {
        const CIsotopeData* data = decay.getIsotopeData(share.m_nuclide);
        const std::string name = share.m_nuclide.toString();
        if (data == nullptr) {
            refuse("no data for " + name + " in the loaded library");
        }
        if (!(data->getAtomicMass() > 0.0)) {
            refuse("no atomic mass for " + name + " in the loaded library");
        }
        const double rate = data->getDecayRate();
        if (AreActivities(units) && (!data->decays() || !(rate > 0.0 && std::isfinite(rate)))) {
            refuse(name + " is stable: it has no activity to give in " + UnitsName(units));
        }
    }
}

// Gives the decay engine the problem's shares (fractions for percent, the numbers themselves
// for activities), units and mass.
void giveInput(CDecayComputer& decay, const SProblem& problem) {
    const int units = problem.units();
    for (const SProblemShare& share : problem.m_shares) {
        decay.addInputItem(share.m_nuclide,
                           AreActivities(units) ? share.m_value : share.m_value / 100.0);
    }
    decay.setInputUnits(units);
    decay.setInputMass(problem.m_mass);
}

// The shares, as atom fractions, total a normal number above 0 and at most 1 (with the rounding
// of decimal shares): the same check for the program, the library and Python. Weight percent keep
// their total through the conversion; activities total 1.
void checkShareTotal(const CIsotopeMixture& input) {
    double total = 0.0;
    for (const auto& entry : input) {
        total += entry.second;
    }
    if (!(total > 0.0)) {
        refuse("the shares total 0 %: the problem holds no material");
    }
    // Below the smallest normal double the fractions keep too few digits (a weight share's
    // w / M, and every line and activity per gram, would be off far beyond rounding).
    if (total < std::numeric_limits<double>::min()) {
        refuse("the shares total " + NumberText(total * 100.0) + " %, too small to count with");
    }
    if (total > 1.0 + kShareTotalTolerance) {
        const double percent = total * 100.0;
        refuse("the shares total " +
               (std::isfinite(percent) ? NumberText(percent) + " %"
                                       : std::string("beyond the range of double")) +
               ", more than 100 %");
    }
}

// The mass, given or fixed by activities, is a positive normal number, and the activities of
// the mass before and after aging are finite numbers.
void checkMass(const CDecayComputer& decay) {
    if (!decay.hasInputMass()) {
        return;
    }
    const double grams = decay.getInputMass();
    if (!std::isfinite(grams)) {
        refuse("the mass the activities fix leaves the range of double");
    }
    if (grams < std::numeric_limits<double>::min()) {
        refuse("the mass the activities fix, " + NumberText(grams) +
               " g, is too small to count with");
    }
    if (const std::optional<SMassActivityFault> fault = FindMassActivityFault(decay, grams)) {
        refuse(
            fault->m_what + " of the mass, " + NumberText(fault->m_perGram) + " per gram times " +
            NumberText(grams) + " g, " +
            (fault->m_beyondRange ? "leaves the range of double" : "is too small to count with"));
    }
}

double sumAmounts(const CIsotopeMixture& mixture) {
    double sum = 0.0;
    for (const auto& entry : mixture) {
        sum += entry.second;
    }
    return sum;
}

std::string dateLine() {
    const std::time_t now = std::time(nullptr);
    const char* date = std::ctime(&now);
    // ctime gives null only for a time it cannot convert; the line still ends with a line end.
    return std::string("Ostrel Run: ") + (date != nullptr ? date : "unknown time\n");
}

std::string agedEntryLine(const CDecayComputer& decay, const CIsotope& isotope, double amount) {
    std::string line = isotope.toString() + "  " + NumberText(amount * 100.0) + "% ( from ";
    const CBatemanSolution* solution = decay.getSolution(isotope);
    if (solution == nullptr) {
        line += "Huh? No entry for this isotope in the database!";
    } else {
        for (const CIsotope& parent : solution->getChainParents()) {
            line += parent.toString() + " ";
        }
    }
    return line + ")\n";
}

std::string lineCountLine(const CPhotonComputer& photons) {
    double low = 0.0;
    double high = 0.0;
    photons.getLinesRange(low, high);
    std::string line = NumberText(photons.getNGammas()) + " lines computed";
    if (high != 0.0) {
        line += " between " + NumberText(low) + " kev and " + NumberText(high) + " kev";
    }
    return line + ".\n";
}

// The decay power block of the report: by component per gram (and of the mass), or why it is
// not available.
void appendDecayPowerLines(const CDecayComputer& decay, std::vector<std::string>& lines) {
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;
    }
    const std::string unavailable = DecayPowerUnavailableReason(decay);
    if (!unavailable.empty()) {
        lines.push_back("Decay Power: not available: " + unavailable + "\n");
        return;
    }
    const CDecayPower power = decay.getDecayPower();
    lines.push_back(std::string("Decay Power (from the ") + kDecayPowerNote + ")\n");
    lines.push_back("Alpha and Heavy Particle Power: " + NumberText(power.m_heavyParticles) +
                    " W/gm\n");
    lines.push_back("Electron and Light Particle Power: " + NumberText(power.m_lightParticles) +
                    " W/gm\n");
    lines.push_back("Photon Power: " + NumberText(power.m_electromagnetic) + " W/gm\n");
    lines.push_back("Total Decay Power: " + NumberText(power.total()) + " W/gm\n");
    if (decay.hasInputMass()) {
        lines.push_back("Total Decay Power of the Mass: " +
                        NumberText(decay.getAbsoluteDecayPower().total()) + " W\n");
    }
}

// The activity of the aged mixture per gram of input, and of the mass when it is known; none
// for an input that weighs nothing (it has no gram to count per).
void appendActivityLines(const CDecayComputer& decay, std::vector<std::string>& lines) {
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;
    }
    lines.push_back("Total Activity: " + NumberText(decay.getTotalActivity()) + " Bq/gm\n");
    if (decay.hasInputMass()) {
        lines.push_back("Total Activity of the Mass: " +
                        NumberText(decay.getTotalAbsoluteActivity()) + " Bq\n");
    }
}

// The continuous gamma spectra of the evaluation, only when an aged emitter has one: photons
// and energy of the whole spectra.
void appendContinuumLines(const CPhotonComputer& photons, std::vector<std::string>& lines) {
    if (!(photons.getGammaContinuumIntensity() > 0.0)) {
        return;
    }
    lines.push_back(
        "Total Continuous Gamma Intensity: " + NumberText(photons.getGammaContinuumIntensity()) +
        " ph/s/gm, " + NumberText(photons.getGammaContinuumEnergy() / 1000.0) +
        " MeV/s/gm (continuous gamma spectra of the evaluation)\n");
}

// The photon engine's totals with the line total given: the engines' own sum, or a result's in
// energy order whatever the order its engine keeps.
double totalIntensity(const CPhotonComputer& photons, double lineIntensity) {
    return lineIntensity + photons.getBremIntensity() + photons.getPromptFissionIntensity() +
           photons.getGammaContinuumIntensity();
}

void appendMassLines(double grams, const CPhotonComputer& photons, double lineIntensity,
                     std::vector<std::string>& lines) {
    lines.push_back("Mass: " + NumberText(grams) + " g\n");
    lines.push_back("Gamma Line Emission of the Mass: " + NumberText(lineIntensity * grams) +
                    " ph/s\n");
    if (photons.sampleBrem()) {
        lines.push_back("Bremsstrahlung Emission of the Mass: " +
                        NumberText(photons.getBremIntensity() * grams) + " ph/s\n");
    }
    if (photons.getFissionRate() > 0.0) {
        lines.push_back("Prompt Fission Photon Emission of the Mass: " +
                        NumberText(photons.getPromptFissionIntensity() * grams) + " ph/s\n");
    }
    if (photons.getGammaContinuumIntensity() > 0.0) {
        lines.push_back("Continuous Gamma Emission of the Mass: " +
                        NumberText(photons.getGammaContinuumIntensity() * grams) + " ph/s\n");
    }
    lines.push_back("Total Emission of the Mass: " +
                    NumberText(totalIntensity(photons, lineIntensity) * grams) + " ph/s\n");
    if (photons.getFissionRate() > 0.0) {
        lines.push_back("Spontaneous Fissions of the Mass: " +
                        NumberText(photons.getFissionRate() * grams) + " /s\n");
        lines.push_back("Spontaneous Fission Neutron Emission of the Mass: " +
                        NumberText(photons.getFissionNeutrons() * grams) + " n/s\n");
    }
}

// The spontaneous-fission neutrons, a block of their own after the photon totals: each
// fissioning nuclide's model and source terms, their sums, the spectrum on its bins, the
// emission of the mass; then the (alpha,n) caveat when it applies.
void appendNeutronLines(const CDecayComputer& decay, const SNeutronEmission& emission,
                        std::vector<std::string>& lines) {
    if (!emission.m_nuclides.empty()) {
        lines.push_back(
            "Spontaneous Fission Neutron Sources (n/s/gm; S = F nu1, D = F nu2, T = F nu3)\n");
        for (const SNeutronSource& source : emission.m_nuclides) {
            const SFissionNeutronModel& model = source.m_model;
            lines.push_back(source.m_isotope.toString() + "  S " + NumberText(source.m_singles) +
                            "  D " + NumberText(source.m_doubles) + "  T " +
                            NumberText(source.m_triples) + "  nu " + NumberText(model.m_nu1) + " " +
                            NumberText(model.m_nu2) + " " + NumberText(model.m_nu3) + " (" +
                            model.momentsSource() + ")  " + model.m_spectrumSource + ", mean " +
                            NumberText(model.meanEnergy()) + " MeV\n");
        }
        const SNeutronSource& total = emission.m_total;
        lines.push_back("Neutron Source Totals: S " + NumberText(total.m_singles) + "  D " +
                        NumberText(total.m_doubles) + "  T " + NumberText(total.m_triples) +
                        " n/s/gm\n");
        lines.push_back(std::string("Neutron model: ") + kFissionNeutronSources + "\n");
        const std::vector<double>& edges = FissionNeutronBinEdges();
        std::string bins = "Neutron Spectrum (n/s/gm per bin, MeV):";
        for (std::size_t k = 0; k < total.m_spectrum.size(); ++k) {
            bins += " " + NumberText(edges[k]) + "-" + NumberText(edges[k + 1]) + ": " +
                    NumberText(total.m_spectrum[k]) + ";";
        }
        lines.push_back(bins + "\n");
        if (decay.hasInputMass()) {
            const double grams = decay.getInputMass();
            lines.push_back("Neutron Source Totals of the Mass: S " +
                            NumberText(total.m_singles * grams) + "  D " +
                            NumberText(total.m_doubles * grams) + "  T " +
                            NumberText(total.m_triples * grams) + " n/s\n");
        }
    }
    if (AlphaNNeutronsLeftOut(decay)) {
        lines.push_back(std::string(kAlphaNNotCounted) + "\n");
    }
}

// Spontaneous fission, only when the aged mixture fissions: the prompt photons on their own
// line with their cut and model, the fissions, and the neutrons they emit.
void appendFissionLines(const CPhotonComputer& photons, std::vector<std::string>& lines) {
    if (!(photons.getFissionRate() > 0.0)) {
        return;
    }
    lines.push_back("Total Prompt Fission Photon Intensity: " +
                    NumberText(photons.getPromptFissionIntensity()) + " ph/s/gm (above " +
                    NumberText(kPromptFissionCut / 1000.0) + " MeV)\n");
    lines.push_back(std::string("Prompt fission photon model: ") + kPromptFissionSources + "\n");
    lines.push_back("Spontaneous Fissions: " + NumberText(photons.getFissionRate()) + " /s/gm\n");
    lines.push_back("Spontaneous Fission Neutrons: " + NumberText(photons.getFissionNeutrons()) +
                    " n/s/gm (nu-bar x fissions)\n");
}

void appendDoseLines(const std::string& what, const SDoseTotals& dose, const std::string& unit,
                     std::vector<std::string>& lines) {
    lines.push_back(what + ": uncollided fluence rate " + NumberText(dose.m_fluenceRate) +
                    " /cm2/s" + unit + ", air kerma rate " + NumberText(dose.m_airKermaRate) +
                    " uGy/h" + unit + ", H*(10) rate " + NumberText(dose.m_ambientDoseRate) +
                    " uSv/h" + unit + "\n");
}

// What leaves the body (or the bare point source) and its dose rate at the distance.
void appendEscapeLines(const SSourceEscape& escape, std::vector<std::string>& lines) {
    const std::string unit = escape.m_perGram ? " per gram" : "";
    const std::string rate = escape.m_perGram ? " ph/s/gm" : " ph/s";
    if (escape.m_hasBody) {
        lines.push_back("Source Body: " + escape.m_body + "\n");
        lines.push_back("Escaping Gamma Line Intensity: " + NumberText(escape.m_lineEscaping) +
                        rate + " of " + NumberText(escape.m_lineEmitted) + " emitted\n");
        if (!escape.m_continua.empty()) {
            lines.push_back(
                "Escaping Continuum Intensity: " + NumberText(escape.m_continuumEscaping) + rate +
                " of " + NumberText(escape.m_continuumEmitted) + " emitted\n");
        }
        lines.push_back("Total Escaping Intensity: " + NumberText(escape.totalEscaping()) + rate +
                        " of " + NumberText(escape.totalEmitted()) + " emitted\n");
    }
    if (escape.m_distance) {
        lines.push_back("Dose Rate at " + NumberText(*escape.m_distance) + " cm from the " +
                        (escape.m_hasBody ? "body's centre" : "bare point source") + "\n");
        appendDoseLines("  Gamma lines", escape.m_lineDose, unit, lines);
        if (!escape.m_continua.empty()) {
            appendDoseLines("  Continua", escape.m_continuumDose, unit, lines);
        }
        appendDoseLines("  Total", escape.totalDose(), unit, lines);
        lines.push_back(
            "  Not counted in the dose rates (below 10 keV or above 10 MeV): "
            "fluence rate " +
            NumberText(escape.totalDose().m_uncountedFluenceRate) + " /cm2/s" + unit + "\n");
    }
    lines.push_back(std::string("Attenuation: ") + kUncollidedNote + "\n");
}

// The run report of the engines, with the line total given.
std::vector<std::string> reportOf(const CDecayComputer& decay, const CPhotonComputer& photons,
                                  double lineIntensity, const SNeutronEmission& neutrons,
                                  const std::optional<SAgeAsGiven>& ageAsGiven,
                                  const SSourceEscape* escape = nullptr) {
    std::vector<std::string> lines;
    lines.push_back(dateLine());
    lines.push_back("\n");
    lines.push_back("Input Isotopes\n");
    for (const auto& entry : decay.getInputMixture()) {
        lines.push_back(entry.first.toString() + "  " + NumberText(entry.second * 100.0) + "%\n");
    }
    lines.push_back("\n");
    lines.push_back("Total: " + NumberText(sumAmounts(decay.getInputMixture()) * 100.0) + "%\n");
    lines.push_back("\n");
    const double seconds = decay.getAge();
    lines.push_back("Age: " + NumberText(seconds) + " s, " +
                    NumberText(seconds / CDecayComputer::m_secs_per_year) + " yrs \n");
    if (ageAsGiven) {
        lines.push_back("Age as given: " + NumberText(ageAsGiven->m_value) + " " +
                        ageAsGiven->m_unit + "\n");
    }
    lines.push_back("Output Isotopes\n");
    for (const auto& entry : decay.getAgedMixture()) {
        lines.push_back(agedEntryLine(decay, entry.first, entry.second));
    }
    lines.push_back("\n");
    lines.push_back("Total: " + NumberText(sumAmounts(decay.getAgedMixture()) * 100.0) + "%\n");
    lines.push_back(lineCountLine(photons));
    lines.push_back("Total Gamma Line Intensity: " + NumberText(lineIntensity) + " ph/s/gm\n");
    if (photons.sampleBrem()) {
        lines.push_back("Total Bremsstrahlung Intensity: " +
                        NumberText(photons.getBremIntensity()) + " ph/s/gm\n");
        lines.push_back(BremRangeText(photons) + "\n");
        if (const std::optional<std::string> matrix = BremMatrixText(photons)) {
            lines.push_back(*matrix + "\n");
        }
    }
    appendFissionLines(photons, lines);
    appendContinuumLines(photons, lines);
    lines.push_back("Total Intensity: " + NumberText(totalIntensity(photons, lineIntensity)) +
                    " ph/s/gm\n");
    if (decay.hasInputMass()) {
        appendMassLines(decay.getInputMass(), photons, lineIntensity, lines);
    }
    if (escape != nullptr) {
        appendEscapeLines(*escape, lines);
    }
    appendActivityLines(decay, lines);
    appendDecayPowerLines(decay, lines);
    appendNeutronLines(decay, neutrons, lines);
    return lines;
}

// Ages the engine's input by the age, and refuses a result beyond the range of double.
void ageAndCheck(CDecayComputer& decay, const SProblemAge& age) {
    const CIsotopeMixture& aged = decay.ageMixture(age.m_years);
    // Far enough back in time the decay correction of a short-lived member exceeds the range
    // of double and the engine reports its amount as infinite; every line would then be
    // infinite too, so such a problem is refused rather than run.
    if (!HasFiniteAmounts(decay.getInputMixture()) || !HasFiniteAmounts(aged)) {
        refuse(
            "the result leaves the range of double: an amount of the mixture is not a finite "
            "number");
    }
    checkMass(decay);
}

// A failure of the engine while it takes or ages the input (no database, a nuclide without
// data) refuses the problem like a malformed text, with the engine's reason.
template <typename Step>
void asRefusal(Step step) {
    try {
        step();
    } catch (const CProblemRefusal&) {
        throw;
    } catch (const COstrelException& failure) {
        throw CProblemRefusal(failure.what());
    }
}

CDiagnostics diagnosticsOf(const CDecayComputer& decay) {
    CDiagnostics diagnostics;
    if (decay.getDatabase() != nullptr) {
        diagnostics = decay.getDatabase()->getDiagnostics();
    }
    diagnostics.add(decay.getDiagnostics());
    return diagnostics;
}

bool sameShares(const std::vector<SProblemShare>& a, const std::vector<SProblemShare>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SProblemShare& x, const SProblemShare& y) {
                          return x.m_nuclide == y.m_nuclide && x.m_value == y.m_value;
                      });
}

// Whether the aging is one of the problem's material and age.
bool agesProblem(const CAging& aging, const SProblem& problem) {
    const SProblem& aged = aging.problem();
    return sameShares(aged.m_shares, problem.m_shares) && aged.units() == problem.units() &&
           aged.m_mass == problem.m_mass && aged.m_age.m_years == problem.m_age.m_years;
}

// Activities fix the mass themselves; with a body it must be the body's.
void checkBodyMassOfActivities(const SProblem& problem, const CDecayComputer& decay) {
    if (!problem.m_body.hasBody() || !AreActivities(problem.units()) || !decay.hasInputMass()) {
        return;
    }
    const double bodyMass = BodyMassOf(problem.m_body);
    const double fixed = decay.getInputMass();
    if (std::fabs(fixed - bodyMass) > kBodyMassTolerance * bodyMass) {
        refuse("the mass the activities fix, " + NumberText(fixed) +
               " g, disagrees with the body's " + NumberText(bodyMass) +
               " g (volume x density) by more than " + NumberText(kBodyMassTolerance * 100.0) +
               " %");
    }
}

using LinePointers = std::vector<const CPhotonComputer::CGammaEntryPrivate*>;

}  // namespace

// A quantity of the whole mass is its value per gram times the grams: it must stay a finite
// number, and one that is not 0 per gram must not underflow to 0 (or lose its digits).
std::optional<SMassActivityFault> FindMassActivityFault(const CDecayComputer& decay, double grams) {
    if (!(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return std::nullopt;  // weighs nothing: refused by the photon engine, no activity per gram
    }
    double input = 0.0;
    for (const auto& entry : decay.getInputActivities()) {
        input += entry.second;
    }
    const std::pair<double, const char*> totals[] = {
        {input, "the activity before aging"},
        {decay.getTotalActivity(), "the activity after aging"}};
    for (const auto& [perGram, what] : totals) {
        const double absolute = perGram * grams;
        if (!std::isfinite(absolute)) {
            return SMassActivityFault{what, perGram, true};
        }
        if (perGram > 0.0 && absolute < std::numeric_limits<double>::min()) {
            return SMassActivityFault{what, perGram, false};
        }
    }
    return std::nullopt;
}

bool HasFiniteAmounts(const CIsotopeMixture& mixture) {
    for (const auto& entry : mixture) {
        if (!std::isfinite(entry.second * 100.0)) {
            return false;
        }
    }
    return std::isfinite(sumAmounts(mixture) * 100.0);
}

// The spectrum exists only on the bins set before the lines were computed (CPhotonComputer),
// so its total says nothing of the continuum outside them.
std::string BremRangeText(const CPhotonComputer& photons) {
    const std::vector<double>& edges = photons.getBrem().m_edges;
    if (edges.size() < 2) {
        return "Bremsstrahlung not counted: no bremsstrahlung binning set";
    }
    return "Bremsstrahlung counted from " + NumberText(edges.front()) + " to " +
           NumberText(edges.back()) + " keV";
}

std::optional<std::string> BremMatrixText(const CPhotonComputer& photons) {
    if (photons.getElectronEmitters() == 0) {
        return std::nullopt;
    }
    const int matrix = photons.getBremMatrix();
    const std::string where =
        matrix > 0
            ? std::string(ElementSymbol(matrix)) + " (Z = " + std::to_string(matrix) + ")"
            : "the material as given (effective Z = " + NumberText(photons.getBremEffectiveZ()) +
                  ")";
    return "Bremsstrahlung of electrons stopping in " + where +
           "; emitters computed from their electrons: " +
           std::to_string(photons.getElectronEmitters());
}

SProblemAge AgeInYears(double years) {
    SProblemAge age;
    age.m_years = years;
    age.m_seconds = years * CDecayComputer::m_secs_per_year;
    return age;
}

void AgeProblemOn(CDecayComputer& decay, const SProblem& problem) {
    asRefusal([&] {
        checkUnits(decay, problem);
        giveInput(decay, problem);
        decay.normalizeInputUnits();
        checkShareTotal(decay.getInputMixture());
        ageAndCheck(decay, problem.m_age);
    });
}

std::vector<std::string> EscapeReportLines(const SSourceEscape& escape) {
    std::vector<std::string> lines;
    appendEscapeLines(escape, lines);
    return lines;
}

std::vector<std::string> RunReport(const CDecayComputer& decay, const CPhotonComputer& photons,
                                   const std::optional<SAgeAsGiven>& ageAsGiven) {
    return reportOf(decay, photons, photons.getLineIntensity(), ComputeNeutronEmission(decay),
                    ageAsGiven);
}

CAging AgeProblem(const SProblem& problem, const CIsotopeDatabase& database,
                  const CancelCheck& cancelCheck) {
    auto decay = std::make_shared<CDecayComputer>();
    decay->initialize(&database);
    decay->setCancelCheck(cancelCheck);
    AgeProblemOn(*decay, problem);
    CAging aging;
    aging.m_problem = std::make_shared<const SProblem>(problem);
    aging.m_diagnostics = diagnosticsOf(*decay);
    aging.m_decay = std::move(decay);
    return aging;
}

// The engine's copy keeps its aging plan, so only the aging itself is done again.
CAging CAging::agedTo(const SProblemAge& age) const {
    auto decay = std::make_shared<CDecayComputer>(*m_decay);
    asRefusal([&] { ageAndCheck(*decay, age); });
    auto problem = std::make_shared<SProblem>(*m_problem);
    problem->m_age = age;
    CAging aging;
    aging.m_problem = std::move(problem);
    aging.m_diagnostics = diagnosticsOf(*decay);
    aging.m_decay = std::move(decay);
    return aging;
}

CResult Compute(const SProblem& problem, const CAging& aging, ELineOrder order) {
    return Compute(problem, aging, order,
                   problem.m_body.hasBody() ? SharedAttenuationData("") : nullptr);
}

CResult Compute(const SProblem& problem, const CAging& aging, ELineOrder order,
                std::shared_ptr<const CAttenuationData> attenuation) {
    if (!agesProblem(aging, problem)) {
        throw COstrelException(
            "the aging given to Compute is not of the problem's material and age");
    }
    auto photons = std::make_shared<CPhotonComputer>(aging.decay());
    photons->sampleBrem(problem.brem());
    photons->setBremMatrix(problem.m_matrix.value_or(0));
    if (problem.m_lineRange) {
        photons->setLinesRange(problem.m_lineRange->m_low, problem.m_lineRange->m_high);
    }
    if (!problem.m_bremEdges.empty()) {
        photons->setBinning(CPhotonComputer::BREM, problem.m_bremEdges);
    }
    if (!problem.m_gammaEdges.empty()) {
        photons->setBinning(CPhotonComputer::LINES, problem.m_gammaEdges);
    }
    photons->computeGammas(0);
    CResult result(aging);
    result.m_problem = std::make_shared<const SProblem>(problem);
    result.m_lineIntensity = photons->getLineIntensity();
    result.m_byEnergy = std::make_shared<const LinePointers>(photons->getGammaList());
    result.m_derived = std::make_shared<CResult::SDerived>();
    if (order == ELineOrder::kByIntensity) {
        photons->computeGammas(1);
    }
    result.m_order = order;
    result.m_diagnostics = diagnosticsOf(aging.decay());
    if (!problem.m_body.empty()) {
        checkBodyMassOfActivities(problem, aging.decay());
        result.m_escape = std::make_shared<const SSourceEscape>(
            ComputeSourceEscape(problem.m_body, aging.decay().getAgedMixture(), *result.m_byEnergy,
                                *photons, result.mass(), attenuation.get()));
    }
    result.m_attenuation = std::move(attenuation);
    result.m_photons = std::move(photons);
    return result;
}

CResult Compute(const SProblem& problem, const CIsotopeDatabase& database, ELineOrder order) {
    return Compute(problem, AgeProblem(problem, database), order);
}

struct CResult::SDerived {
    std::once_flag m_byIntensityOnce;
    LinePointers m_byIntensity;
    std::once_flag m_neutronsOnce;
    SNeutronEmission m_neutrons;
    std::once_flag m_reportOnce;
    std::vector<std::string> m_report;
};

// Stable, from the energy order: equal intensities keep their energy order, as in the engine's
// own sort by intensity.
CLineList CResult::linesByIntensity() const {
    std::call_once(m_derived->m_byIntensityOnce, [this] {
        LinePointers lines = *m_byEnergy;
        std::stable_sort(lines.begin(), lines.end(),
                         &CPhotonComputer::CGammaEntryPrivate::IntensityCompare);
        m_derived->m_byIntensity = std::move(lines);
    });
    return CLineList(m_derived->m_byIntensity, decay());
}

const SNeutronEmission& CResult::neutronEmission() const {
    std::call_once(m_derived->m_neutronsOnce,
                   [this] { m_derived->m_neutrons = ComputeNeutronEmission(decay()); });
    return m_derived->m_neutrons;
}

// The report asks for the solutions of every aged nuclide, more than most callers need.
const std::vector<std::string>& CResult::reportLines() const {
    std::call_once(m_derived->m_reportOnce, [this] {
        m_derived->m_report = reportOf(decay(), photons(), m_lineIntensity, neutronEmission(),
                                       problem().m_age.m_asGiven, escape());
    });
    return m_derived->m_report;
}

CResult ViewOfEngines(SProblem problem, const CDecayComputer& decay, const CPhotonComputer& photons,
                      CDiagnostics diagnostics) {
    // Shared pointers that own nothing: the caller keeps the engines.
    CAging aging;
    aging.m_problem = std::make_shared<const SProblem>(std::move(problem));
    aging.m_decay = std::shared_ptr<const CDecayComputer>(std::shared_ptr<void>(), &decay);
    aging.m_diagnostics = diagnostics;
    CResult result(aging);
    result.m_problem = aging.m_problem;
    result.m_photons = std::shared_ptr<const CPhotonComputer>(std::shared_ptr<void>(), &photons);
    result.m_lineIntensity = photons.getLineIntensity();
    LinePointers byEnergy = photons.getGammaList();
    std::stable_sort(byEnergy.begin(), byEnergy.end(),
                     &CPhotonComputer::CGammaEntryPrivate::EnergyCompare);
    result.m_byEnergy = std::make_shared<const LinePointers>(std::move(byEnergy));
    result.m_derived = std::make_shared<CResult::SDerived>();
    result.m_diagnostics = std::move(diagnostics);
    return result;
}

std::optional<double> CResult::mass() const {
    return decay().hasInputMass() ? std::optional<double>(decay().getInputMass()) : std::nullopt;
}

SLineSelection CResult::selectLines(const std::vector<double>& energies, double width) const {
    SLineSelection selection;
    photons().selectedLines(energies, width, selection.m_discrete, selection.m_binned);
    return selection;
}

std::string CResult::report(const std::string& prefix) const {
    std::string text;
    for (const std::string& line : reportLines()) {
        text += prefix + line;
    }
    return text;
}

CResult CResult::agedTo(const SProblemAge& age) const {
    SProblem problem = *m_problem;
    problem.m_age = age;
    return Compute(problem, m_aging.agedTo(age), m_order, m_attenuation);
}

}  // namespace ostrel
