// Tests of the problem input: reading, recording, refusing, and the composition helpers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "nuclide/database_builder.h"
#include "options.h"
#include "problem_input.h"
#include "program_exit.h"

namespace ostrel {
namespace {

// The tests hand text to ReadProblem through a string stream and compare what comes back: the exit
// status, both console streams, the record of the lines read and the changed options. A fixture
// owns a small database filled by AddRecord, and its read() is the single way input reaches
// ReadProblem; a test calls it first and then inspects the members it filled. Console text is
// compared whole, so a changed prompt or message shows up here. The composition tests at the end
// need no fixture and work on hand-filled mixtures.
CIsotope Nuclide(const char* name) {
    return CIsotope().fromString(name);
}

void AddRecord(CIsotopeDatabase& db, const char* name, double halflife, double mass,
               const char* daughter, double energy) {
    CIsotopeData& data = *db.accessIsotopeData(Nuclide(name));
    CDatabaseBuilder::setIsotope(data, Nuclide(name));
    CDatabaseBuilder::setHalflife(data, halflife);
    CDatabaseBuilder::setAtomicMass(data, mass);
    if (daughter != nullptr) {
        CDecayMode& mode = CDatabaseBuilder::addDecayMode(data, Nuclide(daughter), 1.0);
        CDatabaseBuilder::addPhoton(mode, CPhoton(energy, 0.9, 0.0));
        // The daughter is entered after the parent's record is complete, so neither data nor mode
        // is used beyond this second access. It gets an identity only, with no half-life, mass or
        // decay of its own.
        CIsotopeData& end = *db.accessIsotopeData(Nuclide(daughter));
        CDatabaseBuilder::setIsotope(end, Nuclide(daughter));
    }
}

// Cobalt, caesium (straight to the ground state here) and tritium, enough for the input.
std::unique_ptr<CIsotopeDatabase> MakeDatabase() {
    auto db = std::make_unique<CIsotopeDatabase>();
    AddRecord(*db, "Co60", 1.6635e8, 59.9338, "Ni60", 1332.492);
    AddRecord(*db, "Cs137", 9.4925e8, 136.907, "Ba137", 661.657);
    // The photon is added for every record with a daughter, so tritium carries an entry of energy
    // 0 rather than none.
    AddRecord(*db, "H3", 3.8879e8, 3.01605, "He3", 0.0);
    return db;
}

const char* const kIntroduction =
    "\n"
    "Enter sources on one or multiple lines.\n"
    "(the total must be between 99.9% and 100%).\n"
    "Terminate the input by specifying the desired age in years.\n"
    "\n"
    "Example1: U238 95.0 U235 5.0  Age 10\n"
    "\n"
    "Example2: Pa-234m 5e-14\n"
    "          Pa-234 2e-14\n"
    "          U-238 1.0\n"
    "          Age 5.5\n"
    "\n";
const char* const kPrompt = "Enter <isotope> <percent> or AGE <years> --> ";
// A std::string, unlike the two texts above, so that the tests can append the echoed input with a
// plain +.
const std::string kParseError =
    "Error parsing your problem input and/or computing decay chain.\n"
    "Total configuration input was:\n";

class ReadProblemTest : public ::testing::Test {
  protected:
    ReadProblemTest() : m_database(MakeDatabase()) {}

    // Runs ReadProblem on the input; returns the exit status, or 1 when it returned.
    int read(const std::string& input, bool interactive) {
        std::istringstream in(input);
        m_options.m_input = &in;
        m_options.m_interactive = interactive;
        // Stays 1 unless ProgramExit is caught; the refusals tested here exit with -1, so the two
        // outcomes cannot be confused.
        int status = 1;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        try {
            m_aging = ReadProblem(*m_database, m_options, m_record);
        } catch (const ProgramExit& exit) {
            status = exit.m_status;
        }
        // Reached after a return and after a ProgramExit alike, so both captures end before the
        // next read starts them again.
        m_stdout = ::testing::internal::GetCapturedStdout();
        m_stderr = ::testing::internal::GetCapturedStderr();
        // The stream is local to this call, so the options must not keep its address.
        m_options.m_input = nullptr;
        return status;
    }

