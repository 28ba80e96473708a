// Mapping of ENDF-6 decay files onto nuclide records: modes, daughters, lines, spectra.
#include "evaluation_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>

#include "convert_error.h"
#include "electron_sources.h"

namespace ostrel::convert {

namespace {

// Plans the nuclide records of a data library from decoded decay files. MapEvaluation runs one
// CNuclideMapper per file, which settles the mass, then the decay modes, then hangs photon lines
// and a bremsstrahlung spectrum on those modes. Daughters that no file describes are added
// afterwards as records without modes, and the counts are taken last, over the finished list.
// DecayModeSteps is the common base: it splits an RTYP into steps, from which daughters, type
// letters and descriptions follow. What is dropped or altered on the way is written to one shared
// SConversionSummary.
constexpr int kMaxAtomicNumber = 111;  // the element table ends with Uuu
constexpr int kMaxMassNumber = 999;
// Also bounds the RFS that addMode accepts, before fitsElementTable applies it to the daughter.
constexpr int kMaxState = 9;
constexpr double kKeVPerEV = 1e-3;
// Far below the fifth decimal, the last one DecayModeSteps reads, so two different step sequences
// never compare as equal.
constexpr double kRtypTolerance = 1e-6;

// The values are the RTYP digits themselves. DecayModeSteps compares digits with the first and
// last of them and DescribeDecayMode uses them as array indices, so they must stay contiguous and
// in this order.
enum EStep {
    kBetaMinus = 1,
    kElectronCapture = 2,
    kIsomeric = 3,
    kAlpha = 4,
    kNeutron = 5,
    kFission = 6,
    kProton = 7
};

// The pattern must take exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool sameRtyp(double a, double b) {
    return std::fabs(a - b) < kRtypTolerance;
}

bool hasStep(const std::vector<int>& steps, int step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// The first step alone decides: RTYP 1.5, beta- followed by a neutron, is 'B'. Neutron and proton
// emission as first step fall to 'S'.
char typeLetterOf(const std::vector<int>& steps) {
    switch (steps.empty() ? 0 : steps.front()) {
        case kBetaMinus:
        case kElectronCapture:
            return 'B';
        case kIsomeric:
            return 'I';
        case kAlpha:
            return 'A';
        default:
            return 'S';
    }
}

// Judges a merged mode by the first RTYP it received. front() needs a non-empty list, which
// addMode ensures by storing an RTYP before it adds the mode.
bool isBetaMode(const SPlannedMode& mode) {
    const std::vector<int> steps = DecayModeSteps(mode.rtyps.front());
    return !steps.empty() && (steps.front() == kBetaMinus || steps.front() == kElectronCapture);
}

// The lower bound on Z matters too: the free neutron, with Z = 0, has no place in the table.
bool fitsElementTable(const CIsotope& isotope) {
    return isotope.getAtomicNumber() >= 1 && isotope.getAtomicNumber() <= kMaxAtomicNumber &&
           isotope.getMassNumber() >= 1 && isotope.getMassNumber() <= kMaxMassNumber &&
           isotope.getState() >= 0 && isotope.getState() <= kMaxState;
}

std::string nameOf(const CIsotope& isotope) {
    return isotope.toString();
}

// Maps one file; collects what it leaves out.
class CNuclideMapper {
  public:
    // Holds references only, so the arguments must outlive the mapper. One mapper serves one map()
    // call, because m_nuclide gathers the result and is not reset.
    CNuclideMapper(const SEndfDecayFile& file, const CAmeMassTable& masses,
                   const SMappingOptions& options, SConversionSummary& summary)
        : m_file(file), m_masses(masses), m_options(options), m_summary(summary) {}

    // The order of the steps matters. The isotope and file name come first because who() puts them
    // in each message; the half-life must be set before addPhotons, whose continuum needs a
    // decaying nuclide; and the modes must be complete before photons and bremsstrahlung look for
    // one to attach to.
    SPlannedNuclide map(const CIsotope& isotope) {
        m_nuclide.isotope = isotope;
        m_nuclide.sourceFile = baseName(m_file.path);
        assignMass();
        if (m_file.nst == 1) {
            // Written as a negated comparison so that a NaN half-life takes this branch as well as
            // zero.
            leaveOutModes("a stable nuclide in the evaluation");
        } else if (!(m_file.halflife > 0.0)) {
            leaveOutModes(
                "the evaluation gives no half-life, so the nuclide is written as "
                "stable");
        } else {
            m_nuclide.halflife = m_file.halflife;
            assignMeanEnergies();
            for (const SEndfDecayMode& mode : m_file.modes) {
                addMode(mode);
            }
        }
        addPhotons();
        addBrem();
        return m_nuclide;
    }

  private:
    std::string who() const {
        return nameOf(m_nuclide.isotope) + " (" + m_nuclide.sourceFile + ")";
    }

    // The table is looked up by Z and A alone, so an isomer gets the ground-state mass and
    // massSource says so. Without an entry, AWR, a ratio to the neutron mass, is multiplied back
    // into a mass.
    void assignMass() {
        const CIsotope& isotope = m_nuclide.isotope;
        const auto mass = m_masses.atomicMass(isotope.getAtomicNumber(), isotope.getMassNumber());
        if (mass) {
            m_nuclide.atomicMass = *mass;
            m_nuclide.massSource =
                isotope.getState() == 0 ? "AME2020" : "AME2020, of the ground state";
            ++m_summary.massesFromTable;
        } else {
            m_nuclide.atomicMass = m_file.awr * kNeutronMass;
            m_nuclide.massSource = "AWR x neutron mass (not in AME2020)";
            ++m_summary.massesFromAwr;
            m_summary.notes.push_back({who(), "atomic mass from AWR " + format("%.9g", m_file.awr) +
                                                  " x 1.00866491595 u, not in the mass table"});
        }
    }

    // E_LP, E_EM and E_HP, the first, third and fifth numbers of the list.
    void assignMeanEnergies() {
        const std::vector<double>& list = m_file.meanEnergies;
        // Values and uncertainties alternate, so three energies need six numbers; those wanted sit
        // at indices 0, 2 and 4.
        if (list.size() < 6) {
            m_summary.notes.push_back({who(), "no mean decay energies in the evaluation"});
            return;
        }
        const double energies[3] = {list[0], list[2], list[4]};
        // One negative or non-finite energy rejects all three. Checking before the copy means
        // hasMeanEnergies never goes with a partly filled array.
        for (const double energy : energies) {
            if (!std::isfinite(energy) || energy < 0.0) {
                m_summary.notes.push_back(
                    {who(), "mean decay energy " + format("%g", energy) + " eV not kept"});
                return;
            }
        }
        std::copy(std::begin(energies), std::end(energies), m_nuclide.meanEnergies);
        m_nuclide.hasMeanEnergies = true;
        ++m_summary.meanEnergies;
    }

    // Records each mode of the file as left out for one common reason; m_nuclide.modes stays
    // empty, so photon lines find no emitter later.
    void leaveOutModes(const std::string& reason) {
        for (const SEndfDecayMode& mode : m_file.modes) {
            m_summary.leftOutModes.push_back({who() + ": " + DescribeDecayMode(mode.rtyp) +
                                                  " (RTYP " + format("%g", mode.rtyp) + ", BR " +
                                                  format("%.7g", mode.br) + ")",
                                              reason});
        }
    }

    // A mode passes a series of tests, and the first that fails decides its reason. Fission and
    // daughters without a name are kept in openModes as well as being reported, whatever their
    // branch fraction, since that is tested later. What passes is merged into an existing mode or
    // appended as a new one.
    void addMode(const SEndfDecayMode& mode) {
        const std::vector<int> steps = DecayModeSteps(mode.rtyp);
        const std::string what = who() + ": " + DescribeDecayMode(mode.rtyp) + " (RTYP " +
                                 format("%g", mode.rtyp) + ", BR " + format("%.7g", mode.br) + ")";
        if (steps.empty()) {
            m_summary.leftOutModes.push_back({what, "not a decay mode the format knows"});
            return;
        }
        // Fission anywhere in the sequence counts, so RTYP 1.6, beta- then fission, ends here too.
        if (hasStep(steps, kFission)) {
            m_nuclide.openModes.push_back({mode.rtyp, mode.br, true});
            ++m_summary.fissionModes;
            m_summary.leftOutModes.push_back({what, "fission has no single daughter"});
            return;
        }
        const double state = mode.rfs;
        // Makes the later cast to int exact: 1.0 passes, while 0.5, 10 and NaN are refused, NaN
        // because it differs from its own floor.
        if (state < 0.0 || state > kMaxState || state != std::floor(state)) {
            m_summary.leftOutModes.push_back(
                {what, "daughter state RFS " + format("%g", state) + " is not an isomer number"});
            return;
        }
        const CIsotope daughter =
            DecayDaughter(m_nuclide.isotope, mode.rtyp, static_cast<int>(state));
        if (!daughter.isValid()) {
            m_nuclide.openModes.push_back({mode.rtyp, mode.br, false});
            m_summary.leftOutModes.push_back(
                {what, "its daughter has no nuclide name (atomic number outside 1 ... 111)"});
            return;
        }
        // Happens when the steps leave Z and A unchanged and RFS equals the parent's own state,
        // such as an isomeric transition from state 1 with RFS 1.
        if (daughter == m_nuclide.isotope) {
            m_summary.leftOutModes.push_back({what, "it leads back to the nuclide itself"});
            return;
        }
        // Keeps each written branch fraction above zero, which addPhoton relies on when it divides
        // by it.
        if (!(mode.br > 0.0)) {
            m_summary.leftOutModes.push_back({what, "branch fraction 0"});
            return;
        }
        for (SPlannedMode& planned : m_nuclide.modes) {
            if (planned.daughter == daughter) {
                // The loader keeps one mode per daughter (the first link met): the branches
                // are added so that no decays are lost.
                planned.branchFraction += mode.br;
                // Keeping both RTYPs lets emitter() match lines of either mode to the merged one.
                // Fractions 0.25 and 0.5 become 0.75, while the type letter stays that of the
                // first mode.
                planned.rtyps.push_back(mode.rtyp);
                ++m_summary.mergedModes;
                m_summary.notes.push_back(
                    {what, "merged with the mode to " + nameOf(daughter) +
                               " before it (same daughter); branch fraction now " +
                               format("%.7g", planned.branchFraction)});
                return;
            }
        }
        SPlannedMode planned;
        planned.daughter = daughter;
        planned.branchFraction = mode.br;
        planned.rtyps.push_back(mode.rtyp);
        planned.typeLetter = typeLetterOf(steps);
        m_nuclide.modes.push_back(planned);
    }

    // Among the modes of the line's kind (RTYP), the one with the largest branch fraction.
    SPlannedMode* emitter(double rtyp) {
        // Returns a pointer into m_nuclide.modes, valid only while that vector does not grow;
        // hence modes are all added before photons. On equal fractions the earlier mode wins, and
        // null means that no written mode has this RTYP.
        SPlannedMode* best = nullptr;
        for (SPlannedMode& mode : m_nuclide.modes) {
            const bool ofKind = std::any_of(mode.rtyps.begin(), mode.rtyps.end(),
                                            [rtyp](double r) { return sameRtyp(r, rtyp); });
            if (ofKind && (best == nullptr || mode.branchFraction > best->branchFraction)) {
                best = &mode;
            }
        }
        return best;
    }

    // Takes gamma (0) and X-ray (9) spectra only. Betas and electrons are handled by addBrem,
    // which hands the whole file to CollectElectrons.
    void addPhotons() {
        for (const SEndfSpectrum& spectrum : m_file.spectra) {
            if (spectrum.styp != 0 && spectrum.styp != 9) {
                continue;
            }
            if (spectrum.styp == 0 && spectrum.continuum) {
                addGammaContinuum(spectrum);
            }
            for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
                addPhoton(spectrum, entry);
            }
        }
    }

    // Per decay of the nuclide, so it needs a nuclide that decays; one per nuclide (the
    // evaluation gives at most one gamma spectrum).
    void addGammaContinuum(const SEndfSpectrum& spectrum) {
        const std::string what = who() + ": continuous gamma spectrum (" +
                                 format("%.6g", spectrum.fc) + " photons per decay)";
        if (!(m_nuclide.halflife > 0.0)) {
            m_summary.leftOutContinua.push_back({what, "the nuclide is written as stable"});
            return;
        }
        if (!m_nuclide.gammaContinuum.empty()) {
            m_summary.leftOutContinua.push_back({what, "a second one; the first is kept"});
            return;
        }
        std::string whyNot;
        SPlannedGammaContinuum binned = BinGammaContinuum(spectrum, whyNot);
        // BinGammaContinuum reports failure through whyNot; a non-empty reason means its result is
        // discarded and the reason goes into the summary.
        if (!whyNot.empty()) {
            m_summary.leftOutContinua.push_back({what, whyNot});
            return;
        }
        m_summary.continuaOnPoints += binned.centredOnPoints ? 1 : 0;
        m_nuclide.gammaContinuum = std::move(binned);
        ++m_summary.continuousGammaSpectra;
    }

    // Converts an intensity per decay of the nuclide into one per decay through the chosen mode.
    // With FD = 0.01, RI = 50 and a branch fraction of 0.8, the line has 0.5 per decay and a
    // stored fraction of 0.5 / 0.8 = 0.625. The absolute uncertainty is divided by the same
    // fraction, which keeps the relative one unchanged.
    void addPhoton(const SEndfSpectrum& spectrum, const SEndfDiscreteEntry& entry) {
        const double perDecay = spectrum.fd * entry.ri;
        // Absolute uncertainty of FD x RI from those of both factors.
        const double uncertainty = std::hypot(entry.ri * spectrum.dfd, spectrum.fd * entry.dri);
        SPlannedMode* mode = emitter(entry.rtyp);
        // Also the outcome for each line of a nuclide written as stable, since it has no modes at
        // all.
        if (mode == nullptr) {
            m_summary.leftOutLines.push_back(
                {who() + ": line of " + format("%.9g", entry.energy * kKeVPerEV) + " keV (" +
                     format("%.6g", perDecay) + " per decay)",
                 "its decay mode RTYP " + format("%g", entry.rtyp) + " is not written"});
            return;
        }
        SPlannedPhoton photon;
        photon.energy = entry.energy * kKeVPerEV;
        photon.fraction = perDecay / mode->branchFraction;
        photon.uncertainty = uncertainty / mode->branchFraction;
        photon.xray = spectrum.styp == 9;
        mode->photons.push_back(photon);
    }

    // Adds one nuclide's electron data to the totals and notes each beta spectrum whose fitted
    // mean misses the evaluated one by more than 2 percent: 103 against 100 is reported, 101 is
    // not.
    void countElectrons(const SNuclideElectrons& electrons) {
        constexpr double kReportedMiss = 0.02;
        m_summary.discreteElectrons += static_cast<int>(electrons.sources.electrons.size());
        m_summary.captureBranches += static_cast<int>(electrons.sources.captures.size());
        for (const SBetaSpectrumFit& fit : electrons.fits) {
            ++m_summary.betaSpectra;
            m_summary.fittedBetaSpectra += fit.slope != 0.0 ? 1 : 0;
            m_summary.uniqueBranches[0] += fit.uniqueBranches[0];
            m_summary.uniqueBranches[1] += fit.uniqueBranches[1];
            // The test for a positive evaluated mean comes first to guard the division.
            if (fit.evaluatedMean > 0.0 &&
                std::abs(fit.fittedMean / fit.evaluatedMean - 1.0) > kReportedMiss) {
                ++m_summary.betaSpectraOffMean;
                m_summary.notes.push_back(
                    {who() + ": beta spectrum STYP " + std::to_string(fit.styp),
                     "mean " + format("%.4g", fit.fittedMean) + " keV per decay against ERAV " +
                         format("%.4g", fit.evaluatedMean) + " (shapes alone " +
                         format("%.4g", fit.shapeMean) + ", fitted slope " +
                         format("%g", fit.slope) + ")"});
            }
        }
    }

    // Computes one bremsstrahlung spectrum for all electron sources of the nuclide together and
    // marks a single mode as its carrier. Nothing is stored in the record until a carrier and a
    // non-empty spectrum exist, so an early return leaves it without either.
    void addBrem() {
        SNuclideElectrons electrons = CollectElectrons(m_file);
        const SElectronSources& sources = electrons.sources;
        if (sources.branches.empty() && sources.tables.empty() && sources.electrons.empty() &&
            sources.captures.empty()) {
            return;
        }
        SPlannedMode* carrier = nullptr;
        // A beta mode beats any other kind, whatever the fractions; within the same kind the
        // larger fraction wins and a tie keeps the earlier mode. With alpha at 0.7 and beta- at
        // 0.3, the beta- mode carries the spectrum.
        for (SPlannedMode& mode : m_nuclide.modes) {
            if (carrier == nullptr || (isBetaMode(mode) && !isBetaMode(*carrier)) ||
                (isBetaMode(mode) == isBetaMode(*carrier) &&
                 mode.branchFraction > carrier->branchFraction)) {
                carrier = &mode;
            }
        }
        if (carrier == nullptr) {
            m_summary.leftOutSpectra.push_back(
                {who() + ": bremsstrahlung of its betas", "no decay mode is written to carry it"});
            return;
        }
        // A positive option sets the Z of the matrix; otherwise the nuclide is taken to sit in its
        // own element.
        const double matrixZ = m_options.matrixZ > 0.0
                                   ? m_options.matrixZ
                                   : static_cast<double>(m_nuclide.isotope.getAtomicNumber());
        const CBremsstrahlungModel model(matrixZ);
        SBremSpectrum spectrum = model.compute(sources);
        if (spectrum.empty()) {
            m_summary.leftOutSpectra.push_back(
                {who() + ": bremsstrahlung of its betas", "the betas carry no kinetic energy"});
            return;
        }
        m_nuclide.brem = std::move(spectrum);
        // Has to run before the move on the next line empties electrons. The reference sources
        // points into the same object and is not read after this point either.
        countElectrons(electrons);
        m_nuclide.electrons = std::move(electrons);
        m_nuclide.bremMatrixZ = matrixZ;
        carrier->carriesBrem = true;
    }

    const SEndfDecayFile& m_file;
    const CAmeMassTable& m_masses;
    const SMappingOptions& m_options;
    // Shared by the mappers of all files, so its counters and lists accumulate over the whole
    // evaluation.
    SConversionSummary& m_summary;
    SPlannedNuclide m_nuclide;
};

// A daughter without a file: a stable record. Its mass from the table, else from a parent of
// the same mass number (they differ by the decay energy, below 1e-4 of the mass), else its mass
// number (within a few tenths of a percent, which is all a per-gram source needs).
SPlannedNuclide missingDaughter(const CIsotope& daughter, const std::string& parents,
                                const SPlannedNuclide* isobaricParent, const CAmeMassTable& masses,
                                SConversionSummary& summary) {
    SPlannedNuclide nuclide;
    nuclide.isotope = daughter;
    const auto mass = masses.atomicMass(daughter.getAtomicNumber(), daughter.getMassNumber());
    if (mass) {
        nuclide.atomicMass = *mass;
        nuclide.massSource = daughter.getState() == 0 ? "AME2020" : "AME2020, of the ground state";
        ++summary.massesFromTable;
    } else if (isobaricParent != nullptr) {
        // The parent is null when none has the same mass number, as for a daughter reached by
        // alpha decay alone; the mass number is then used instead.
        nuclide.atomicMass = isobaricParent->atomicMass;
        nuclide.massSource = "its parent " + nameOf(isobaricParent->isotope) + " (not in AME2020)";
        summary.notes.push_back(
            {nameOf(daughter), "not in the mass table: atomic mass of its parent " +
                                   nameOf(isobaricParent->isotope)});
    } else {
        nuclide.atomicMass = daughter.getMassNumber();
        nuclide.massSource = "mass number (neither in the evaluation nor in AME2020)";
        summary.notes.push_back({nameOf(daughter), "atomic mass set to its mass number"});
    }
    ++summary.missingDaughters;
    summary.leftOutNuclides.push_back(
        {nameOf(daughter) + " (daughter of " + parents + ")",
         "no file of its own in the evaluation: written as a stable nuclide"});
    return nuclide;
}

// Tells stable from radioactive by the modes that are written, not by the half-life: a nuclide
// whose only mode is fission has none and counts as stable.
void countNuclides(const std::vector<SPlannedNuclide>& nuclides, SConversionSummary& summary) {
    for (const SPlannedNuclide& nuclide : nuclides) {
        ++summary.nuclides;
        if (nuclide.modes.empty()) {
            ++summary.stable;
        } else {
            ++summary.radioactive;
        }
        if (nuclide.isotope.getState() > 0) {
            ++summary.isomers;
        }
        summary.decayModes += static_cast<int>(nuclide.modes.size());
        for (const SPlannedMode& mode : nuclide.modes) {
            summary.photonLines += static_cast<int>(mode.photons.size());
            for (const SPlannedPhoton& photon : mode.photons) {
                // Counts lines with no intensity or with an uncertainty at least as large, such as
                // 0.01 with 0.01. They are only counted here and stay in the record.
                if (photon.fraction == 0.0 || photon.uncertainty >= photon.fraction) {
                    ++summary.linesLoaderDrops;
                }
            }
        }
        summary.spectra += nuclide.brem.empty() ? 0 : 1;
    }
}

}  // namespace

