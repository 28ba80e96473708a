// Nuclide names with a negative mass number name no nuclide.
#include <gtest/gtest.h>

#include "nuclide/isotope.h"

namespace ostrel {
namespace {

class NegativeMassName : public ::testing::TestWithParam<const char*> {};

TEST_P(NegativeMassName, IsTheUnsetIdentifier) {
    CIsotope isotope(1, 1, 0);
    isotope.fromString(GetParam());
    EXPECT_EQ(isotope, CIsotope());
    EXPECT_FALSE(isotope.isValid());
}

INSTANTIATE_TEST_SUITE_P(BadInput, NegativeMassName,
                         ::testing::Values("u--18", "U--1", "U--12386666666666666666", "Co- -60"));

}  // namespace
}  // namespace ostrel
