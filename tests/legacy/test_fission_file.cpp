// Spontaneous fission files (.SFY): the reader, bad files, and the loader's fission records.
#include <gtest/gtest.h>

#include <string>

#include "legacy/legacy_convert.h"
#include "legacy/legacy_fission_reader.h"
#include "legacy_test_support.h"
#include "nuclide/isotope.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::ReadText;
using test::ScratchDir;
using test::ShownText;

// Tests how a spontaneous fission file is read and what the loader makes of it. The helpers join a
// five-line header, a count, a title line and product rows into a file text. ReadLegacyFission
// reads that file alone, while ConvertLegacy reads it along with the decay file of Cf-252 and puts
// the products, neutron number and fission rate on the nuclide's record. A bad file leaves the
// caller's record as it was and makes the loader drop the nuclide with a note.
const std::string kHeader =
    "Spontaneous fission of Cf-252: prompt neutrons and independent yields\n"
    "Nuclide:              Cf-252\n"
    "Neutrons per fission: 3.7676         (dec-098_Cf_252.endf, MF 1 MT 452)\n"
    "Yields from:          sfy-098_Cf_252.endf, spontaneous fission (MT 454)\n"
    "Cut:                  products below 1e-05 per fission left out\n";

std::string FissionFile(const std::string& count, const std::string& rows,
                        const std::string& header = kHeader) {
    return header + "Number of products:        " + count + "\n" +
           "     Product   Yield per fission\n" + rows;
}

const std::string kRows =
    "     Cs-137    1.2\n"
    "     Zr-95     0.8\n";

CIsotope Iso(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// A directory with the bundled Cf-252 decay file (alpha to Cm-248 and a fission chain).
void WriteCf252(const ScratchDir& dir, const std::string& fissionFile) {
    dir.write("Index", "CF252\n");
    dir.write("CF252.GAM", ReadText(OSTREL_SOURCE_DIR "/data/CF252.GAM"));
    // An empty text means no .SFY file at all, which differs from a file that is there but bad.
    if (!fissionFile.empty()) {
        dir.write("CF252.SFY", fissionFile);
    }
}

TEST(FissionFile, ReadsNubarAndYieldsAsGivenAndAddsUpARepeatedProduct) {
    ScratchDir dir;
    // Cs-137 comes twice, so three rows give two products: 1.2 + 0.25 = 1.45, kept at the place of
    // its first row.
    dir.write("CF252.SFY", FissionFile("3", kRows + "     Cs-137    0.25\n"));
    CLegacyFission fission;
    CDiagnostics notes;
    ASSERT_TRUE(ReadLegacyFission(fission, dir.str(), "CF252", notes));
    EXPECT_STREQ(fission.m_name, "Cf-252");
    EXPECT_DOUBLE_EQ(fission.m_neutronsPerFission, 3.7676);
    ASSERT_EQ(fission.m_products.size(), 2u);
    EXPECT_EQ(fission.m_products[0].first, "Cs-137");
    EXPECT_DOUBLE_EQ(fission.m_products[0].second, 1.45);
    EXPECT_DOUBLE_EQ(fission.m_products[1].second, 0.8);
}

TEST(FissionFile, ABadFileIsRefusedWithItsLineAndItsNuclideLeftOut) {
    // The replacements are 6 characters long like the texts they replace, so no column moves.
    const std::string badNubar = std::string(kHeader).replace(kHeader.find("3.7676"), 6, "-1.000");
    const std::string badName = std::string(kHeader).replace(kHeader.find("Cf-252\n"), 6, "Qq-999");
    struct SCase {
        std::string text;
        std::string where;
    } cases[] = {
        {FissionFile("99", kRows), "CF252.SFY:6: the number of products 99"},
        {FissionFile("3", kRows), "CF252.SFY:10: the file ends here"},
        {FissionFile("2", "     Xx-1      1.2\n     Zr-95     0.8\n"), "CF252.SFY:8: 'Xx-1'"},
        {FissionFile("2", "     Cs-137    -0.1\n     Zr-95     0.8\n"), "CF252.SFY:8: the yield"},
        {FissionFile("2", "     Cs-137    nan\n     Zr-95     0.8\n"), "CF252.SFY:8: the yield"},
        {FissionFile("2", kRows, badNubar), "CF252.SFY:3: the neutrons per fission"},
        {FissionFile("2", kRows, badName), "CF252.SFY:2: 'Qq-999' names no nuclide"},
    };
    for (const SCase& c : cases) {
        ScratchDir dir;
        dir.write("CF252.SFY", c.text);
        CLegacyFission fission;
        // A value set beforehand shows that a refused file changes nothing in the record, unlike
        // ReadLegacyData, which keeps what it read before the failure.
        fission.m_neutronsPerFission = 7.0;
        CerrCapture errors;
        CDiagnostics notes;
        EXPECT_FALSE(ReadLegacyFission(fission, dir.str(), "CF252", notes)) << c.where;
        EXPECT_NE(ShownText(notes).find(c.where), std::string::npos) << ShownText(notes);
        // The reason goes to the diagnostics of the caller and not to the error stream.
        EXPECT_EQ(errors.text(), "");
        EXPECT_DOUBLE_EQ(fission.m_neutronsPerFission, 7.0);
        EXPECT_TRUE(fission.m_products.empty());
        // The loader then leaves the nuclide out, naming the file: without its fission it
        // would pass for a nuclide that never fissions.
        WriteCf252(dir, c.text);
        CerrCapture loaderErrors;
        const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
        // One bad fission file does not stop the load: the database is there, without that
        // nuclide.
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->getIsotopeData(Iso("Cf252")), nullptr) << c.where;
        const std::string said = ShownText(database->getDiagnostics());
        EXPECT_NE(said.find(c.where), std::string::npos) << said;
        EXPECT_NE(said.find("CF252.SFY: the fission products of Cf-252 cannot be read"),
                  std::string::npos)
            << said;
        EXPECT_EQ(loaderErrors.text(), "");
    }
}

