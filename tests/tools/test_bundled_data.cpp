// The bundled data directory, loaded by the library, against the evaluation it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ame_mass_table.h"
#include "endf_decay_reader.h"
#include "legacy/database_manager.h"
#include "nuclide/database_builder.h"
#include "nuclide/isotope.h"

namespace ostrel::convert {
namespace {

// Derives from the ENDF-6 decay files and the mass table what each nuclide's record should hold,
// then compares the database loaded from the data directory with it. The fixture fills two static
// members before the first test: the expected nuclides, built by expectedOf, and the database
// pointer. The comparisons of modes and lines go by position, so both sides must keep the
// evaluation's order. The series tests and the spot checks do not use the expected values: they
// walk or query the loaded database and compare it with names and intensities written here.
const std::string kNuclearData = OSTREL_SHARED_DIR "/nuclear-data";
const std::string kEvaluation = kNuclearData + "/endfb-viii.1-decay";
const std::string kMassTablePath = kNuclearData + "/ame2020/mass_1.mas20.txt";
const std::string kBundledData = OSTREL_SOURCE_DIR "/data";

// Turns AWR, a mass in units of the neutron's mass, into atomic mass units where the mass table
// has no entry.
constexpr double kNeutronMassU = 1.00866491595;
// Limits the failures printed by one CMismatches; mismatches beyond it are still counted.
constexpr int kReportedMismatches = 20;

// What the evaluation says one decay mode of the data directory must hold, derived here from
// the ENDF-6 records on their own terms (not with the converter's mapping).
struct SExpectedLine {
    double energy = 0.0;    // keV
    double perDecay = 0.0;  // photons per decay of the nuclide, FD x RI
    // Errors of FD and RI added in quadrature, divided by FD x RI.
    double relError = 0.0;  // from dFD and dRI
};

// One entry per distinct daughter, not per ENDF mode: modes that lead to the same daughter and
// state are merged, their fractions added and their RTYP values gathered so that spectrum entries
// can still find the mode.
struct SExpectedMode {
    CIsotope daughter;
    double branchFraction = 0.0;
    std::vector<double> rtyps;
    // In the order of the evaluation's spectra and entries; the line test compares them by index.
    std::vector<SExpectedLine> lines;
};

struct SExpectedNuclide {
    CIsotope isotope;
    std::string file;
    // Stays 0 for a stable nuclide, which the database must then match exactly.
    double halflife = 0.0;
    double atomicMass = 0.0;
    std::vector<SExpectedMode> modes;
    bool emitsElectrons = false;  // betas, conversion or Auger electrons, or captures
};

// Daughter of one ENDF decay mode: RTYP digit by digit (ENDF-6 Formats Manual, 8.4); false for
// a mode with fission in it or a daughter the element table cannot name.
bool daughterOf(const CIsotope& parent, double rtyp, double rfs, CIsotope& daughter) {
    // Five fixed decimals round away the binary noise of the double, so that each digit of the
    // decay chain can be read from the text. RTYP 1.5 becomes "1.50000".
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", rtyp);
    // Drops the decimal point at text[1]: "1.50000" gives "150000", and without its trailing zeros
    // "15", a beta decay followed by a neutron. For a parent Z, A that is Z + 1, A - 1.
    std::string digits = std::string(1, text[0]) + std::string(text + 2);
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    int z = parent.getAtomicNumber();
    int a = parent.getMassNumber();
    for (const char c : digits) {
        switch (c) {
            case '1':
                ++z;
                break;
            case '2':
                --z;
                break;
            // An isomeric transition leaves Z and A alone; only the final state, taken from RFS
            // below, tells daughter from parent.
            case '3':
                break;
            case '4':
                z -= 2;
                a -= 4;
                break;
            case '5':
                --a;
                break;
            case '7':
                --z;
                --a;
                break;
            default:
                return false;  // 6: fission; others are no decay mode
        }
    }
    // Written before the range check, so the daughter has a meaning only when the function returns
    // true.
    daughter = CIsotope(z, a, static_cast<int>(rfs));
    return z >= 1 && z <= 111 && a >= 1;
}

// Works in a fixed order: identity and mass, then the modes, then the spectra. The modes must be
// complete first, because each photon line is given to one of them by comparing branch fractions
// that merging may still raise.
SExpectedNuclide expectedOf(const SEndfDecayFile& file, const CAmeMassTable& masses) {
    SExpectedNuclide nuclide;
    nuclide.isotope = CIsotope(file.atomicNumber(), file.massNumber(), file.liso);
    nuclide.file = std::filesystem::path(file.path).filename().string();
    const auto mass = masses.atomicMass(file.atomicNumber(), file.massNumber());
    nuclide.atomicMass = mass ? *mass : file.awr * kNeutronMassU;
    // A stable nuclide returns with half-life 0, no modes and no lines, but with its mass, which
    // is compared for stable nuclides too.
    if (file.nst == 1 || !(file.halflife > 0.0)) {
        return nuclide;
    }
    nuclide.halflife = file.halflife;
    for (const SEndfDecayMode& mode : file.modes) {
        CIsotope daughter;
        // A skipped mode takes its fraction with it; the others are not scaled up, so the
        // fractions of a nuclide with a fission branch may add up to less than 1.
        if (!daughterOf(nuclide.isotope, mode.rtyp, mode.rfs, daughter)) {
            continue;
        }
        // Different RTYP values can meet in one daughter: 2.5 and 7 both give Z - 1, A - 1. With
        // the same RFS they become one mode whose fraction is the sum.
        auto same = std::find_if(nuclide.modes.begin(), nuclide.modes.end(),
                                 [&](const SExpectedMode& m) { return m.daughter == daughter; });
        if (same == nuclide.modes.end()) {
            nuclide.modes.push_back({daughter, 0.0, {}, {}});
            // The push_back may move the vector's storage, so the iterator has to be taken anew
            // before it is used.
            same = nuclide.modes.end() - 1;
        }
        same->branchFraction += mode.br;
        same->rtyps.push_back(mode.rtyp);
    }
    for (const SEndfSpectrum& spectrum : file.spectra) {
        // Electrons of a beta- spectrum; positrons of an EC/beta+ one (RIS, above the pair's
        // rest energy): pure electron capture emits no betas.
        for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
            nuclide.emitsElectrons =
                nuclide.emitsElectrons || (spectrum.styp == 1 && spectrum.fd * entry.ri > 0.0) ||
                (spectrum.styp == 2 && spectrum.fd * entry.ris > 0.0 && entry.energy > 1.0219979e6);
        }
        // A beta spectrum given as a continuum may have no discrete entry for the loop above to
        // find.
        nuclide.emitsElectrons =
            nuclide.emitsElectrons || (spectrum.styp == 1 && spectrum.continuum);
        // Conversion and Auger electrons (STYP 8), and captures, whose internal
        // bremsstrahlung reaches up to the decay energy less the K binding (13.6057 eV
        // (Z' - 1)^2 of the daughter Z' = Z - 1), radiate as well.
        const int z = file.atomicNumber();
        for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
            // The factor (z - 2) is Z' - 1 written with the parent's Z. For Z = 27 the limit is
            // 13.6057 x 25 x 25, about 8504 eV: a capture of less decay energy does not count. RI
            // less RIS is taken as the capture part of the entry.
            nuclide.emitsElectrons =
                nuclide.emitsElectrons ||
                (spectrum.styp == 8 && spectrum.fd * entry.ri > 0.0 && entry.energy > 0.0) ||
                (spectrum.styp == 2 && spectrum.fd * (entry.ri - entry.ris) > 0.0 &&
                 entry.energy > 13.6057 * (z - 2) * (z - 2));
        }
        // Only gamma rays (STYP 0) and X rays (STYP 9) give photon lines; the other spectra have
        // served their purpose once the electron flag is set.
        if (spectrum.styp != 0 && spectrum.styp != 9) {
            continue;
        }
        for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
            // An entry names its RTYP but not the daughter's state, so several modes can match,
            // such as beta decay to a ground state and to an isomer. All its lines then go to the
            // mode with the largest fraction: of 0.94 and 0.06, the first. On a tie the earlier
            // mode keeps them, as the comparison is strict.
            SExpectedMode* emitter = nullptr;
            for (SExpectedMode& mode : nuclide.modes) {
                const bool ofKind =
                    std::any_of(mode.rtyps.begin(), mode.rtyps.end(),
                                [&](double r) { return std::fabs(r - entry.rtyp) < 1e-6; });
                if (ofKind &&
                    (emitter == nullptr || mode.branchFraction > emitter->branchFraction)) {
                    emitter = &mode;
                }
            }
            // Per decay of the nuclide, not of the mode. The database keeps intensities per decay
            // through the mode, which is why the tests multiply by the branch fraction before
            // comparing.
            const double perDecay = spectrum.fd * entry.ri;
            const double error = std::hypot(entry.ri * spectrum.dfd, spectrum.fd * entry.dri);
            // The loader keeps only lines with an intensity and an uncertainty below it.
            if (emitter != nullptr && perDecay != 0.0 && error < perDecay) {
                // A line whose RTYP matches no kept mode, for instance one of a skipped fission
                // mode, never gets here. Neither does one whose error equals its intensity, such
                // as 0.02 with an error of 0.02. Energies change from eV to keV.
                emitter->lines.push_back({entry.energy / 1000.0, perDecay, error / perDecay});
            }
        }
    }
    return nuclide;
}

