// Tests of the AME2020 mass table reader.
#include <gtest/gtest.h>

#include <string>

#include "ame_mass_table.h"
#include "convert_error.h"
#include "converter_test_support.h"

namespace ostrel::convert {
namespace {

using testing::CScratchDirectory;
using testing::kMassTable;
using testing::ReadText;
using testing::WriteText;

// Reads the fixture mass table and checks the masses found by atomic number and mass number, then
// the errors for bad input. Lookups return an optional that is empty for an absent nuclide, while
// an unreadable table throws CConvertError with its file and line.
TEST(CAmeMassTable, ReadsAtomicMassesInU) {
    const CAmeMassTable table = CAmeMassTable::Read(kMassTable);
    EXPECT_EQ(table.size(), 18u);
    // "59 933815.536" micro-u is 59.933815536 u.
    EXPECT_DOUBLE_EQ(*table.atomicMass(27, 60), 59.933815536);
    EXPECT_DOUBLE_EQ(*table.atomicMass(55, 137), 136.907089296);
    EXPECT_FALSE(table.atomicMass(100, 258).has_value());
    EXPECT_FALSE(table.atomicMass(27, 61).has_value());
}

TEST(CAmeMassTable, ReadsAnEstimateMarkedByAHashAsADecimalPoint) {
    const CAmeMassTable table = CAmeMassTable::Read(kMassTable);
    // "179 989918#950": an estimated value.
    EXPECT_DOUBLE_EQ(*table.atomicMass(81, 180), 179.98991895);
}

TEST(CAmeMassTable, NamesTheLineThatIsNoNuclide) {
    const CScratchDirectory scratch;
    const std::string path = scratch / "mass.txt";
    std::string text = ReadText(kMassTable);
    // The line goes after the last nuclide, so the reader must get through the whole valid table
    // before failing.
    text += "   this line is not a nuclide of the table\n";
    WriteText(path, text);
    try {
        CAmeMassTable::Read(path);
        FAIL() << "no error";
    } catch (const CConvertError& error) {
        EXPECT_EQ(error.file(), path);
        EXPECT_EQ(error.line(), 36 + 18 + 1);
    }
}

TEST(CAmeMassTable, RefusesAMissingOrEmptyTable) {
    const CScratchDirectory scratch;
    EXPECT_THROW(CAmeMassTable::Read(scratch / "none.txt"), CConvertError);
    const std::string header = scratch / "header.txt";
    // Exactly the header's 36 lines, left blank: the file opens but holds no nuclide, which must
    // also be an error.
    WriteText(header, std::string(36, '\n'));
    EXPECT_THROW(CAmeMassTable::Read(header), CConvertError);
}

}  // namespace
}  // namespace ostrel::convert