// Reads the digit before the point and those after it as successive steps: 2.4 gives {2, 4},
// EC/beta+ then alpha, and 1.55 gives beta- and two neutrons. An empty result means that the value
// is no known sequence, and callers test for it.
std::vector<int> DecayModeSteps(double rtyp) {
    char buffer[32];
    // Rounding to five decimals recovers the intended digits from a binary double, which may hold
    // 2.4 as slightly less or more.
    std::snprintf(buffer, sizeof buffer, "%.5f", rtyp);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    std::string fraction = text.substr(point + 1);
    // Trailing zeros are padding, so 1.00000 is the single step 1. A zero between digits remains
    // and is refused below, as in 1.05.
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    // One character before the point is required, which turns away 10 and above, negative values
    // with their sign, and NaN, whose text has no point.
    if (digits.size() != 1) {
        return {};
    }
    digits += fraction;
    std::vector<int> steps;
    for (const char c : digits) {
        const int step = c - '0';
        if (step < kBetaMinus || step > kProton) {
            return {};
        }
        steps.push_back(step);
    }
    return steps;
}

std::string DescribeDecayMode(double rtyp) {
    // Indexed by step number, so the order must match EStep; DecayModeSteps keeps the index
    // between 1 and 7.
    static const char* const kNames[] = {"", "beta-", "EC/beta+", "IT", "alpha", "n", "SF", "p"};
    const std::vector<int> steps = DecayModeSteps(rtyp);
    if (steps.empty()) {
        return "unknown";
    }
    std::string text;
    for (const int step : steps) {
        text += (text.empty() ? "" : ",") + std::string(kNames[step]);
    }
    return text;
}