// The tolerance scales with the expected value, so an expected 0 accepts nothing but 0. A NaN on
// either side compares as false and counts as a mismatch.
bool near(double actual, double expected, double relative) {
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

// An 11-column field holds seven significant digits, six where the exponent has two digits
// (values below 1e-9, in the file's percent).
double writtenPrecision(double percent) {
    // Rounding to six digits shifts a value by at most half a unit of the sixth: 0.000005 on
    // 1.00000, a relative 5e-6. With seven digits it is 5e-7 at most, and 1e-6 leaves a factor of
    // two.
    return std::fabs(percent) < 1e-9 ? 5e-6 : 1e-6;
}

// Holds the expected values and the database in static members, so that the costly reading of
// thousands of files happens once and not for each test. Tests must only read them, since later
// tests and the derived suite see the same objects.
class BundledDataTest : public ::testing::Test {
  protected:
    // Read once for both suites of the file; the records live until the program ends.
    static void SetUpTestSuite() {
        // The derived suite runs this function again and returns here, its data being already
        // filled. Missing inputs also return, leaving the vector empty, which SetUp turns into a
        // failure.
        if (!s_expected.empty() || !std::filesystem::exists(kEvaluation) ||
            !std::filesystem::exists(kMassTablePath)) {
            return;
        }
        const CAmeMassTable masses = CAmeMassTable::Read(kMassTablePath);
        for (const std::string& path : ListEndfDecayFiles(kEvaluation)) {
            const SEndfDecayFile file = ReadEndfDecayFile(path);
            // Leaves out files of Z = 0, the neutron, in line with the lower limit on Z in
            // daughterOf.
            if (file.atomicNumber() >= 1) {
                s_expected.push_back(expectedOf(file, masses));
            }
        }
        s_database = CDatabaseManager::getIsotopeDatabase(0, kBundledData);
    }
    void SetUp() override {
        // Missing input fails instead of skipping, so that a run without the evaluation cannot
        // pass for a good one. A fatal failure in SetUp keeps the test body from running, so the
        // tests may use the database pointer unchecked.
        if (s_expected.empty()) {
            FAIL() << "no evaluation at " << kEvaluation << " or no mass table at "
                   << kMassTablePath
                   << ": nothing to compare the bundled data with (configure with "
                      "-DOSTREL_SHARED_DIR=<the shared data directory>)";
        }
        ASSERT_NE(s_database, nullptr) << "no database from " << kBundledData;
    }

    static const CIsotopeData* record(const char* name) {
        CIsotope isotope;
        isotope.fromString(name);
        return s_database->getIsotopeData(isotope);
    }

    // Needs a record that is not null; returns null when no mode leads to that daughter and state,
    // which the callers assert against.
    static const CDecayMode* modeTo(const CIsotopeData* data, const char* daughter) {
        CIsotope isotope;
        isotope.fromString(daughter);
        for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
            if (mode->getDaughter() == isotope) {
                return &*mode;
            }
        }
        return nullptr;
    }

    // Photons per decay of the nuclide of the line nearest the energy, in the mode.
    static double linePerDecay(const CDecayMode* mode, double energy) {
        double best = 0.0;
        double distance = 1e9;
        // Keeps the nearest line whatever its distance; the limit of 0.01 keV is applied after the
        // loop. A mode without photons leaves the distance at 1e9 and so gives -1, a value no
        // intensity check here can accept.
        for (auto photon = mode->beginPhotons(); photon != mode->endPhotons(); ++photon) {
            if (std::fabs(photon->getEnergy() - energy) < distance) {
                distance = std::fabs(photon->getEnergy() - energy);
                best = photon->getFraction() * mode->getBranchFraction();
            }
        }
        return distance < 0.01 ? best : -1.0;
    }

    static std::vector<SExpectedNuclide> s_expected;
    static const CIsotopeDatabase* s_database;
};

