// Tests of the decay data records and the isotope database.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "nuclide/database_builder.h"
#include "nuclide/isotope_database.h"

namespace ostrel {
namespace {

// Exercises records created through the database and filled by CDatabaseBuilder, then read back
// through their getters. Lookup comes in two forms: accessIsotopeData inserts a record on first
// use, while getIsotopeData leaves the database as it was. Decay modes hold their bremsstrahlung
// spectrum behind a pointer, so the copy tests check separate ownership as well as equal content.
// Iso turns a name into the key these tests use.
CIsotope Iso(const char* name) {
    return CIsotope().fromString(name);
}

TEST(IsotopeDatabase, AccessCreatesOneEmptyRecord) {
    CIsotopeDatabase database;
    CIsotopeData* record = database.accessIsotopeData(Iso("Co60"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getHalflife(), 0.0);
    EXPECT_EQ(record->getAtomicMass(), 0.0);
    EXPECT_EQ(record->getNDecayModes(), 0);
    EXPECT_STREQ(record->getName(), "Co-60");
    // A second access must return the same pointer, not replace the record, and the count stays at
    // 1.
    EXPECT_EQ(database.accessIsotopeData(Iso("Co60")), record);
    EXPECT_EQ(database.getNIsotopes(), 1);
}

TEST(IsotopeDatabase, GetNeverCreates) {
    CIsotopeDatabase database;
    EXPECT_EQ(database.getIsotopeData(Iso("U238")), nullptr);
    EXPECT_EQ(database.getNIsotopes(), 0);
}

TEST(IsotopeDatabase, IteratesInNuclideOrder) {
    CIsotopeDatabase database;
    // Inserted out of order, so the expected sequence can only come from the container's ordering;
    // the ground state Pa-234 must precede its isomer Pa-234m.
    for (const char* name : {"U238", "H3", "Pa234m", "Pa234", "Co60"}) {
        database.accessIsotopeData(Iso(name));
    }
    std::string order;
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        order += it->second->getName();
        order += ' ';
    }
    EXPECT_EQ(order, "H-3 Co-60 Pa-234 Pa-234m U-238 ");
}

TEST(IsotopeData, DecayRates) {
    CIsotopeDatabase database;
    CIsotopeData& record = *database.accessIsotopeData(Iso("X1"));
    CDatabaseBuilder::setHalflife(record, 3600.0);
    CDatabaseBuilder::addDecayMode(record, Iso("He4"), 0.25);
    EXPECT_DOUBLE_EQ(record.getDecayRate(), std::log(2.0) / 3600.0);
    // The rate of one mode is the total rate times its branch fraction, here 0.25, hence the
    // division by 4.
    EXPECT_DOUBLE_EQ(record.getDecayRate(record.decaysBegin()), std::log(2.0) / 3600.0 / 4.0);
}

TEST(DecayMode, CopiesOwnTheirSpectrum) {
    auto source = std::make_unique<CDecayMode>();
    // Edges outnumber values by one: 41 edges bound 40 bins.
    CDatabaseBuilder::setBrem(*source, std::vector<double>(41, 1.0), std::vector<double>(40, 2.0));
    EXPECT_EQ(source->getNBremBins(), 40);
    EXPECT_EQ(CDatabaseBuilder::brem(*source)->m_binEdges.size(), 41u);
    EXPECT_EQ(CDatabaseBuilder::brem(*source)->m_binValues.size(), 40u);
    {
        // The copy is destroyed at the end of this block; if it shared the spectrum, the read of
        // m_binValues[39] after the block would touch freed memory.
        const CDecayMode copy(*source);
        EXPECT_EQ(copy.getNBremBins(), 40);
        EXPECT_NE(CDatabaseBuilder::brem(copy), CDatabaseBuilder::brem(*source));
    }
    EXPECT_EQ(CDatabaseBuilder::brem(*source)->m_binValues[39], 2.0);
    CDecayMode assigned;
    assigned = *source;
    // Destroying the source first shows that the assigned mode holds a spectrum of its own.
    source.reset();
    EXPECT_EQ(assigned.getNBremBins(), 40);
    EXPECT_EQ(CDecayMode().getNBremBins(), 0);
}

TEST(DecayMode, DefaultAndBuiltState) {
    const CDecayMode mode;
    EXPECT_EQ(CDatabaseBuilder::type(mode), 0);
    EXPECT_EQ(mode.getBranchFraction(), 0.0);
    EXPECT_FALSE(mode.getDaughter().isValid());
    EXPECT_EQ(mode.beginPhotons(), mode.endPhotons());
    EXPECT_TRUE(CDecayMode::m_emptyVector.empty());

    CIsotopeData record(Iso("Co60"));
    CDecayMode& built = CDatabaseBuilder::addDecayMode(record, Iso("Ni60"), 1.0);
    CDatabaseBuilder::addPhoton(built, CPhoton(1173.228, 0.9985, 0.001));
    // A mode made by the builder has type -1, unlike the 0 of a default-constructed one.
    EXPECT_EQ(CDatabaseBuilder::type(built), -1);
    ASSERT_EQ(built.endPhotons() - built.beginPhotons(), 1);
    EXPECT_EQ(built.beginPhotons()->getEnergy(), 1173.228);
    EXPECT_EQ(built.beginPhotons()->getFraction(), 0.9985);
    EXPECT_EQ(CDatabaseBuilder::relError(*built.beginPhotons()), 0.001);
}

TEST(DecayMode, BremAssignmentToItselfKeepsValues) {
    CDecayMode::CBrem brem;
    brem.m_nBins = 1;
    brem.m_binEdges = {1.0, 2.0};
    brem.m_binValues = {3.0};
    CDecayMode::CBrem& alias = brem;
    // Source and target are one object here, so an assignment that emptied its vectors before
    // copying would lose both edges and values.
    brem = alias;
    EXPECT_EQ(brem.m_binEdges.size(), 2u);
    EXPECT_EQ(brem.m_binValues[0], 3.0);
}

}  // namespace
}  // namespace ostrel
