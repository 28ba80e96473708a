// Tests of the spontaneous-fission neutron model and emission, and of the (alpha,n) caveat, on
// the bundled data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "facade/ostrel.h"
#include "facade/result.h"
#include "legacy/database_manager.h"
#include "neutron/fission_neutrons.h"
#include "neutron/neutron_emission.h"
#include "nuclide/isotope_data.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// Checks the spontaneous-fission neutron model of single nuclides, the emission summed over an
// aged mixture, and the caveat about (alpha,n) neutrons. The fixture's run() loads a problem and
// computes the gammas on m_source; the tests then read the decay computer, the photon computer or
// the report, so run() comes first. bundledModel() takes its nu-bar from the bundled data, while
// other tests call FissionNeutronModel with numbers of their own. One test goes through Compute
// and CResult instead, to see that copies of a result share one emission.
class FissionNeutronTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
        m_source.getDecayComputer().initialize(BundledDatabase());
    }

    // ASSERT_TRUE needs a function that returns void. A failure there leaves run() only, not the
    // test that called it.
    void run(const std::string& text) {
        std::istringstream in(text);
        ASSERT_TRUE(m_source.loadConfig(in)) << text;
        m_source.getPhotonComputer().computeGammas(0);
    }

    // The model of a nuclide with the bundled nu-bar.
    SFissionNeutronModel bundledModel(const char* name) {
        run(std::string(name) + " 100 Age 0");
        const CIsotopeData* data = m_source.getDecayComputer().getIsotopeData(Nuclide(name));
        EXPECT_NE(data, nullptr) << name;
        // EXPECT_NE lets the function go on, and the ASSERT form cannot be used where a value is
        // returned, so a null pointer is caught here before it is dereferenced.
        if (data == nullptr) {
            return {};
        }
        EXPECT_TRUE(data->fissions()) << name;
        return FissionNeutronModel(data->getIsotope().getAtomicNumber(),
                                   data->getIsotope().getMassNumber(),
                                   data->getNeutronsPerFission());
    }

    // Matches a whole line, its ending included, which is why the callers append "\n" to the text
    // they look for.
    bool reportHolds(const std::string& wanted) const {
        std::vector<std::string> lines;
        m_source.getReport(lines);
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }

    COstrel m_source;
};

TEST_F(FissionNeutronTest, Cf252HasTheMeasuredMeanEnergyAndTheBundledNuBar) {
    const SFissionNeutronModel cf = bundledModel("Cf252");
    EXPECT_NEAR(cf.m_nu1, 3.77, 0.005);
    ASSERT_TRUE(cf.m_watt);
    // Watt mean 3a/2 + a²b/4 with a 1.18 MeV, b 1.03419 /MeV: 2.1292 MeV.
    EXPECT_NEAR(cf.meanEnergy(), 1.5 * 1.18 + 1.18 * 1.18 * 1.03419 / 4.0, 1e-12);
    // The check above compares the model with the Watt formula; this one compares it with the
    // measured mean, rounded to 2.13 MeV.
    EXPECT_NEAR(cf.meanEnergy(), 2.13, 0.01);
    // The binned spectrum holds all the neutrons and has the same mean (bin centres, to a few %).
    const std::vector<double>& edges = FissionNeutronBinEdges();
    double share = 0.0;
    double mean = 0.0;
    // N edges bound N - 1 bins, so k starts at 1 and names the upper edge of its bin.
    for (std::size_t k = 1; k < edges.size(); ++k) {
        const double part = cf.shareBetween(edges[k - 1], edges[k]);
        share += part;
        mean += part * 0.5 * (edges[k - 1] + edges[k]);
    }
    // The small tolerance leaves room for the few neutrons that lie outside the first and last
    // edge.
    EXPECT_NEAR(share, 1.0, 1e-5);
    EXPECT_NEAR(mean, cf.meanEnergy(), 0.05 * cf.meanEnergy());
}