std::vector<SExpectedNuclide> BundledDataTest::s_expected;
const CIsotopeDatabase* BundledDataTest::s_database = nullptr;

// Collects mismatches and reports the first few of them in full.
class CMismatches {
  public:
    // Failures are added without stopping the test, so the loop over all nuclides goes on and the
    // final count is complete. The count rises before the text is issued: texts 1 to 20 are
    // printed, the 21st is only counted.
    void add(const std::string& text) {
        if (m_count++ < kReportedMismatches) {
            ADD_FAILURE() << text;
        }
    }
    int count() const { return m_count; }

  private:
    int m_count = 0;
};

std::string describe(const SExpectedNuclide& n, const std::string& what) {
    return n.isotope.toString() + " (" + n.file + "): " + what;
}

// Checks the records one by one against the expected nuclides; the size check at the end keeps a
// nearly empty evaluation from passing with nothing compared.
TEST_F(BundledDataTest, EveryNuclideHasTheEvaluationsHalflifeMassAndModes) {
    CMismatches mismatches;
    for (const SExpectedNuclide& n : s_expected) {
        const CIsotopeData* data = s_database->getIsotopeData(n.isotope);
        if (data == nullptr) {
            mismatches.add(describe(n, "no record"));
            continue;
        }
        if (!near(data->getHalflife(), n.halflife, 1e-9)) {
            mismatches.add(describe(n, "half-life " + std::to_string(data->getHalflife())));
        }
        if (!near(data->getAtomicMass(), n.atomicMass, 1e-9)) {
            mismatches.add(describe(n, "atomic mass " + std::to_string(data->getAtomicMass())));
        }
        // With unequal counts the walk below could step past the last mode, so the nuclide is
        // reported once and left.
        if (data->getNDecayModes() != static_cast<int>(n.modes.size())) {
            mismatches.add(describe(n, std::to_string(data->getNDecayModes()) + " modes, not " +
                                           std::to_string(n.modes.size())));
            continue;
        }
        // Both sides are walked in step: the database must list its modes in the order in which
        // the evaluation first names each daughter.
        auto mode = data->decaysBegin();
        for (const SExpectedMode& expected : n.modes) {
            if (mode->getDaughter() != expected.daughter ||
                !near(mode->getBranchFraction(), expected.branchFraction, 1e-6)) {
                mismatches.add(describe(n, "mode to " + mode->getDaughter().toString() +
                                               " instead of " + expected.daughter.toString()));
            }
            ++mode;
        }
    }
    EXPECT_EQ(mismatches.count(), 0);
    EXPECT_GT(s_expected.size(), 3800u);
}

