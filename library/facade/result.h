// CAging, CResult and Compute: a problem aged and computed against a database, as values.
//
//     const ostrel::SProblem problem = ostrel::ParseProblemText("Co60 100 age 5");
//     const ostrel::CResult result = ostrel::Compute(problem, *database);
//     for (const auto& line : result.linesByEnergy()) {
//         std::cout << line.getEnergy() << " keV " << line.getIntensity() << " ph/s/g\n";
//     }
//     std::cout << result.report();
//     const ostrel::CResult later = result.agedTo(ostrel::AgeInYears(10.0));
//
// A result never changes once computed: its engines are const and shared by its copies, so
// copies are cheap and any number of threads may read one result at once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decay/cancel_check.h"
#include "decay/decay_computer.h"
#include "facade/problem.h"
#include "facade/source_escape.h"
#include "neutron/neutron_emission.h"
#include "nuclide/diagnostics.h"
#include "photon/photon_computer.h"

namespace ostrel {

// Whether every amount of the mixture and its total in percent, as the run report prints
// them, are finite numbers: a problem whose input or aged mixture fails this leaves the range
// of double and is refused.
bool HasFiniteAmounts(const CIsotopeMixture& mixture);

// A total activity of the input's mass, before or after aging (Bq per gram times the grams),
// that leaves the range of double, or that is above 0 per gram and falls below the smallest
// normal double. The one check of a mass's activities: AgeProblem refuses a problem with it,
// NonFiniteResult names it for the mass it is given. None for an input that weighs nothing.
struct SMassActivityFault {
    std::string m_what;         // "the activity before aging", "the activity after aging"
    double m_perGram = 0.0;     // Bq per gram
    bool m_beyondRange = true;  // false: too small to count with
};
std::optional<SMassActivityFault> FindMassActivityFault(const CDecayComputer& decay, double grams);

// The energy range the bremsstrahlung total covers: the edges of the bremsstrahlung binning,
// for the line after that total in the report and the program's summary.
std::string BremRangeText(const CPhotonComputer& photons);
// The matrix the electrons of the bremsstrahlung stopped in: the element named, or the
// material as given with its effective atomic number, and how many emitters' spectra were
// computed from their electrons. None when no emitter's were (data without electron spectra).
std::optional<std::string> BremMatrixText(const CPhotonComputer& photons);

// The age of a number of years without a unit, as the language reads "age 10".
SProblemAge AgeInYears(double years);

class CResult;

// A problem's mixture aged: the decay engine after the aging, const from then on and shared by
// the copies. The photon settings and binnings of the problem play no part in it.
class CAging {
  public:
    const SProblem& problem() const { return *m_problem; }
    const CDecayComputer& decay() const { return *m_decay; }
    // The database's messages up to the aging, and the aging's own.
    const CDiagnostics& diagnostics() const { return m_diagnostics; }
    const CIsotopeDatabase& database() const { return *m_decay->getDatabase(); }

    // The same mixture at another age, from the decay network already prepared (its paths and
    // coefficients are not worked out again). Throws CProblemRefusal as AgeProblem does.
    CAging agedTo(const SProblemAge& age) const;

  private:
    friend CAging AgeProblem(const SProblem&, const CIsotopeDatabase&, const CancelCheck&);
    friend class CResult;
    friend CResult ViewOfEngines(SProblem, const CDecayComputer&, const CPhotonComputer&,
                                 CDiagnostics);
    CAging() = default;

    std::shared_ptr<const SProblem> m_problem;
    std::shared_ptr<const CDecayComputer> m_decay;
    CDiagnostics m_diagnostics;
};

// Ages the problem's mixture: its shares in their units (and mass) turned into atom fractions,
// aged by its age. Throws CProblemRefusal, naming the nuclide or the quantity, for shares that
// total 0 or more than 100 %, a nuclide without data or (weight percent, activities) without
// an atomic mass, a stable nuclide given as an activity, a mass whose absolute quantities
// leave the range of double, and an input or aged mixture that leaves that range
// (HasFiniteAmounts). The cancel check, when set, can stop a long aging (CCancelled).
CAging AgeProblem(const SProblem& problem, const CIsotopeDatabase& database,
                  const CancelCheck& cancelCheck = CancelCheck());

// The order of the line table that a result's photon engine keeps, samples from and sums its
// own line total in: a seed draws the same photons only from the same order. The result's own
// lineIntensity is always summed in energy order, as the report gives it.
enum class ELineOrder { kByEnergy, kByIntensity };

// Lines of a result in one order; each element is a line view (CPhotonComputer::CGammaEntry).
class CLineList {
  public:
    CLineList(const std::vector<const CPhotonComputer::CGammaEntryPrivate*>& lines,
              const CDecayComputer& decay)
        : m_lines(&lines), m_decay(&decay) {}
    CPhotonComputer::CPhotonIterator begin() const {
        return CPhotonComputer::CPhotonIterator(m_lines->begin(), m_lines->end(), m_decay);
    }
    CPhotonComputer::CPhotonIterator end() const {
        return CPhotonComputer::CPhotonIterator(m_lines->end(), m_lines->end(), m_decay);
    }
    std::size_t size() const { return m_lines->size(); }