    // Declared before m_aging and therefore destroyed after it.
    std::unique_ptr<CIsotopeDatabase> m_database;
    // Empty until ReadProblem has returned once; dereference it only after read() gave 1.
    std::optional<CAging> m_aging;
    Options m_options;
    std::ostringstream m_record;
    std::string m_stdout;
    std::string m_stderr;
};

TEST_F(ReadProblemTest, OneInteractiveLine) {
    EXPECT_EQ(read("Cs137 95.0 Co60 5.0  Age 10\n", true), 1);
    EXPECT_EQ(m_stdout, std::string(kIntroduction) + kPrompt);
    EXPECT_EQ(m_stderr, "");
    EXPECT_EQ(m_record.str(), "Cs137 95.0 Co60 5.0  Age 10\n");
    EXPECT_DOUBLE_EQ(m_aging->decay().getInputMixture().at(Nuclide("Co60")), 0.05);
}

// The Age line ends the reading, so "more" gets neither a prompt nor a place in the record. The
// carriage return after "Co60 5.0" is dropped.
TEST_F(ReadProblemTest, ThreeLinesThreePrompts) {
    EXPECT_EQ(read("Cs137 95.0\nCo60 5.0\r\nAge 10\nmore\n", true), 1);
    EXPECT_EQ(m_stdout, std::string(kIntroduction) + kPrompt + kPrompt + kPrompt);
    EXPECT_EQ(m_record.str(), "Cs137 95.0\nCo60 5.0\nAge 10\n");
}

TEST_F(ReadProblemTest, FromAFileNothingIsPrinted) {
    EXPECT_EQ(read("# a comment line\nCs137 100\nage 10", false), 1);
    EXPECT_EQ(m_stdout, "");
    EXPECT_EQ(m_record.str(), "Cs137 100\nage 10\n");
}

// The flag starts as true so that the false can only come from "brem off".
TEST_F(ReadProblemTest, CopiesThePhotonSettingsIntoTheOptions) {
    m_options.m_brem = true;
    EXPECT_EQ(read("brem off range 50 2000\nCs137 100 age 1\n", false), 1);
    EXPECT_FALSE(m_options.m_brem);
    EXPECT_EQ(m_options.m_linesMin, 50.0);
    EXPECT_EQ(m_options.m_linesMax, 2000.0);
}

TEST_F(ReadProblemTest, DefaultsAreBremOnAndNoRange) {
    EXPECT_EQ(read("Cs137 100 age 1\n", false), 1);
    EXPECT_TRUE(m_options.m_brem);
    EXPECT_EQ(m_options.m_linesMin, 0.0);
    EXPECT_EQ(m_options.m_linesMax, 0.0);
}

TEST_F(ReadProblemTest, MixedCaseAgeDoesNotStopTheReadingButIsAccepted) {
    EXPECT_EQ(read("Cs137 100\naGe 10\n", false), 1);
    // The input ended right after a line feed: one more, empty, line was read and recorded.
    EXPECT_EQ(m_record.str(), "Cs137 100\naGe 10\n\n");
}

// "average" contains "age", which is enough to stop the reading: no further empty line is
// recorded. The parser then takes the rest after the hash as a comment, finds no age and fails.
TEST_F(ReadProblemTest, AHashAfterJoiningCommentsOutTheAge) {
    EXPECT_EQ(read("Cs137 50 # average\n", false), -1);
    EXPECT_EQ(m_stderr, kParseError + "Cs137 50 # average \n");
    EXPECT_EQ(m_record.str(), "Cs137 50 # average\n");
}

// Each line is echoed with a space after it. The empty line read at the end adds its own, hence
// two spaces after "Co60 0".
TEST_F(ReadProblemTest, NoAgeLineFailsAtTheEndOfTheInput) {
    EXPECT_EQ(read("Cs137 100\nCo60 0\n", false), -1);
    EXPECT_EQ(m_stderr, kParseError + "Cs137 100 Co60 0  \n");
}

TEST_F(ReadProblemTest, ANuclideWithoutDataIsReportedAsAParseError) {
    EXPECT_EQ(read("Xe135 100 age 1\n", false), -1);
    EXPECT_EQ(m_stderr, "input: no data for Xe-135 in the loaded library\n" + kParseError +
                            "Xe135 100 age 1 \n");
}

TEST_F(ReadProblemTest, QuitEndsSilently) {
    EXPECT_EQ(read("Cs137 100\nQuit\nage 1\n", true), -1);
    EXPECT_EQ(m_stderr, "");
    EXPECT_EQ(m_stdout, std::string(kIntroduction) + kPrompt + kPrompt);
}

// With both words on one line the reading ends normally, and "quit" reaches the parser as a
// nuclide name.
TEST_F(ReadProblemTest, AgeIsTestedBeforeQuit) {
    EXPECT_EQ(read("quit age\n", false), -1);
    EXPECT_EQ(m_stderr, "input: unknown nuclide 'quit'\n" + kParseError + "quit age \n");
}

TEST(Composition, PrintsEachEntryAndTheTotal) {
    CIsotopeMixture mixture;
    mixture[Nuclide("Cs137")] = 0.95;
    mixture[Nuclide("Co60")] = 0.05;
    std::ostringstream out;
    PrintComposition(mixture, out);
    EXPECT_EQ(out.str(), "Co-60  0.05\nCs-137  0.95\nTotal: 1\n");
}

TEST(Composition, EmptyMixtureTotalsZero) {
    CIsotopeMixture mixture;
    std::ostringstream out;
    PrintComposition(mixture, out);
    EXPECT_EQ(out.str(), "Total: 0\n");
    EXPECT_EQ(SumComposition(mixture), 0.0);
}

// Floating-point sums depend on the order of adding, so the exact comparison pins it: H-3, then
// Co-60, then Cs-137, not the order of insertion.
TEST(Composition, SumsInIdentifierOrder) {
    CIsotopeMixture mixture;
    mixture[Nuclide("Cs137")] = 11.0 / 100.0;
    mixture[Nuclide("H3")] = 33.0 / 100.0;
    mixture[Nuclide("Co60")] = 56.0 / 100.0;
    const double sum = SumComposition(mixture);
    EXPECT_EQ(sum, (0.33 + 0.56) + 0.11);
    EXPECT_GT(sum, 1.0);  // rounding: the program's check allows for it
}

}  // namespace
}  // namespace ostrel
