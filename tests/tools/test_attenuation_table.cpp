// The converter's attenuation tables: the photo-atomic reader, the resampling (edges kept as
// steps, within 0.1 % of the evaluation on its own grid) and the written file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "attenuation_table.h"
#include "convert_error.h"
#include "converter_test_support.h"
#include "endf_photoatomic_reader.h"

namespace ostrel::convert {
namespace {

using testing::CScratchDirectory;
using testing::WriteText;

// The edge falls between two grid energies of PhotoAtomicFile, about 7079 and 7161 eV, so it is no
// grid point itself and has to be put in by hand.
constexpr double kEdge = 7112.0;  // eV, the iron K edge

// A smooth total with curvature in log-log and a step at the edge.
double Total(double energy, bool above) {
    // The slope in log-log, -2.5 + 0.16 x, flattens from -2.5 at 1 keV to about -1.4 at 1 MeV, so
    // no single power law fits the curve and the resampling must place points inside it.
    const double x = std::log(energy / 1e3);
    return std::exp(9.0 - 2.5 * x + 0.08 * x * x) * (above ? 7.0 : 1.0);
}

// One 11-column ENDF field. A value that is not negative and has a two-digit exponent fills it
// exactly, as 7112 gives 7.11200E+03; a longer text would lose its last character. Six significant
// digits survive, which sets the tolerances of the tests below.
std::string Field(double value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%11.5E", value);
    std::string text(buffer);
    return std::string(11 - std::min<std::size_t>(11, text.size()), ' ') + text.substr(0, 11);
}

// One 80-column record: up to six fields in columns 1 to 66, then material 2600, file, section and
// sequence number in 4 + 2 + 3 + 5 columns. The caller's counter goes up with each record, so the
// numbers run on across sections.
std::string Line(const std::vector<std::string>& fields, int mt, int& number) {
    std::string line;
    for (const std::string& field : fields) {
        line += field;
    }
    // A short record is filled with blanks, so that the control columns stay in place.
    line.resize(66, ' ');
    char control[48];
    std::snprintf(control, sizeof control, "2600%2d%3d%5d", mt == 0 ? 0 : 23, mt, ++number);
    return line + control + "\n";
}

// An ENDF-6 photo-atomic file of iron: MT 501 on a dense grid with the K edge, and its parts
// (coherent 0.1, incoherent 0.2, photoelectric 0.7 of it; no pair production at these
// energies) on the same grid. `descending` swaps two energies of the total.
std::string PhotoAtomicFile(bool descending = false, bool withPhotoelectric = true) {
    std::vector<double> energy;
    std::vector<double> sigma;
    for (int i = 0; i <= 600; ++i) {
        const double e = 1e3 * std::pow(1e3, i / 600.0);
        // True at the first point, where nothing is inserted, and once more at the step over the
        // edge; after that the last energy lies above it.
        if (energy.empty() || (energy.back() < kEdge && e > kEdge)) {
            if (!energy.empty()) {
                // The same energy twice, with the value below and then the value above, is how the
                // grid holds a jump.
                energy.push_back(kEdge);
                sigma.push_back(Total(kEdge, false));
                energy.push_back(kEdge);
                sigma.push_back(Total(kEdge, true));
            }
        }
        energy.push_back(e);
        sigma.push_back(Total(e, e > kEdge));
    }
    // Only the energies change places, not their cross sections, and every section written below
    // shares them. Both points lie below the edge, on the 38th line of the text.
    if (descending) {
        std::swap(energy[100], energy[101]);
    }
    int number = 0;
    std::string text =
        " synthetic photo-atomic tape                                       0 0  0    0\n";
    const auto section = [&](int mt, double share) {
        // The head record: 26000 is 1000 Z + A with A = 0 for the element, followed by the mass in
        // neutron masses.
        text += Line({Field(26000.0), Field(55.3672), Field(0), Field(0), Field(0), Field(0)}, mt,
                     number);
        // One interpolation range and the number of points; the next record ends that range at the
        // last point with law 2, linear in both energy and cross section.
        text += Line({Field(0), Field(0), Field(0), Field(0), Field(1),
                      Field(static_cast<double>(energy.size()))},
                     mt, number);
        text += Line({Field(static_cast<double>(energy.size())), Field(2)}, mt, number);
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < energy.size(); ++i) {
            fields.push_back(Field(energy[i]));
            fields.push_back(Field(sigma[i] * share));
            // Three points fill a record; the second condition writes out a last one that is not
            // full.
            if (fields.size() == 6 || i + 1 == energy.size()) {
                text += Line(fields, mt, number);
                fields.clear();
            }
        }
    };
    section(501, 1.0);
    section(502, 0.1);
    section(504, 0.2);
    // Pair production is present but zero throughout, so it still counts as a part, and the shares
    // 0.1 + 0.2 + 0 + 0.7 add up to the total.
    section(516, 0.0);
    if (withPhotoelectric) {
        section(522, 0.7);
    }
    return text;
}

TEST(PhotoAtomicReader, ReadsTheTotalAndItsParts) {
    CScratchDirectory dir;
    WriteText(dir / "photoat-026_Fe_000.endf", PhotoAtomicFile());
    const SEndfPhotoAtomicFile file = ReadEndfPhotoAtomicFile(dir / "photoat-026_Fe_000.endf");
    EXPECT_EQ(file.z, 26);
    EXPECT_NEAR(file.awr, 55.3672, 1e-9);
    // 601 grid points and the two at the edge.
    EXPECT_EQ(file.total.energy.size(), 603u);
    ASSERT_EQ(file.parts.size(), 4u);
    EXPECT_EQ(file.label, "synthetic photo-atomic tape");
}

TEST(Resampling, KeepsTheEdgeAsAStepAndStaysWithinTolerance) {
    CScratchDirectory dir;
    WriteText(dir / "fe.endf", PhotoAtomicFile());
    const SEndfPhotoAtomicFile file = ReadEndfPhotoAtomicFile(dir / "fe.endf");
    const SResampledAttenuation element = ResampleAttenuation(file);
    const std::vector<double>& e = element.table.m_energy;
    // Integer division: fewer than 150 of the 603 points may remain.
    EXPECT_LT(e.size(), file.total.energy.size() / 4);
    std::size_t steps = 0;
    for (std::size_t i = 1; i < e.size(); ++i) {
        // Two neighbours of equal energy are a step; losing the edge's pair would give none, and a
        // stray duplicate would give more than one.
        if (e[i] == e[i - 1]) {
            ++steps;
            EXPECT_NEAR(e[i], kEdge, 1e-6);
            EXPECT_NEAR(element.table.m_sigma[i] / element.table.m_sigma[i - 1], 7.0, 1e-5);
        }
    }
    EXPECT_EQ(steps, 1u);
    EXPECT_LE(element.largestDeviation, kAttenuationTolerance);
    // The parts add up to the total only to the six digits written.
    EXPECT_LT(element.largestPartsMismatch, 1e-5);
    EXPECT_NEAR(element.table.m_atomicWeight, 55.3672 * kNeutronMassU, 1e-9);
}

// The file as the loader reads it meets the evaluation on the evaluation's own grid.
TEST(Resampling, TheWrittenTableReadsBackWithinTolerance) {
    CScratchDirectory dir;
    WriteText(dir / "fe.endf", PhotoAtomicFile());
    const SEndfPhotoAtomicFile file = ReadEndfPhotoAtomicFile(dir / "fe.endf");
    const SDataFile written = AttenuationFile(ResampleAttenuation(file), "synthetic");
    EXPECT_EQ(written.name, "FE.ATN");
    // The loader is given just the directory and Z, so the table has to be stored under the name
    // the converter chose.
    WriteText(dir / written.name, written.text);
    SAttenuationTable table;
    ASSERT_TRUE(ReadAttenuationTable(table, dir.path().string(), 26));
    EXPECT_LE(LargestDeviation(table, file.total), kAttenuationTolerance);
    // Between the edge's two points no interpolation: just above the edge, the value above.
    EXPECT_NEAR(AttenuationCrossSection(table, kEdge * 1.0001) / Total(kEdge * 1.0001, true), 1.0,
                kAttenuationTolerance);
    // At about 7111.3 eV the value must still be the lower one, a seventh of that across the edge.
    EXPECT_NEAR(AttenuationCrossSection(table, kEdge * 0.9999) / Total(kEdge * 0.9999, false), 1.0,
                kAttenuationTolerance);
}

TEST(PhotoAtomicReader, NamesTheFileAndLineOfABadRecord) {
    CScratchDirectory dir;
    WriteText(dir / "bad.endf", PhotoAtomicFile(true));
    try {
        ReadEndfPhotoAtomicFile(dir / "bad.endf");
        // Reached only when nothing was thrown; without it a reader that accepts the file would
        // pass the test.
        ADD_FAILURE() << "descending energies were read";
    } catch (const CConvertError& error) {
        EXPECT_GT(error.line(), 0);
        EXPECT_NE(std::string(error.what()).find("energies descend"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("bad.endf:"), std::string::npos);
    }
    WriteText(dir / "part.endf", PhotoAtomicFile(false, false));
    try {
        ReadEndfPhotoAtomicFile(dir / "part.endf");
        ADD_FAILURE() << "a file without MT 522 was read";
    } catch (const CConvertError& error) {
        EXPECT_NE(std::string(error.what()).find("no MF 23 MT 522 section"), std::string::npos);
    }
}

TEST(AttenuationFiles, TheConverterOptionWritesATableAndCountsIt) {
    CScratchDirectory dir;
    // WriteText neither creates directories nor reports a failed open, so the directory must exist
    // first.
    std::filesystem::create_directories(dir.path() / "photoat");
    WriteText(dir / "photoat/photoat-026_Fe_000.endf", PhotoAtomicFile());
    const SAttenuationFiles files = AttenuationFiles(dir / "photoat");
    // Fatal on purpose, since front() below needs an element.
    ASSERT_EQ(files.files.size(), 1u);
    EXPECT_EQ(files.files.front().name, "FE.ATN");
    EXPECT_NE(files.readmeSection.find("Attenuation tables"), std::string::npos);
    EXPECT_NE(files.readmeSection.find("1 elements"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::convert