// Compares each line by its position within its mode, so a line given to the wrong mode shows as a
// wrong count or a wrong energy. The total at the end guards against comparing too little.
TEST_F(BundledDataTest, EveryLineHasTheEvaluationsEnergyAndIntensityPerDecay) {
    CMismatches mismatches;
    std::size_t lines = 0;
    for (const SExpectedNuclide& n : s_expected) {
        const CIsotopeData* data = s_database->getIsotopeData(n.isotope);
        if (data == nullptr || data->getNDecayModes() != static_cast<int>(n.modes.size())) {
            continue;  // reported by the test of the modes
        }
        auto mode = data->decaysBegin();
        for (const SExpectedMode& expected : n.modes) {
            const std::vector<CPhoton> photons(mode->beginPhotons(), mode->endPhotons());
            if (photons.size() != expected.lines.size()) {
                mismatches.add(describe(n, std::to_string(photons.size()) + " lines to " +
                                               expected.daughter.toString() + ", not " +
                                               std::to_string(expected.lines.size())));
                // The iterator must move on here as well, or the next expected mode would be
                // compared with this one's photons.
                ++mode;
                continue;
            }
            for (std::size_t i = 0; i < photons.size(); ++i) {
                const SExpectedLine& line = expected.lines[i];
                const double perDecay = photons[i].getFraction() * mode->getBranchFraction();
                // The field's precision depends on the percentage per decay through the mode, not
                // on the intensity per decay of the nuclide. An intensity of 1e-12 on a branch of
                // 0.5 is 2e-10 percent, below 1e-9, and gets the wider 5e-6.
                const double precision =
                    writtenPrecision(100.0 * line.perDecay / expected.branchFraction);
                if (!near(photons[i].getEnergy(), line.energy, 1e-9) ||
                    !near(perDecay, line.perDecay, precision) ||
                    !near(CDatabaseBuilder::relError(photons[i]), line.relError, 4.0 * precision)) {
                    std::ostringstream text;
                    text.precision(10);
                    text << "line " << photons[i].getEnergy() << " keV, " << perDecay
                         << " per decay, relative error " << CDatabaseBuilder::relError(photons[i])
                         << "; expected " << line.energy << " keV, " << line.perDecay << ", "
                         << line.relError;
                    mismatches.add(describe(n, text.str()));
                }
            }
            lines += photons.size();
            ++mode;
        }
    }
    EXPECT_EQ(mismatches.count(), 0);
    EXPECT_GT(lines, 80000u);
}

