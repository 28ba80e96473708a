// The converter's fission mapping: own yields and stand-ins, nu-bar, the cut, products without
// decay data, and ID.SFY as the loader reads it back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "converter_test_support.h"
#include "fission_yields.h"
#include "legacy/legacy_fission_reader.h"

namespace ostrel::convert {
namespace {

// Checks how spontaneous fission gets its yields and neutron numbers. The fixture builds a small
// library, yield files and a nu-bar list in memory, MapFission combines them into one planned
// fission per fissioning nuclide, and the last test writes a plan with FissionYieldFile and reads
// it back with ReadLegacyFission. The fixture is built anew for each test, so a test may change
// its members before it calls MapFission.
CIsotope Iso(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// A branch of 0 adds no fission mode, so the nuclide serves merely as a possible product.
// Otherwise an open mode with RTYP 6.0, spontaneous fission, carries the branch.
SPlannedNuclide Nuclide(const char* name, double fissionBranch = 0.0) {
    SPlannedNuclide nuclide;
    nuclide.isotope = Iso(name);
    if (fissionBranch > 0.0) {
        nuclide.openModes.push_back({6.0, fissionBranch, true});
    }
    return nuclide;
}

// Puts the products into a single set of independent yields. The list is taken by value and moved
// in, so callers can pass a braced list.
SEndfYieldFile YieldFile(int za, const char* path, std::vector<SEndfYield> products) {
    SEndfYieldFile file;
    file.za = za;
    file.path = path;
    file.independent.push_back({0.0, std::move(products)});
    return file;
}

class FissionMapping : public ::testing::Test {
  protected:
    FissionMapping() {
        // These have no fission branch, so MapFission must plan nothing for them, not even for
        // Pu-239, which has an induced yield file.
        for (const char* name : {"Zr95", "Cs137", "Cs140", "Ba140", "Pu239"}) {
            m_library.nuclides.push_back(Nuclide(name));
        }
        m_library.nuclides.push_back(Nuclide("Pu240", 5.7e-8));
        m_library.nuclides.push_back(Nuclide("Cf252", 0.03092));
        m_library.nuclides.push_back(Nuclide("Cf254", 0.9969));
        // Xe-140 has no decay data here: it stands as Cs-140, its beta- daughter.
        m_spontaneous.push_back(YieldFile(98252, "dir/sfy-098_Cf_252.endf",
                                          {{40095, 0, 0.9, 0.0},
                                           {55137, 0, 0.6, 0.0},
                                           {54140, 0, 0.4999995, 0.0},
                                           {56140, 0, 5e-7, 0.0}}));
        m_induced.push_back(YieldFile(94239, "dir/nfy-094_Pu_239.endf",
                                      {{40095, 0, 1.0, 0.0}, {55137, 0, 1.0, 0.0}}));
        // The one nu-bar in the fixture, which is why other fissioning nuclides must borrow it.
        m_nubars.push_back({Iso("Cf252"), 3.7676, "dec-098_Cf_252.endf"});
    }

    // Returns a reference into the given vector. A caller that passes the temporary result of
    // MapFission must copy the element in the same statement, as the tests below do, or the
    // reference dangles. A missing name fails the test but still returns the first element, so the
    // vector must not be empty.
    const SPlannedFission& of(const std::vector<SPlannedFission>& fissions, const char* name) {
        for (const SPlannedFission& fission : fissions) {
            if (fission.nuclide == Iso(name)) {
                return fission;
            }
        }
        ADD_FAILURE() << "no fission of " << name;
        return fissions.front();
    }

    SDataLibrary m_library;
    std::vector<SEndfYieldFile> m_spontaneous;
    std::vector<SEndfYieldFile> m_induced;
    std::vector<SNubar> m_nubars;
};

TEST_F(FissionMapping, OwnYieldsCompoundNucleusAndNearestNucleusAsStandIns) {
    const std::vector<SPlannedFission> fissions =
        MapFission(m_library, m_nubars, m_spontaneous, m_induced);
    // One each for Pu-240, Cf-252 and Cf-254, the nuclides with a fission branch.
    ASSERT_EQ(fissions.size(), 3u);
    const SPlannedFission& cf252 = of(fissions, "Cf252");
    EXPECT_FALSE(cf252.yieldStandIn);
    EXPECT_DOUBLE_EQ(cf252.branch, 0.03092);
    EXPECT_DOUBLE_EQ(cf252.nubar, 3.7676);
    EXPECT_FALSE(cf252.nubarStandIn);
    // Pu-239 + n makes the compound nucleus Pu-240.
    const SPlannedFission& pu240 = of(fissions, "Pu240");
    EXPECT_TRUE(pu240.yieldStandIn);
    EXPECT_NE(pu240.yieldSource.find("nfy-094_Pu_239.endf, thermal neutrons (Pu-239 + n)"),
              std::string::npos);
    EXPECT_TRUE(pu240.nubarStandIn);
    EXPECT_NE(pu240.nubarSource.find("Cf-252"), std::string::npos);
    // There are neither yields of Cf-254 itself nor induced yields of Cf-253, so the choice falls
    // through to the nearest nucleus.
    const SPlannedFission& cf254 = of(fissions, "Cf254");
    EXPECT_TRUE(cf254.yieldStandIn);
    EXPECT_NE(cf254.yieldSource.find("of Cf-252 (nearest nucleus)"), std::string::npos);
}

TEST_F(FissionMapping, EveryYieldIsKeptHoweverSmallAndNoneIsRescaled) {
    const SPlannedFission cf252 =
        of(MapFission(m_library, m_nubars, m_spontaneous, m_induced), "Cf252");
    // Ba-140 (5e-7) is kept; Xe-140 is counted as Cs-140.
    ASSERT_EQ(cf252.products.size(), 4u);
    EXPECT_EQ(cf252.productsNotInData, 1);
    EXPECT_EQ(cf252.products[0].product, Iso("Zr95"));
    EXPECT_DOUBLE_EQ(cf252.products[0].yield, 0.9);
    // The converted product keeps the place that Xe-140 had in the yield file, with its yield
    // unchanged.
    EXPECT_EQ(cf252.products[2].product, Iso("Cs140"));
    EXPECT_DOUBLE_EQ(cf252.products[2].yield, 0.4999995);
    EXPECT_EQ(cf252.products[3].product, Iso("Ba140"));
    EXPECT_DOUBLE_EQ(cf252.products[3].yield, 5e-7);
    // 0.9 + 0.6 + 0.4999995 + 5e-7 = 2, the two fragments of a fission. The kept sum must equal
    // it, so nothing was dropped on the way.
    EXPECT_DOUBLE_EQ(cf252.summedYield, 2.0);
    EXPECT_DOUBLE_EQ(cf252.keptYield, cf252.summedYield);
}

TEST_F(FissionMapping, ASetOfOnlyTinyYieldsIsKeptWhole) {
    // The two yields add up to 1e-5 instead of 2, so a cut at a fixed small yield would leave
    // nothing.
    m_spontaneous[0].independent[0].products = {{40095, 0, 5e-6, 0.0}, {55137, 0, 5e-6, 0.0}};
    const SPlannedFission cf252 =
        of(MapFission(m_library, m_nubars, m_spontaneous, m_induced), "Cf252");
    EXPECT_EQ(cf252.products.size(), 2u);
}

TEST_F(FissionMapping, TheYieldFileReadsBackThroughTheLoadersReader) {
    const SPlannedFission cf252 =
        of(MapFission(m_library, m_nubars, m_spontaneous, m_induced), "Cf252");
    const SDataFile file = FissionYieldFile(cf252);
    EXPECT_EQ(file.name, "CF252.SFY");
    testing::CScratchDirectory dir;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the reader opens the file.
    std::ofstream(dir / file.name, std::ios::binary) << file.text;
    CLegacyFission read;
    CDiagnostics notes;
    // The reader takes the directory and the bare ID and finds CF252.SFY from them.
    ASSERT_TRUE(ReadLegacyFission(read, dir.path().string(), "CF252", notes));
    EXPECT_STREQ(read.m_name, "Cf-252");
    EXPECT_DOUBLE_EQ(read.m_neutronsPerFission, 3.7676);
    ASSERT_EQ(read.m_products.size(), cf252.products.size());
    for (std::size_t i = 0; i < read.m_products.size(); ++i) {
        EXPECT_EQ(read.m_products[i].first, cf252.products[i].product.toString());
        // The comparison allows a few units in the last place of a double, so the written text
        // must carry all digits of the yield.
        EXPECT_DOUBLE_EQ(read.m_products[i].second, cf252.products[i].yield);
    }
}

}  // namespace
}  // namespace ostrel::convert
