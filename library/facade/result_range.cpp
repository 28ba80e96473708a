// NonFiniteResult: the scan of a computed run for numbers beyond the range of double.
#include "facade/result_range.h"

#include <cmath>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "neutron/neutron_emission.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

using Finding = std::optional<std::string>;

// The quantity comes in as a noun phrase and the sentence gets no full stop, because
// CResultRangeError puts its own lead before the text and the stop after it.
std::string notFinite(const std::string& what) {
    return what + " is not a finite number";
}

// A per-gram value, which the outputs also write for the whole mass when one is known.
Finding checkValue(double perGram, const std::optional<double>& grams, const std::string& what) {
    // The per-gram value is tested before the mass comes in, so a value that is infinite or NaN by
    // itself is reported without a mass in its name.
    if (!std::isfinite(perGram)) {
        return notFinite(what);
    }
    // Both factors can be finite and the product not: 1e300 per gram for 1e10 g would be 1e310,
    // above the largest double of about 1.8e308, and becomes infinity. Only then does the text
    // name the mass.
    if (grams && !std::isfinite(perGram * *grams)) {
        std::ostringstream text;
        text << what << " for the mass of " << *grams << " g";
        return notFinite(text.str());
    }
    return std::nullopt;
}

Finding scanAmounts(const CDecayComputer& decay) {
    if (!HasFiniteAmounts(decay.getInputMixture()) || !HasFiniteAmounts(decay.getAgedMixture())) {
        return notFinite("an amount of the mixture");
    }
    const double seconds = decay.getAge();
    if (!std::isfinite(seconds) || !std::isfinite(seconds / CDecayComputer::m_secs_per_year)) {
        return notFinite("the age");
    }
    return std::nullopt;
}