// Works from the database towards the evaluation, the reverse of the tests above, so it finds
// records that no file accounts for. Such a record must have no modes, half-life 0 and a positive
// mass.
TEST_F(BundledDataTest, DaughtersWithoutAFileAreStableRecords) {
    std::set<CIsotope> evaluated;
    for (const SExpectedNuclide& n : s_expected) {
        evaluated.insert(n.isotope);
    }
    int added = 0;
    for (auto it = s_database->isotopesBegin(); it != s_database->isotopesEnd(); ++it) {
        // Each daughter needs a record of its own, or a decay chain would break off there.
        for (auto mode = it->second->decaysBegin(); mode != it->second->decaysEnd(); ++mode) {
            EXPECT_NE(s_database->getIsotopeData(mode->getDaughter()), nullptr)
                << it->first.toString() << " -> " << mode->getDaughter().toString();
        }
        if (evaluated.count(it->first) == 0) {
            ++added;
            EXPECT_EQ(it->second->getNDecayModes(), 0) << it->first.toString();
            EXPECT_EQ(it->second->getHalflife(), 0.0) << it->first.toString();
            EXPECT_GT(it->second->getAtomicMass(), 0.0) << it->first.toString();
        }
    }
    // An exact number, so a record added to or lost from this group fails even if it is well
    // formed.
    EXPECT_EQ(added, 7);
}

TEST_F(BundledDataTest, EveryElectronEmitterHasOneSpectrumOnOneMode) {
    int spectra = 0;
    for (const SExpectedNuclide& n : s_expected) {
        const CIsotopeData* data = s_database->getIsotopeData(n.isotope);
        int carriers = 0;
        for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
            if (mode->getNBremBins() > 0) {
                ++carriers;
                EXPECT_GE(mode->getNBremBins(), 3) << describe(n, "spectrum too short");
            }
        }
        // A nuclide left without modes, as when fission is its only decay, has nowhere to keep a
        // spectrum, even if it emits electrons. Otherwise exactly one mode must carry it: two fail
        // just as none does.
        const bool expected = n.emitsElectrons && !n.modes.empty();
        EXPECT_EQ(carriers, expected ? 1 : 0) << describe(n, "modes with a spectrum");
        spectra += carriers;
    }
    EXPECT_GT(spectra, 1000);
}

// Each spectrum file names its matrix by its atomic number, written as an integer also when the
// number ends in 0 (Z = 90 of thorium, not the shortest text "9e1").
TEST_F(BundledDataTest, SpectrumHeadersNameTheMatrixZAsAnInteger) {
    for (const auto& [file, z] : std::vector<std::pair<std::string, std::string>>{
             {"TH234.BRM", "90"}, {"CA45.BRM", "20"}, {"CS137.BRM", "55"}}) {
        // A file that cannot be opened leaves the header empty, so the search fails. The comma in
        // the searched text closes the number: 200 would not pass for 20.
        std::ifstream in(kBundledData + "/" + file);
        std::string header;
        std::getline(in, header);
        EXPECT_NE(header.find("matrix Z = " + z + ","), std::string::npos)
            << file << ": " << header;
    }
}

// The largest branch at every step, from the head to a nuclide without decay modes.
CIsotope mainPathEnd(const CIsotopeDatabase& database, CIsotope nuclide) {
    // The limit of 100 steps ends the walk if the data ever lead in a circle; a default isotope is
    // then returned.
    for (int step = 0; step < 100; ++step) {
        const CIsotopeData* data = database.getIsotopeData(nuclide);
        // A nuclide without a record also ends the path and is returned by name, so the comparison
        // shows where the chain broke.
        if (data == nullptr || data->getNDecayModes() == 0) {
            return nuclide;
        }
        nuclide = std::max_element(data->decaysBegin(), data->decaysEnd(),
                                   [](const CDecayMode& a, const CDecayMode& b) {
                                       return a.getBranchFraction() < b.getBranchFraction();
                                   })
                      ->getDaughter();
    }
    return CIsotope();
}