// Applies the steps one after another to Z and A. From Z = 83, A = 212, RTYP 1.4 goes to Z = 84
// and then to Z = 82, A = 208. An invalid isotope is returned when the sequence is unknown,
// contains fission or ends outside the element table.
CIsotope DecayDaughter(const CIsotope& parent, double rtyp, int daughterState) {
    int z = parent.getAtomicNumber();
    int a = parent.getMassNumber();
    const std::vector<int> steps = DecayModeSteps(rtyp);
    if (steps.empty() || hasStep(steps, kFission)) {
        return CIsotope();
    }
    for (const int step : steps) {
        switch (step) {
            case kBetaMinus:
                z += 1;
                break;
            case kElectronCapture:
                z -= 1;
                break;
            case kAlpha:
                z -= 2;
                a -= 4;
                break;
            case kNeutron:
                a -= 1;
                break;
            case kProton:
                z -= 1;
                a -= 1;
                break;
            default:  // isomeric transition: same Z and A
                break;
        }
    }
    // The state belongs to the final daughter, and only this end point is checked against the
    // table, not the nuclides passed on the way.
    const CIsotope daughter(z, a, daughterState);
    return fitsElementTable(daughter) ? daughter : CIsotope();
}

// Works in three passes: map each file, add records for daughters that have none, then move
// everything into the library. Two files for the same isotope and state abort the conversion,
// while a nuclide outside the element table is only reported.
SDataLibrary MapEvaluation(const std::vector<SEndfDecayFile>& files, const CAmeMassTable& masses,
                           const SMappingOptions& options) {
    SDataLibrary library;
    SConversionSummary& summary = library.summary;
    summary.evaluationFiles = static_cast<int>(files.size());
    // Keyed by isotope, so the library comes out in isotope order whatever the order of the files.
    std::map<CIsotope, SPlannedNuclide> nuclides;
    std::map<CIsotope, std::string> origin;
    for (const SEndfDecayFile& file : files) {
        const CIsotope isotope(file.atomicNumber(), file.massNumber(), file.liso);
        if (!fitsElementTable(isotope)) {
            summary.leftOutNuclides.push_back(
                {baseName(file.path) + " (ZA " + std::to_string(file.za) + ", state " +
                     std::to_string(file.liso) + ")",
                 "no nuclide name for it: atomic number outside 1 ... 111"});
            continue;
        }
        const auto seen = origin.find(isotope);
        if (seen != origin.end()) {
            throw CConvertError(file.path,
                                "describes " + nameOf(isotope) + " again, like " + seen->second);
        }
        origin[isotope] = baseName(file.path);
        if (file.lenientLines > 0) {
            summary.notes.push_back(
                {baseName(file.path), std::to_string(file.lenientLines) +
                                          " decay data lines with fields out of their columns, "
                                          "read by the blanks between the numbers"});
        }
        nuclides[isotope] = CNuclideMapper(file, masses, options, summary).map(isotope);
    }
    std::map<CIsotope, std::set<CIsotope>> missing;
    // Runs only after all files are mapped, since a daughter's file may come later than its
    // parent's. Collecting the parents per daughter gives one record even when several lead to it,
    // and the added records have no modes, so one pass is enough.
    for (const auto& [isotope, nuclide] : nuclides) {
        for (const SPlannedMode& mode : nuclide.modes) {
            if (nuclides.count(mode.daughter) == 0) {
                missing[mode.daughter].insert(isotope);
            }
        }
    }
    for (const auto& [daughter, parents] : missing) {
        std::string list;
        const SPlannedNuclide* isobaric = nullptr;
        for (const CIsotope& parent : parents) {
            list += (list.empty() ? "" : ", ") + nameOf(parent);
            // Picks the first parent, in isotope order, with the daughter's mass number. The
            // pointer survives the insertion below because std::map does not move its elements.
            if (isobaric == nullptr && parent.getMassNumber() == daughter.getMassNumber()) {
                isobaric = &nuclides.at(parent);
            }
        }
        nuclides[daughter] = missingDaughter(daughter, list, isobaric, masses, summary);
    }
    for (auto& entry : nuclides) {
        library.nuclides.push_back(std::move(entry.second));
    }
    // Has to follow the move, so that the added daughters are counted along with the mapped
    // nuclides.
    countNuclides(library.nuclides, summary);
    return library;
}

}  // namespace ostrel::convert