// Zucker and Holden (1986), as tabulated by Ensslin et al., LA-13422-M (1998): the factorial
// moments Σ nu(nu-1) P and Σ nu(nu-1)(nu-2) P, reduced by 2 and 6.
struct SPublishedMoments {
    const char* m_name;
    double m_nu2;
    double m_nu3;
};

// The case as its test's name shows it.
void PrintTo(const SPublishedMoments& c, std::ostream* os) {
    *os << c.m_name;
}

// FissionNeutronTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PublishedMomentsTest : public FissionNeutronTest,
                             public ::testing::WithParamInterface<SPublishedMoments> {};

TEST_P(PublishedMomentsTest, AreThoseOfZuckerAndHolden) {
    const SFissionNeutronModel model = bundledModel(GetParam().m_name);
    EXPECT_TRUE(model.m_publishedMoments);
    // The table holds the full factorial moments and the model the reduced ones: for Cf-252,
    // 11.962 / 2 = 5.981 and 31.812 / 6 = 5.302; for Pu-240, 1.8945 and 0.8685.
    EXPECT_DOUBLE_EQ(model.m_nu2, GetParam().m_nu2 / 2.0);
    EXPECT_DOUBLE_EQ(model.m_nu3, GetParam().m_nu3 / 6.0);
    // Terrell's Gaussian systematic agrees with them: nu2 to a few per cent, nu3 to about 10 %
    // (the Gaussian has none of the measured distributions' skew).
    const SFissionNeutronModel terrell = FissionNeutronModel(1, 1, model.m_nu1);
    EXPECT_FALSE(terrell.m_publishedMoments);
    EXPECT_NEAR(terrell.m_nu2, model.m_nu2, 0.03 * model.m_nu2);
    EXPECT_NEAR(terrell.m_nu3, model.m_nu3, 0.12 * model.m_nu3);
}

// The last argument names each case by its nuclide. GoogleTest takes only letters, digits and
// underscores in such a name, so an entry written "Cf-252" would not do.
INSTANTIATE_TEST_SUITE_P(FissionNeutrons, PublishedMomentsTest,
                         ::testing::Values(SPublishedMoments{"Cf252", 11.962, 31.812},
                                           SPublishedMoments{"Pu240", 3.789, 5.211}),
                         [](const auto& info) { return std::string(info.param.m_name); });

TEST(FissionNeutronModel, WithoutPublishedParametersIsATerrellMaxwellian) {
    const SFissionNeutronModel model = FissionNeutronModel(96, 246, 2.93);
    EXPECT_FALSE(model.m_watt);
    // The mean follows from nu-bar as 0.74 + 0.653 sqrt(nu-bar + 1): with 2.93 the root is that of
    // 3.93, about 1.982, and the mean about 2.03 MeV.
    EXPECT_NEAR(model.meanEnergy(), 0.74 + 0.653 * std::sqrt(3.93), 1e-12);
    EXPECT_NEAR(model.shareBetween(0.0, 20.0), 1.0, 1e-5);
    const SFissionNeutronModel none = FissionNeutronModel(96, 246, 0.0);
    EXPECT_EQ(none.m_nu1, 0.0);
    // Without neutrons the mean is 0, not the 0.74 + 0.653 = 1.393 MeV that the formula would give
    // for a nu-bar of 0.
    EXPECT_EQ(none.meanEnergy(), 0.0);
}

