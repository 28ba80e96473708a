// Fuzz target: the absolute quantities of the problem text (units, a mass, activities, ages with
// time units) against the small fixture library tests/fixtures/mini. The input bytes choose a
// problem's items and their numbers (from subnormal to beyond the range of double) and how each
// is written, well or badly; the target knows which texts must be refused, and checks what an
// accepted one holds and that a refused one leaves the facade as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "fixture_library.h"
#include "fuzz_support.h"

using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::UseFixtureLibrary();
    return 0;
}

namespace {

using ostrel::CDecayComputer;
using ostrel::CIsotope;
using ostrel::COstrel;

// The input bytes, one at a time; 0 once they are used up.
class ByteSource {
  public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    unsigned next() { return m_at < m_size ? m_data[m_at++] : 0u; }
    bool empty() const { return m_at >= m_size; }
    std::string rest() {
        std::string text(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at);
        m_at = m_size;
        return text;
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Nuclides of the fixture library that decay (so any units take them), with their names as a
// text may write them.
constexpr const char* kNuclides[] = {"Co60", "Cs137", "U238",   "U-235",
                                     "K40",  "H3",    "Pa234m", "Ba-137m"};
constexpr std::size_t kNuclideCount = sizeof(kNuclides) / sizeof(kNuclides[0]);

// A number across the whole range of double: a mantissa of 1 to 16 times a power of ten from
// 1e-330 to 1e329 (0, subnormals and infinity among them), or a plain one.
double numberFrom(ByteSource& bytes) {
    const unsigned shape = bytes.next();
    const double mantissa = 1.0 + (shape & 0x0F) + bytes.next() / 256.0;
    if ((shape & 0x30) == 0) {
        return mantissa * 10.0;  // an ordinary share or age
    }
    const int exponent = static_cast<int>((bytes.next() << 8 | bytes.next()) % 660) - 330;
    return mantissa * std::pow(10.0, exponent);
}

std::string written(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A problem as the target wrote it, and what it knows of the outcome.
struct Planned {
    std::string m_text;
    int m_units = CDecayComputer::ATOM_FRACTIONS;
    std::vector<std::pair<CIsotope, double>> m_shares;  // as given (percent or activities)
    bool m_hasMass = false;
    double m_mass = 0.0;
    double m_ageSeconds = 0.0;
    bool m_mustRefuse = false;       // by loadConfig on a stream
    bool m_mustRefuseWhole = false;  // by processConfigInfo (a word on a later line, too)
    bool m_known = true;             // no free bytes in the text: the plan tells all of it
};

const char* const kUnitWords[] = {"atom", "weight", "Bq", "Ci"};

void planUnits(ByteSource& bytes, Planned& plan, std::string& items) {
    const unsigned choice = bytes.next();
    if (choice % 5 == 0) {
        return;
    }
    plan.m_units = static_cast<int>(choice % 5) - 1;
    items += std::string("units ") + kUnitWords[plan.m_units] + " ";
    if ((choice & 0x80) != 0) {
        items += std::string("units ") + kUnitWords[(plan.m_units + 1) % 4] + " ";
        plan.m_mustRefuse = true;  // a second units item
    }
}

void planMass(ByteSource& bytes, Planned& plan, std::string& items) {
    const unsigned choice = bytes.next() % 5;
    if (choice == 0 || choice == 4) {
        return;
    }
    plan.m_hasMass = true;
    plan.m_mass = numberFrom(bytes);
    items += "mass " + written(plan.m_mass) + (choice == 2 ? "g " : choice == 3 ? "kg " : " ");
    const bool counted =
        std::isfinite(plan.m_mass) && plan.m_mass >= std::numeric_limits<double>::min();
    if (choice == 3 || !counted || plan.m_units == CDecayComputer::BECQUERELS ||
        plan.m_units == CDecayComputer::CURIES) {
        plan.m_mustRefuse = true;
    }
}

void planShares(ByteSource& bytes, Planned& plan, std::string& items) {
    const unsigned count = 1 + bytes.next() % 4;
    unsigned used = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned choice = bytes.next();
        std::size_t index = choice % kNuclideCount;
        while ((used & (1u << index)) != 0) {
            index = (index + 1) % kNuclideCount;
        }
        used |= 1u << index;
        CIsotope isotope;
        isotope.fromProblemText(kNuclides[index]);
        const double share = numberFrom(bytes);
        const unsigned form = (choice >> 3) % 8;
        std::string word = written(share);
        if (form == 1) {
            word += "%";
        } else if (form == 2) {
            word = "abc";
            plan.m_mustRefuse = true;
        } else if (form == 3) {
            word = "0x10";
            plan.m_mustRefuse = true;
        } else if (form == 4) {
            word += "abc";
            plan.m_mustRefuse = true;
        }
        if (!std::isfinite(share)) {
            plan.m_mustRefuse = true;
        }
        items += std::string(kNuclides[index]) + " " + word + " ";
        plan.m_shares.emplace_back(isotope, share);
        if ((choice & 0x80) != 0 && i == 0) {
            items += std::string(kNuclides[index]) + " 1 ";  // named twice
            plan.m_mustRefuse = true;
        }
    }
}

constexpr const char* kTimeUnits[] = {"s", "min", "h", "d", "y"};
constexpr double kUnitSeconds[] = {1.0, 60.0, 3600.0, 86400.0, CDecayComputer::m_secs_per_year};

void planAge(ByteSource& bytes, Planned& plan) {
    const unsigned choice = bytes.next();
    const double value = (choice & 0x40) != 0 ? numberFrom(bytes) : (bytes.next() % 50) - 5.0;
    const unsigned unit = (choice >> 3) % 5;
    std::string age = "age " + written(value);
    double seconds = value * CDecayComputer::m_secs_per_year;
    switch (choice % 6) {
        case 1:  // the unit right after the number
            age += kTimeUnits[unit];
            seconds = value * kUnitSeconds[unit];
            break;
        case 2:  // the unit after blanks
            age += std::string(" \t ") + kTimeUnits[unit];
            seconds = value * kUnitSeconds[unit];
            break;
        case 3:  // a word that is no time unit, glued or after a blank
            age += (choice & 0x80) != 0 ? "hours" : " hours";
            plan.m_mustRefuse = true;
            break;
        case 4:  // hexadecimal
            age = "age 0x10d";
            plan.m_mustRefuse = true;
            break;
        default:
            break;
    }
    if (!std::isfinite(seconds)) {
        plan.m_mustRefuse = true;
    }
    plan.m_ageSeconds = seconds;
    plan.m_text += age;
    // What follows the age on its line, and on the lines after it.
    switch (bytes.next() % 6) {
        case 1:
            plan.m_text += " # a comment";
            break;
        case 2:
            plan.m_text += " Co60 5";  // a share after the age
            plan.m_mustRefuse = true;
            break;
        case 3:
            plan.m_text += " mass 5";
            plan.m_mustRefuse = true;
            break;
        case 4:
            plan.m_text += "\nCs137 5\n";  // the caller's next line
            plan.m_mustRefuseWhole = true;
            break;
        case 5:
            plan.m_text += "\n# the end\n\n";
            break;
        default:
            break;
    }
}

Planned planProblem(ByteSource& bytes) {
    Planned plan;
    std::string units;
    std::string mass;
    std::string shares;
    planUnits(bytes, plan, units);
    planShares(bytes, plan, shares);
    planMass(bytes, plan, mass);
    const unsigned order = bytes.next();
    plan.m_text = (order & 1) != 0 ? units + mass + shares : shares + mass + units;
    if ((order & 2) != 0 && !bytes.empty()) {
        // Free bytes before the age: the plan no longer tells what the text says.
        plan.m_text += bytes.rest() + " ";
        plan.m_known = false;
    }
    planAge(bytes, plan);
    plan.m_mustRefuseWhole = plan.m_mustRefuseWhole || plan.m_mustRefuse;
    return plan;
}

bool runText(COstrel& source, const std::string& text, bool whole) {
    try {
        if (whole) {
            source.setConfigInfo(text);
            return source.processConfigInfo();
        }
        std::istringstream in(text);
        return source.loadConfig(in);
    } catch (...) {
        // A nuclide of the chains without data, or an aging the engine refuses: a refusal too.
        return false;
    }
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance * std::fabs(b);
}

double sum(const ostrel::CIsotopeMixture& mixture) {
    double total = 0.0;
    for (const auto& entry : mixture) {
        total += entry.second;
    }
    return total;
}

// A quantity of the whole mass is finite and, where its value per gram is not 0, a normal
// positive number: never infinite, never 0 g or 0 Bq by underflow.
void requireCounted(double perGram, double grams) {
    const double absolute = perGram * grams;
    Require(std::isfinite(absolute));
    Require(!(perGram > 0.0) || absolute >= std::numeric_limits<double>::min());
}

// What an accepted problem of a fresh facade holds: every share given and nothing else, in
// the units given; a total of more than 0 and at most 100 %; the age as written; a mass and
// activities of the mass that are numbers to count with.
void checkAccepted(const COstrel& source, const Planned& plan) {
    const CDecayComputer& decay = source.getDecayComputer();
    const ostrel::CIsotopeMixture& input = decay.getInputMixture();
    const double total = sum(input);
    Require(total > 0.0 && total <= 1.0 + ostrel::kShareTotalTolerance);
    Require(std::isfinite(decay.getAge()));
    if (decay.hasInputMass()) {
        Require(std::isfinite(decay.getInputMass()) &&
                decay.getInputMass() >= std::numeric_limits<double>::min());
        if (input.computeAverageMass() > 0.0) {
            double given = 0.0;
            for (const auto& entry : decay.getInputActivities()) {
                given += entry.second;
            }
            requireCounted(given, decay.getInputMass());
            requireCounted(decay.getTotalActivity(), decay.getInputMass());
        }
    }
    if (!plan.m_known) {
        return;
    }
    Require(input.size() == plan.m_shares.size());
    // Seconds are turned into years and back: equal to rounding (an age below 1e-290 s is 0).
    Require(std::fabs(decay.getAge() - plan.m_ageSeconds) <=
            1e-12 * std::fabs(plan.m_ageSeconds) + 1e-290);
    Require(source.getGivenUnits() == plan.m_units);
    double given = 0.0;
    for (const auto& [isotope, share] : plan.m_shares) {
        Require(input.find(isotope) != input.end());
        given += share;
        if (plan.m_units == CDecayComputer::ATOM_FRACTIONS) {
            Require(input.at(isotope) == share / 100.0);
        }
    }
    if (plan.m_units == CDecayComputer::MASS_FRACTIONS) {
        Require(near(total, given / 100.0, 1e-9));
    }
    if (plan.m_hasMass) {
        Require(decay.hasInputMass() && decay.getInputMass() == plan.m_mass);
    }
    const bool activities =
        plan.m_units == CDecayComputer::BECQUERELS || plan.m_units == CDecayComputer::CURIES;
    if (activities) {
        Require(decay.hasInputMass());
        const double perUnit =
            plan.m_units == CDecayComputer::CURIES ? CDecayComputer::m_becquerels_per_curie : 1.0;
        const auto activity = decay.getInputActivities();
        for (const auto& [isotope, share] : plan.m_shares) {
            // Each activity comes back as given, unless it is too small beside the others to
            // keep its digits in the atom fractions.
            const double back = activity.at(isotope) * decay.getInputMass();
            Require(share < given * 1e-280 || near(back, share * perUnit, 1e-6));
        }
    } else if (!plan.m_hasMass) {
        Require(!decay.hasInputMass());
    }
}

// The state a refused problem must leave as it found it.
struct Snapshot {
    ostrel::CIsotopeMixture m_input;
    ostrel::CIsotopeMixture m_aged;
    double m_age = 0.0;
    bool m_hasMass = false;
    bool m_brem = false;
    double m_low = 0.0;
    double m_high = 0.0;

    explicit Snapshot(const COstrel& source)
        : m_input(source.getDecayComputer().getInputMixture()),
          m_aged(source.getDecayComputer().getAgedMixture()),
          m_age(source.getDecayComputer().getAge()),
          m_hasMass(source.getDecayComputer().hasInputMass()),
          m_brem(source.getPhotonComputer().sampleBrem()) {
        source.getPhotonComputer().getLinesRange(m_low, m_high);
    }
    bool operator==(const Snapshot& other) const {
        return m_input == other.m_input && m_aged == other.m_aged && m_age == other.m_age &&
               m_hasMass == other.m_hasMass && m_brem == other.m_brem && m_low == other.m_low &&
               m_high == other.m_high;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource bytes(data, size);
    const Planned plan = planProblem(bytes);

    // A fresh facade: the text's own problem.
    COstrel fresh;
    const bool accepted = runText(fresh, plan.m_text, false);
    Require(!(plan.m_known && plan.m_mustRefuse && accepted));
    if (accepted) {
        checkAccepted(fresh, plan);
    }

    // A facade that ran a problem before: a refused text, read whole, leaves it as it was.
    COstrel earlier;
    if (!runText(earlier, "Cs137 40 brem off range 10 2000 age 2", false)) {
        std::abort();
    }
    const Snapshot before(earlier);
    const bool wholeAccepted = runText(earlier, plan.m_text, true);
    Require(!(plan.m_known && plan.m_mustRefuseWhole && wholeAccepted));
    if (!wholeAccepted) {
        Require(Snapshot(earlier) == before);
    }
    return 0;
}
