// Attenuation tables (.ATN) as the loader reads them: the bundled lead table, malformed files
// named by file and line, a directory without tables, and their count in the completeness mark.
#include <gtest/gtest.h>

#include <string>

#include "legacy/data_library_info.h"
#include "legacy/legacy_attenuation_reader.h"
#include "legacy_test_support.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::ReadText;
using test::ScratchDir;

// Runs the attenuation reader on the bundled tables and on altered copies of them. The lead table
// is checked by its values, while the malformed cases take the hydrogen file, change one piece of
// text, write it to a scratch directory and expect an error that names the file and line. The last
// test compares the table count recorded in a README with the files present.
const std::string kBundled = OSTREL_SOURCE_DIR "/data";

TEST(AttenuationFile, TheBundledLeadTableHasItsKEdgeAsAStep) {
    SAttenuationTable lead;
    ASSERT_TRUE(ReadAttenuationTable(lead, kBundled, 82)) << "no PB.ATN in " << kBundled;
    EXPECT_EQ(lead.m_z, 82);
    EXPECT_NEAR(lead.m_atomicWeight, 207.2, 0.01);
    // Energies are in eV, so the two points lie just either side of lead's K edge near 88.0 keV.
    // Interpolating smoothly across the edge would bring the ratio close to 1 and fail the check.
    const double below = AttenuationCrossSection(lead, 87.9e3);
    const double above = AttenuationCrossSection(lead, 88.1e3);
    EXPECT_GT(above / below, 4.0);
    EXPECT_THROW(AttenuationCrossSection(lead, 0.5), COstrelException);  // below 1 eV
}

// No table for the element is reported by false, not by an exception; a table that is there but
// malformed throws.
TEST(AttenuationFile, ADirectoryWithoutTablesHasNone) {
    ScratchDir dir;
    SAttenuationTable table;
    EXPECT_FALSE(ReadAttenuationTable(table, dir.str(), 82));
}

// One defect, made by replacing the first occurrence of one text in the good file.
struct SBadTable {
    const char* name;
    int line;          // the line the message names
    const char* from;  // text of the good file to replace
    const char* to;
};

// The case as its test's name shows it.
void PrintTo(const SBadTable& bad, std::ostream* os) {
    *os << bad.name;
}

class MalformedAttenuationFile : public ::testing::TestWithParam<SBadTable> {};

// Z = 1 selects H.ATN, the file just written to the scratch directory.
TEST_P(MalformedAttenuationFile, IsRefusedNamingFileAndLine) {
    const SBadTable& bad = GetParam();
    std::string text = ReadText(kBundled + "/H.ATN");
    const std::size_t at = text.find(bad.from);
    // Stops here if the bundled file no longer holds the text, since replacing at npos would throw
    // an unrelated exception.
    ASSERT_NE(at, std::string::npos) << bad.from;
    text.replace(at, std::string(bad.from).size(), bad.to);
    ScratchDir dir;
    dir.write("H.ATN", text);
    SAttenuationTable table;
    try {
        ReadAttenuationTable(table, dir.str(), 1);
        ADD_FAILURE() << "the malformed table was read";
    } catch (const CDataFileError& error) {
        const std::string where = "H.ATN:" + std::to_string(bad.line) + ":";
        EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
    }
    EXPECT_TRUE(table.m_energy.empty());
}

// The two spaces after 1.000000e+00 belong to the pattern: they reach the start of the next
// column, so the added minus sign makes that number negative. The names become test names, hence
// underscores instead of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedAttenuationFile,
    ::testing::Values(SBadTable{"another_element", 2, "Element:       H 1", "Element:       He 2"},
                      SBadTable{"no_points_line", 5, "Points:", "Pts:"},
                      SBadTable{"first_row_garbage", 7, "1.000000e+00  ", "x.000000e+00  "},
                      SBadTable{"negative_sigma", 7, "1.000000e+00  ", "1.000000e+00  -"}),
    [](const ::testing::TestParamInfo<SBadTable>& info) { return info.param.name; });

TEST(AttenuationFile, TheCompletenessMarkCountsTheTables) {
    SDataFileCounts counts;
    counts.m_decayDataFiles = 0;
    counts.m_bremFiles = 0;
    counts.m_fissionFiles = 0;
    counts.m_attenuationFiles = 2;
    counts.m_indexIds = 0;
    ScratchDir dir;
    // The README promises two tables while the directory receives one, so the check has a
    // shortfall to report. The other counts are zero, matching a directory without such files.
    dir.write("README",
              std::string(kConverterReadmeFirstLine) + "\n" + DataFilesLine(counts) + "\n");
    dir.write("H.ATN", ReadText(kBundled + "/H.ATN"));
    EXPECT_EQ(ReadDataLibraryInfo(dir.str()).m_counts.m_attenuationFiles, 2);
    const std::string missing = CheckDataDirectoryComplete(dir.str(), 0);
    EXPECT_NE(missing.find("counts 2 attenuation tables (.ATN), 1 are there"), std::string::npos)
        << missing;
    // The second table brings the directory up to the promised count, and an empty message means
    // complete.
    dir.write("HE.ATN", ReadText(kBundled + "/HE.ATN"));
    EXPECT_EQ(CheckDataDirectoryComplete(dir.str(), 0), "");
}

}  // namespace
}  // namespace ostrel