  private:
    const std::vector<const CPhotonComputer::CGammaEntryPrivate*>* m_lines;
    const CDecayComputer* m_decay;
};

// The lines of a result a deck keeps discrete (those within the width of a listed energy, in
// ascending energy) and the other lines binned on the problem's gamma edges.
struct SLineSelection {
    std::vector<const CPhotonComputer::CGammaEntryPrivate*> m_discrete;
    CPhotonComputer::CBinnedData m_binned;
};

// A computed problem: the input and aged compositions, activities, the lines with their
// origins, the continua on their binnings, the spontaneous fission totals, the library's
// messages and the run report. Const accessors only.
class CResult {
  public:
    const SProblem& problem() const { return *m_problem; }
    const CAging& aging() const { return m_aging; }
    const CDecayComputer& decay() const { return m_aging.decay(); }
    // The photon engine, its lines in the ELineOrder Compute was given.
    const CPhotonComputer& photons() const { return *m_photons; }

    // Atom fractions of the input (the shares in their units turned into them) and after aging.
    const CIsotopeMixture& inputComposition() const { return decay().getInputMixture(); }
    const CIsotopeMixture& agedComposition() const { return decay().getAgedMixture(); }
    double ageSeconds() const { return decay().getAge(); }
    // Grams of the input material (the mass given, or the one activities fix), when known.
    std::optional<double> mass() const;
    // Bq per gram of the input material, after and before aging; COstrelException for an
    // input that weighs nothing.
    std::map<CIsotope, double> activities() const { return decay().getActivities(); }
    std::map<CIsotope, double> inputActivities() const { return decay().getInputActivities(); }

    // Every line, one per energy: ascending energy, and descending intensity (equal
    // intensities in ascending energy). Valid while the result (or a copy of it) lives.
    CLineList linesByEnergy() const { return CLineList(*m_byEnergy, decay()); }
    CLineList linesByIntensity() const;
    std::size_t lineCount() const { return m_byEnergy->size(); }
    // The lines a deck keeps discrete near the energies, and the rest binned on the gamma edges.
    SLineSelection selectLines(const std::vector<double>& energies, double width) const;

    // The continua on the problem's bremsstrahlung edges (empty without them), photons per
    // second per gram of the input: value k is the bin from edge k-1 to edge k, value 0 is 0.
    const CPhotonComputer::CBinnedData& bremsstrahlung() const { return photons().getBrem(); }
    const CPhotonComputer::CBinnedData& promptFission() const {
        return photons().getPromptFission();
    }
    const CPhotonComputer::CBinnedData& gammaContinuum() const {
        return photons().getGammaContinuum();
    }
    // Photons per second per gram of the input: the lines (summed in energy order), the
    // bremsstrahlung (0 when switched off), the prompt fission photons, the continuous gamma
    // spectra, and all of them.
    double lineIntensity() const { return m_lineIntensity; }
    double bremIntensity() const { return photons().getBremIntensity(); }
    double promptFissionIntensity() const { return photons().getPromptFissionIntensity(); }
    double gammaContinuumIntensity() const { return photons().getGammaContinuumIntensity(); }
    double totalIntensity() const {
        return lineIntensity() + bremIntensity() + promptFissionIntensity() +
               gammaContinuumIntensity();
    }
    // Spontaneous fissions and their neutrons (total nu-bar, MT 452) per second per gram of the
    // input.
    double fissionRate() const { return photons().getFissionRate(); }
    double fissionNeutrons() const { return photons().getFissionNeutrons(); }
    // The spontaneous-fission neutron sources of the aged mixture (ComputeNeutronEmission), worked
    // out when first asked for (once, by whichever thread asks first) and shared by the copies:
    // the report, the range check and every writer take them from here.
    const SNeutronEmission& neutronEmission() const;