TEST_F(FissionNeutronTest, TheEmissionOfAnAgedMixtureIsTheSumOverItsFissioningNuclides) {
    run("Pu238 20 Pu240 40 Pu242 20 Cm244 20 Age 5");
    const SNeutronEmission emission = ComputeNeutronEmission(m_source.getDecayComputer());
    // The four nuclides given all fission spontaneously, and their decay products may add more
    // sources, so this is a lower bound.
    ASSERT_GE(emission.m_nuclides.size(), 4u);
    double singles = 0.0;
    double doubles = 0.0;
    double triples = 0.0;
    for (const SNeutronSource& source : emission.m_nuclides) {
        singles += source.m_singles;
        doubles += source.m_doubles;
        triples += source.m_triples;
        EXPECT_DOUBLE_EQ(source.m_singles, source.m_fissions * source.m_model.m_nu1);
    }
    // The totals are compared to within a few units in the last place, so they have to be sums
    // over this same list.
    EXPECT_DOUBLE_EQ(emission.m_total.m_singles, singles);
    EXPECT_DOUBLE_EQ(emission.m_total.m_doubles, doubles);
    EXPECT_DOUBLE_EQ(emission.m_total.m_triples, triples);
    // The photon computer gives the fission neutrons too, and both figures must agree; the
    // relative 1e-9 leaves room for rounding only. run() has already called computeGammas, as this
    // getter needs.
    EXPECT_NEAR(emission.m_total.m_singles, m_source.getPhotonComputer().getFissionNeutrons(),
                1e-9 * singles);
    const double binned = std::accumulate(emission.m_total.m_spectrum.begin(),
                                          emission.m_total.m_spectrum.end(), 0.0);
    // The bins do not reach the far ends of the spectrum, hence the 1e-5, as for the share of a
    // single model.
    EXPECT_NEAR(binned, singles, 1e-5 * singles);
}

// A result works its neutron sources out once: every copy, the report and the writers read
// the one emission, equal to the engine's.
TEST(ResultNeutronEmission, IsWorkedOutOnceAndSharedByTheCopies) {
    ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
    const CResult result = Compute(ParseProblemText("Pu240 50 Cm244 50 Age 5"), *BundledDatabase());
    const CResult copy = result;
    const SNeutronEmission& emission = result.neutronEmission();
    // Comparing addresses and not values shows that the copy reads the same object; an emission
    // worked out again would have equal numbers at another place.
    EXPECT_EQ(&copy.neutronEmission(), &emission);
    EXPECT_EQ(&result.neutronEmission(), &emission);
    // Worked out afresh from the result's own decay computer. The inputs are the same, so the
    // numbers below are compared exactly, without a tolerance.
    const SNeutronEmission engine = ComputeNeutronEmission(result.decay());
    // Equal sizes are asserted before the loop, which indexes both lists with one k.
    ASSERT_EQ(emission.m_nuclides.size(), engine.m_nuclides.size());
    ASSERT_GE(emission.m_nuclides.size(), 2u);
    for (std::size_t k = 0; k < engine.m_nuclides.size(); ++k) {
        EXPECT_EQ(emission.m_nuclides[k].m_isotope, engine.m_nuclides[k].m_isotope);
        EXPECT_EQ(emission.m_nuclides[k].m_singles, engine.m_nuclides[k].m_singles);
    }
    EXPECT_EQ(emission.m_total.m_singles, engine.m_total.m_singles);
    EXPECT_EQ(emission.m_total.m_doubles, engine.m_total.m_doubles);
    EXPECT_EQ(emission.m_total.m_triples, engine.m_total.m_triples);
    EXPECT_EQ(emission.m_total.m_spectrum, engine.m_total.m_spectrum);
}

TEST_F(FissionNeutronTest, TheAlphaNCaveatIsGivenForPlutoniumOxide) {
    // The shares must be by weight for this to be the dioxide: 88 / 239 = 0.368 and 12 / 16 =
    // 0.75, about two oxygen atoms for each plutonium atom.
    run("units weight Pu239 88 O16 12 Age 1");
    EXPECT_TRUE(AlphaNNeutronsLeftOut(m_source.getDecayComputer()));
    EXPECT_TRUE(reportHolds(std::string(kAlphaNNotCounted) + "\n"));
}

TEST_F(FissionNeutronTest, TheAlphaNCaveatIsNotGivenForPlutoniumMetal) {
    // The same alpha emitter without a light element to hit: the caveat depends on the mixture,
    // not on plutonium alone.
    run("Pu239 100 Age 1");
    EXPECT_FALSE(AlphaNNeutronsLeftOut(m_source.getDecayComputer()));
    EXPECT_FALSE(reportHolds(std::string(kAlphaNNotCounted) + "\n"));
}

}  // namespace
}  // namespace ostrel