TEST(FissionFile, TheLoaderMakesTheProductsBranchesOfTheFissionChain) {
    ScratchDir dir;
    WriteCf252(dir, FissionFile("2", kRows));
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* cf = database->getIsotopeData(Iso("Cf252"));
    ASSERT_NE(cf, nullptr);
    // The fission branch and the alpha branch checked below make up all decays: 0.03092 + 0.96908
    // = 1.
    EXPECT_DOUBLE_EQ(cf->getFissionBranch(), 0.03092);
    EXPECT_DOUBLE_EQ(cf->getNeutronsPerFission(), 3.7676);
    EXPECT_DOUBLE_EQ(cf->getFissionRate(), cf->getDecayRate() * 0.03092);
    ASSERT_EQ(cf->getNFissionProducts(), 2);
    // Yields per fission add up to 2 and are kept as the file gives them.
    EXPECT_EQ(cf->fissionProductsBegin()->getDaughter(), Iso("Cs137"));
    EXPECT_DOUBLE_EQ(cf->fissionProductsBegin()->getBranchFraction(), 1.2);
    EXPECT_DOUBLE_EQ((cf->fissionProductsBegin() + 1)->getBranchFraction(), 0.8);
    EXPECT_TRUE(cf->isFissionProduct(*cf->fissionProductsBegin()));
    EXPECT_FALSE(cf->isFissionProduct(*cf->decaysBegin()));
    // The alpha decay is the one decay mode. Fission products have a range of their own and must
    // not be counted here.
    ASSERT_EQ(cf->getNDecayModes(), 1);
    EXPECT_DOUBLE_EQ(cf->decaysBegin()->getBranchFraction(), 0.96908);
    EXPECT_NE(database->getIsotopeData(Iso("Zr95")), nullptr);  // every product has a record
}

TEST(FissionFile, WithoutTheFileTheNuclideHasNoFission) {
    ScratchDir dir;
    WriteCf252(dir, "");
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* cf = database->getIsotopeData(Iso("Cf252"));
    // The decay file still has its fission chain, but without yields the record shows no fission.
    // The nuclide itself stays in the database, in contrast to the case of a bad file.
    EXPECT_FALSE(cf->fissions());
    EXPECT_EQ(cf->getNFissionProducts(), 0);
    EXPECT_EQ(cf->getFissionRate(), 0.0);
}

}  // namespace
}  // namespace ostrel