    // What leaves the problem's source body uncollided and its dose rate at the distance (or
    // the bare point source's dose rate), for a problem with a body or a distance; null
    // otherwise (the figures above are then all there is: the bare material's emission).
    const SSourceEscape* escape() const { return m_escape.get(); }

    // The messages of the data read up to the end of the computation and of the aging.
    const CDiagnostics& diagnostics() const { return m_diagnostics; }
    // The run report, one element per line, each ending with its line end; and as one text,
    // every line led by the prefix.
    const std::vector<std::string>& reportLines() const;
    std::string report(const std::string& prefix = std::string()) const;

    // The same problem at another age, from the decay network already prepared, with the same
    // photon settings, binnings and line order.
    CResult agedTo(const SProblemAge& age) const;

  private:
    friend CResult Compute(const SProblem&, const CAging&, ELineOrder,
                           std::shared_ptr<const CAttenuationData>);
    friend CResult ViewOfEngines(SProblem, const CDecayComputer&, const CPhotonComputer&,
                                 CDiagnostics);
    explicit CResult(CAging aging) : m_aging(std::move(aging)) {}

    CAging m_aging;
    std::shared_ptr<const SProblem> m_problem;
    std::shared_ptr<const CPhotonComputer> m_photons;
    std::shared_ptr<const std::vector<const CPhotonComputer::CGammaEntryPrivate*>> m_byEnergy;
    // The intensity order, the neutron sources and the report, worked out when first asked for
    // (once, by whichever thread asks first) and shared by the copies.
    struct SDerived;
    std::shared_ptr<SDerived> m_derived;
    CDiagnostics m_diagnostics;
    double m_lineIntensity = 0.0;
    ELineOrder m_order = ELineOrder::kByEnergy;
    std::shared_ptr<const SSourceEscape> m_escape;
    std::shared_ptr<const CAttenuationData> m_attenuation;
};

// Result: this type's name before it took its prefix, kept for callers' code.
using Result = CResult;

// Computes the aged problem's lines and continua with the problem's photon settings (the
// bremsstrahlung switch, the line range) and binnings. The aging must be of the same material
// and age (AgeProblem of a problem that differs from this one at most in those settings and
// binnings); COstrelException otherwise, and for an input that weighs nothing and intensities
// beyond the range of double (kIntensityNotFinite).
// A problem with a source body takes its attenuation tables from the default data directory
// (SharedAttenuationData("")); the second form from the tables given (for another directory).
// The body's figures (escape()) are worked out here, once; CProblemRefusal for a body the tables
// cannot serve (no tables, an element without one) or, with activities, whose mass disagrees
// with the mass they fix (kBodyMassTolerance).
CResult Compute(const SProblem& problem, const CAging& aging,
                ELineOrder order = ELineOrder::kByEnergy);
CResult Compute(const SProblem& problem, const CAging& aging, ELineOrder order,
                std::shared_ptr<const CAttenuationData> attenuation);

// AgeProblem, then Compute.
CResult Compute(const SProblem& problem, const CIsotopeDatabase& database,
                ELineOrder order = ELineOrder::kByEnergy);

// A result that reads engines the caller keeps, for the facade: the lines in the photon
// engine's order (and by energy), the line total in that order. Valid while the engines live
// unchanged; agedTo gives a result of its own.
CResult ViewOfEngines(SProblem problem, const CDecayComputer& decay, const CPhotonComputer& photons,
                      CDiagnostics diagnostics);

// The steps of AgeProblem on an engine of the caller's, for the facade: the decay engine given
// the problem's input (added to the mixture it holds), turned into atom fractions and aged,
// with every check of AgeProblem; CProblemRefusal leaves the engine changed (the caller keeps a
// copy to put back).
void AgeProblemOn(CDecayComputer& decay, const SProblem& problem);

// The report's lines of what leaves a source body and its dose rate (the block the run report
// gives after its totals), each ending with its line end.
std::vector<std::string> EscapeReportLines(const SSourceEscape& escape);

// The run report of the engines, one element per line, each ending with its line end.
std::vector<std::string> RunReport(const CDecayComputer& decay, const CPhotonComputer& photons,
                                   const std::optional<SAgeAsGiven>& ageAsGiven);

}  // namespace ostrel