// Ends of every decay path that carries at least the given share of the head's decays.
void pathEnds(const CIsotopeDatabase& database, const CIsotope& nuclide, double share,
              std::set<std::string>& ends) {
    const CIsotopeData* data = database.getIsotopeData(nuclide);
    if (data == nullptr) {
        // This text matches no nuclide's name, so the comparison of the sets fails and names the
        // gap.
        ends.insert("no record of " + nuclide.toString());
        return;
    }
    if (data->getNDecayModes() == 0) {
        ends.insert(nuclide.toString());
        return;
    }
    for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
        // The share is the product of the fractions along one path. From 0.01, a branch of 0.005
        // gives 5e-5 and is dropped, while one of 0.02 gives 2e-4 and is followed. Paths that meet
        // in one nuclide are not added up, so two of 6e-5 each are both dropped.
        if (share * mode->getBranchFraction() >= 1e-4) {
            pathEnds(database, mode->getDaughter(), share * mode->getBranchFraction(), ends);
        }
    }
}

// Holds the expected end of the main path apart from the ends of all paths that count. The series
// name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SSeriesCase {
    const char* series;
    const char* head;
    const char* end;
    std::set<std::string> ends;  // of every path with at least 1e-4 of the decays
};

// The case as its test's name shows it.
void PrintTo(const SSeriesCase& c, std::ostream* os) {
    *os << c.series;
}

// A suite of its own that shares the base fixture's static data, so the evaluation is not read
// again.
class DecaySeriesTest : public BundledDataTest,
                        public ::testing::WithParamInterface<SSeriesCase> {};

// The main path alone would miss a side branch that stops early; the set of ends catches it, and a
// missing record too.
TEST_P(DecaySeriesTest, ReachesItsStableEnd) {
    const SSeriesCase& c = GetParam();
    CIsotope head;
    head.fromString(c.head);
    EXPECT_EQ(mainPathEnd(*s_database, head).toString(), c.end);
    std::set<std::string> ends;
    pathEnds(*s_database, head, 1.0, ends);
    EXPECT_EQ(ends, c.ends);
}

// The neptunium series ends at Tl-205 because Bi-209, often given as its end, is itself an alpha
// emitter: 83 - 2 = 81 and 209 - 4 = 205.
INSTANTIATE_TEST_SUITE_P(
    Series, DecaySeriesTest,
    ::testing::Values(SSeriesCase{"Uranium", "U-238", "Pb-206", {"Pb-206"}},
                      SSeriesCase{"Actinium", "U-235", "Pb-207", {"Pb-207"}},
                      SSeriesCase{"Thorium", "Th-232", "Pb-208", {"Pb-208"}},
                      SSeriesCase{"Neptunium", "Np-237", "Tl-205", {"Tl-205"}}),
    [](const ::testing::TestParamInfo<SSeriesCase>& info) { return info.param.series; });

// Intensities written out by hand do not pass through expectedOf, so they can reveal a misreading
// that the converter and the expected values share. Each tolerance is half a unit of the last
// digit given: 5e-5 for 0.9985, 5e-6 for 0.99983.
TEST_F(BundledDataTest, SpotChecksOfWellKnownLines) {
    // The line belongs to the decay of Ba-137m, so its intensity per decay of Cs-137 needs both
    // records: the branch to the isomer times the photons per decay of the isomer.
    const CDecayMode* toIsomer = modeTo(record("Cs-137"), "Ba-137m");
    const CDecayMode* isomeric = modeTo(record("Ba-137m"), "Ba-137");
    ASSERT_NE(toIsomer, nullptr);
    ASSERT_NE(isomeric, nullptr);
    // 0.851 photons of 661.657 keV per decay of Cs-137, through Ba-137m.
    EXPECT_NEAR(toIsomer->getBranchFraction() * linePerDecay(isomeric, 661.657), 0.851, 5e-4);

    const CDecayMode* co60 = modeTo(record("Co-60"), "Ni-60");
    ASSERT_NE(co60, nullptr);
    EXPECT_NEAR(linePerDecay(co60, 1173.228), 0.9985, 5e-5);
    EXPECT_NEAR(linePerDecay(co60, 1332.492), 0.99983, 5e-6);

    const CDecayMode* am241 = modeTo(record("Am-241"), "Np-237");
    ASSERT_NE(am241, nullptr);
    EXPECT_NEAR(linePerDecay(am241, 59.5409), 0.359, 5e-4);
}

}  // namespace
}  // namespace ostrel::convert