// An input that weighs nothing has no activity per gram, and no output gives one.
Finding scanActivities(const CDecayComputer& decay, const std::optional<double>& grams) {
    // Written as a negated comparison so that a NaN average mass takes this exit too, as zero
    // does; a plain "<= 0.0" would let NaN through.
    if (!(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return std::nullopt;
    }
    try {
        // The mass is held back from both of these passes by std::nullopt, so a finding here
        // concerns a per-gram activity or a per-gram sum. The mass is taken up by the fault check
        // below.
        if (Finding found =
                NonFiniteActivity(decay.getInputActivities(), "input mixture", std::nullopt)) {
            return found;
        }
        if (Finding found =
                NonFiniteActivity(decay.getActivities(), "aged mixture", std::nullopt)) {
            return found;
        }
        // The activities of the mass, by the check the aging refused the problem with.
        const std::optional<SMassActivityFault> fault =
            grams ? FindMassActivityFault(decay, *grams) : std::nullopt;
        // A fault that is not marked beyond range gives no finding. For one that is, checkValue
        // multiplies again, so the text appears only when m_perGram or its product with the grams
        // is not finite. A fault exists only where grams does.
        return fault && fault->m_beyondRange ? checkValue(fault->m_perGram, grams, fault->m_what)
                                             : std::nullopt;
    } catch (const COstrelException&) {
        // An exception of the decay engine counts as nothing found, and NonFiniteAging then goes
        // on to the decay power.
        return std::nullopt;
    }
}

// The decay power: each nuclide's components and the sums by component and in total. Energies
// of some MeV times an activity near the top of double overflow where the activity does not.
Finding scanDecayPower(const CDecayComputer& decay, const std::optional<double>& grams) {
    if (!(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return std::nullopt;
    }
    try {
        CDecayPower sum;
        for (const auto& [nuclide, power] : decay.getDecayPowers()) {
            const std::string what = "the decay power of " + nuclide.toString();
            // The components are tested before they enter the sums, so a value that is already
            // infinite is reported under its nuclide and not under the mixture.
            for (const double value :
                 {power.m_heavyParticles, power.m_lightParticles, power.m_electromagnetic}) {
                if (Finding found = checkValue(value, grams, what)) {
                    return found;
                }
            }
            // Only finite terms arrive here, so a sum that fails below has overflowed in the
            // adding.
            sum.m_heavyParticles += power.m_heavyParticles;
            sum.m_lightParticles += power.m_lightParticles;
            sum.m_electromagnetic += power.m_electromagnetic;
        }
        // The total comes after its components because it can overflow where they do not: three
        // components of 1e308 each are finite, but 3e308 is not.
        for (const double value :
             {sum.m_heavyParticles, sum.m_lightParticles, sum.m_electromagnetic, sum.total()}) {
            if (Finding found = checkValue(value, grams, "the decay power of the aged mixture")) {
                return found;
            }
        }
    } catch (const COstrelException&) {
        return std::nullopt;
    }
    return std::nullopt;
}

// In energy order, whatever order the photon engine keeps.
Finding scanLines(const CResult& result, const std::optional<double>& grams) {
    // Held in a local so that begin() and end() belong to one and the same list.
    const CLineList lines = result.linesByEnergy();
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        // An energy does not grow with the mass, so it is tested alone; the intensity below goes
        // through checkValue with the grams.
        if (!std::isfinite(line->getEnergy())) {
            return notFinite("a gamma-ray energy");
        }
        if (Finding found = checkValue(line->getIntensity(), grams, "a gamma-ray intensity")) {
            return found;
        }
    }
    return std::nullopt;
}

// Edges, contents (entry 0 stands below the first edge) and their sum, as the exports write it.
Finding scanSpectrum(const CPhotonComputer::CBinnedData& spectrum, const std::string& name,
                     const std::optional<double>& grams) {
    // Edges are energies, so the grams play no part in their test.
    for (const double edge : spectrum.m_edges) {
        if (!std::isfinite(edge)) {
            return notFinite("a bin edge of the " + name);
        }
    }
    // The sum is formed anew from the entries, and the spectrum's own m_total is tested after it.
    // Either can fail without the other, and both are reported under the same name.
    double sum = 0.0;
    for (const double content : spectrum.m_values) {
        if (Finding found = checkValue(content, grams, "a bin of the " + name)) {
            return found;
        }
        sum += content;
    }
    if (Finding found = checkValue(sum, grams, "the binned total of the " + name)) {
        return found;
    }
    return checkValue(spectrum.m_total, grams, "the binned total of the " + name);
}

Finding scanTotals(const CResult& result, const std::optional<double>& grams) {
    const CPhotonComputer& photons = result.photons();
    // The order decides which name is reported when several fail. The total intensity stands last,
    // so an overflow in one of the totals above it is reported under that total's own name.
    const std::pair<double, const char*> totals[] = {
        {result.lineIntensity(), "the total gamma line intensity"},
        {photons.getBremIntensity(), "the total bremsstrahlung intensity"},
        {photons.getPromptFissionIntensity(), "the total prompt fission photon intensity"},
        {photons.getGammaContinuumIntensity(), "the total continuous gamma intensity"},
        {photons.getFissionRate(), "the spontaneous fission rate"},
        {photons.getFissionNeutrons(), "the spontaneous fission neutron emission"},
        {result.totalIntensity(), "the total intensity"}};
    for (const auto& [value, name] : totals) {
        if (Finding found = checkValue(value, grams, name)) {
            return found;
        }
    }
    return std::nullopt;
}

// The spontaneous-fission neutron source terms of each nuclide and in total, and the bins of
// the total spectrum.
Finding scanNeutrons(const SNeutronEmission& emission, const std::optional<double>& grams) {
    // Pointers into emission, which outlives this call, let the nuclides and the total share one
    // loop without copying their spectra.
    std::vector<const SNeutronSource*> sources;
    for (const SNeutronSource& part : emission.m_nuclides) {
        sources.push_back(&part);
    }
    // The total goes in last, so a nuclide whose own term is not finite is named before the
    // mixture is.
    sources.push_back(&emission.m_total);
    for (const SNeutronSource* terms : sources) {
        // The total is told from the nuclides by its address, not by its content. This works only
        // while the list holds pointers into emission itself; copies would be named by their
        // isotope.
        const std::string of = terms == &emission.m_total ? std::string(" of the mixture")
                                                          : " of " + terms->m_isotope.toString();
        const std::pair<double, std::string> values[] = {
            {terms->m_fissions, "the spontaneous fission rate" + of},
            {terms->m_singles, "the neutron singles source term" + of},
            {terms->m_doubles, "the neutron doubles source term" + of},
            {terms->m_triples, "the neutron triples source term" + of}};
        for (const auto& [value, name] : values) {
            if (Finding found = checkValue(value, grams, name)) {
                return found;
            }
        }
    }
    // Of the spectra only the one of m_total is looked at, bin by bin and without a sum.
    for (const double bin : emission.m_total.m_spectrum) {
        if (Finding found = checkValue(bin, grams, "a bin of the fission neutron spectrum")) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

// Expects a finding as the scans word it, without a closing full stop: "the mass is not a finite
// number" becomes "The result leaves the range of double: the mass is not a finite number."
CResultRangeError::CResultRangeError(const std::string& what)
    : std::runtime_error("The result leaves the range of double: " + what + ".") {}

// Each activity, and their sum in nuclide order as the outputs sum them.
std::optional<std::string> NonFiniteActivity(const std::map<CIsotope, double>& activities,
                                             const std::string& mixture,
                                             std::optional<double> grams) {
    double total = 0.0;
    for (const auto& [nuclide, activity] : activities) {
        const std::string what = "the activity of " + nuclide.toString() + " in the " + mixture;
        if (Finding found = checkValue(activity, grams, what)) {
            return found;
        }
        // Adding after the test keeps the running total free of values already refused. It can
        // still overflow: two activities of 1e308 each pass, and their total of 2e308 becomes
        // infinity.
        total += activity;
    }
    return checkValue(total, grams, "the total activity of the " + mixture);
}

std::optional<std::string> NonFiniteAging(const CAging& aging, std::optional<double> grams) {
    // The mass has to be tested before anything is multiplied by it. With an infinite mass even a
    // zero activity gives NaN, and the finding would blame that activity instead of the mass.
    if (grams && !std::isfinite(*grams)) {
        return notFinite("the mass");
    }
    const CDecayComputer& decay = aging.decay();
    // The scans run from the amounts to the quantities derived from them, and the first finding
    // ends the run.
    if (Finding found = scanAmounts(decay)) {
        return found;
    }
    if (Finding found = scanActivities(decay, grams)) {
        return found;
    }
    return scanDecayPower(decay, grams);
}

std::optional<std::string> NonFiniteAging(const CAging& aging) {
    const CDecayComputer& decay = aging.decay();
    // getInputMass() is asked only when hasInputMass() holds; otherwise the empty optional limits
    // the scan to per-gram values.
    return NonFiniteAging(
        aging, decay.hasInputMass() ? std::optional<double>(decay.getInputMass()) : std::nullopt);
}

std::optional<std::string> NonFiniteResult(const CResult& result, std::optional<double> grams) {
    const CPhotonComputer& photons = result.photons();
    // The aging goes first, which also settles that the grams are finite before the photon and
    // neutron scans multiply by them.
    if (Finding found = NonFiniteAging(result.aging(), grams)) {
        return found;
    }
    if (Finding found = scanLines(result, grams)) {
        return found;
    }
    // The name is set into phrases such as "a bin of the ...", so it is passed without an article.
    if (Finding found = scanSpectrum(photons.getBrem(), "bremsstrahlung", grams)) {
        return found;
    }
    if (Finding found = scanSpectrum(photons.getPromptFission(), "prompt fission photons", grams)) {
        return found;
    }
    if (Finding found =
            scanSpectrum(photons.getGammaContinuum(), "continuous gamma spectra", grams)) {
        return found;
    }
    if (Finding found = scanSpectrum(photons.getBinnedGammas(), "binned gamma lines", grams)) {
        return found;
    }
    if (Finding found = scanTotals(result, grams)) {
        return found;
    }
    // The neutron terms are the last stage, so an empty answer from here means that no earlier
    // stage found anything either.
    return scanNeutrons(result.neutronEmission(), grams);
}

std::optional<std::string> NonFiniteResult(const CResult& result) {
    // An empty mass() means that only the per-gram values are tested.
    return NonFiniteResult(result, result.mass());
}

void CheckResultRange(const CResult& result) {
    // The finding is both the condition and the message: an empty optional lets the call return
    // without effect.
    if (const Finding found = NonFiniteResult(result)) {
        throw CResultRangeError(*found);
    }
}

std::optional<std::string> NonFiniteResult(const COstrel& source, std::optional<double> grams) {
    return NonFiniteResult(source.result(), grams);
}

std::optional<std::string> NonFiniteResult(const COstrel& source) {
    return NonFiniteResult(source.result());
}

void CheckResultRange(const COstrel& source) {
    CheckResultRange(source.result());
}

}  // namespace ostrel
