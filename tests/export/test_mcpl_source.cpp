// Tests of the MCPL particle lists: read back with the MCPL library and compared with the source.
#include <gtest/gtest.h>
#include <mcpl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "mcpl_source.h"

namespace ostrel {
namespace {

struct Particle {
    double energy;  // keV
    double position[3];
    double direction[3];
};

// The header's universal values and the sum over the particles are kept separately, so that a test
// can check either way of obtaining the emission.
struct ReadBack {
    std::uint64_t count = 0;
    int pdgcode = 0;
    double weight = 0.0;
    double weightSum = 0.0;  // of every particle read
    std::vector<Particle> particles;
};

// A fresh path ending in ".mcpl" in the temporary directory, removed with the object.
class TemporaryMcplPath {
  public:
    TemporaryMcplPath() {
        m_path = (std::filesystem::temp_directory_path() / "ostrel-mcpl-test-XXXXXX.mcpl").string();
        const int fd = ::mkstemps(m_path.data(), 5);
        EXPECT_GE(fd, 0);
        ::close(fd);
    }
    ~TemporaryMcplPath() { std::remove(m_path.c_str()); }
    TemporaryMcplPath(const TemporaryMcplPath&) = delete;
    TemporaryMcplPath& operator=(const TemporaryMcplPath&) = delete;
    const std::string& path() const { return m_path; }

  private:
    std::string m_path;
};

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The bytes of the file, written to disk and read with the MCPL library.
ReadBack Read(const std::string& bytes) {
    const TemporaryMcplPath path;
    std::ofstream(path.path(), std::ios::binary) << bytes;
    ReadBack result;
    mcpl_file_t file = mcpl_open_file(path.path().c_str());
    result.count = mcpl_hdr_nparticles(file);
    result.pdgcode = mcpl_hdr_universal_pdgcode(file);
    result.weight = mcpl_hdr_universal_weight(file);
    while (const mcpl_particle_t* particle = mcpl_read(file)) {
        Particle p{particle->ekin * 1000.0, {}, {}};
        for (int i = 0; i < 3; ++i) {
            p.position[i] = particle->position[i];
            p.direction[i] = particle->direction[i];
        }
        result.weightSum += particle->weight;
        result.particles.push_back(p);
    }
    mcpl_close_file(file);
    return result;
}

// The inputs of a particle list: the context and the request.
SWriterInputs Inputs(const SRunContext& context, const SMcplRequest& request) {
    SWriterInputs inputs(context);
    inputs.m_particles = request;
    return inputs;
}

// The bytes WriteMcplSource writes at a path of its own.
std::string Write(const COstrel& source, const SRunContext& context, const SMcplRequest& request) {
    const TemporaryMcplPath path;
    WriteMcplSource(path.path(), source, Inputs(context, request));
    return Bytes(path.path());
}

std::string Write(const COstrel& source, const SMcplRequest& request) {
    return Write(source, SRunContext(), request);
}

// Cs-137 and Co-60 lines with the Sr-90 and Co-60 bremsstrahlung on 50 keV bins.
const std::vector<double> kBremEdges = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550};
constexpr const char* kMixedSource = "Sr90 99.999 Cs137 0.0005 Co60 0.0005 age 1";

TEST(McplSource, EnergiesFollowTheLinesAndTheBremsstrahlungWithinStatistics) {
    ComputedSource computed(kMixedSource, kBremEdges);
    ASSERT_TRUE(computed.loaded());
    const CPhotonComputer& photons = computed.source().getPhotonComputer();
    // Lines and spectrum must each make up more than a tenth of the photons, otherwise the
    // chi-square below would say little about one of them.
    ASSERT_GT(photons.getBremIntensity(), 0.1 * photons.getTotalIntensity());
    ASSERT_GT(photons.getLineIntensity(), 0.1 * photons.getTotalIntensity());
    constexpr std::uint64_t kCount = 200000;
    // The request holds the particle count, the sphere's radius and the seed. The fixed seed makes
    // the sample, and so the outcome of the statistical test, repeatable.
    const ReadBack file = Read(Write(computed.source(), {kCount, 0.0, 12345}));
    ASSERT_EQ(file.particles.size(), kCount);

    // Categories: each line (energies stored in single precision), then each spectrum bin.
    std::vector<double> expected;
    std::vector<double> lineEnergies;
    const double total = photons.getTotalIntensity();
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        lineEnergies.push_back(line->getEnergy());
        expected.push_back(kCount * line->getIntensity() / total);
    }
    const CPhotonComputer::CBinnedData& brem = photons.getBrem();
    for (std::size_t k = 1; k < brem.m_edges.size(); ++k) {
        // m_values[k] belongs to the bin from m_edges[k-1] to m_edges[k], so the loop starts at 1
        // and bin k lands at index lines + k - 1.
        expected.push_back(kCount * brem.m_values[k] / total);
    }
    std::vector<double> observed(expected.size(), 0.0);
    for (const Particle& p : file.particles) {
        bool onLine = false;
        for (std::size_t i = 0; i < lineEnergies.size(); ++i) {
            // Single precision rounds by less than 1e-7 of the value, so a relative window of
            // 1e-6, about 0.0007 keV at 661.657 keV, still recognizes a stored line.
            if (std::fabs(p.energy - lineEnergies[i]) < 1e-6 * lineEnergies[i]) {
                observed[i] += 1;
                onLine = true;
            }
        }
        if (!onLine) {
            // upper_bound gives the index of the bin's upper edge. With 50 keV bins, 120 keV gives
            // 3, the bin from 100 to 150.
            const std::size_t bin =
                std::upper_bound(brem.m_edges.begin(), brem.m_edges.end(), p.energy) -
                brem.m_edges.begin();
            // Index 0 means below the first edge and m_edges.size() means at or above the last
            // one. Both must be ruled out before observed is indexed.
            ASSERT_GE(bin, 1u) << p.energy;
            ASSERT_LT(bin, brem.m_edges.size()) << p.energy;
            observed[lineEnergies.size() + bin - 1] += 1;
        }
    }
    // Pearson's chi-square over the categories expected at least 5 times; the bound is the mean
    // plus six standard deviations of the chi-square distribution (mean k, variance 2k).
    double chiSquare = 0.0;
    int categories = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] >= 5.0) {
            chiSquare += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
            ++categories;
        } else {
            // Chi-square is unreliable for such small expectations, so a rare category gets a
            // plain upper limit instead.
            EXPECT_LE(observed[i], 30.0) << "category " << i;
        }
    }
    ASSERT_GE(categories, 6);
    // The observed counts must add up to kCount, which takes away one degree of freedom. With 8
    // categories the bound is 7 + 6 × sqrt(14), about 29.4.
    const int freedom = categories - 1;
    EXPECT_LT(chiSquare, freedom + 6.0 * std::sqrt(2.0 * freedom)) << categories;
}

TEST(McplSource, PhotonsCarryTheIntensityAsTheirWeights) {
    ComputedSource computed(kMixedSource, kBremEdges);
    const ReadBack file = Read(Write(computed.source(), {1000, 0.0, 1}));
    EXPECT_EQ(file.count, 1000u);
    EXPECT_EQ(file.pdgcode, 22);
    // Single precision storage of the weight.
    const double total = computed.source().getPhotonComputer().getTotalIntensity();
    EXPECT_NEAR(file.weight * 1000, total, total * 1e-6);

    SRunContext withMass;
    withMass.m_massGrams = 250.0;
    EXPECT_NEAR(Read(Write(computed.source(), withMass, {1000, 0.0, 1})).weight * 1000,
                total * 250.0, total * 250.0 * 1e-6);
}

// The program's own context: a mass, given or fixed by activities, makes the weights add up
// to the photons per second of the whole mass.
TEST(McplSource, TheWeightsOfADescribedRunSumToTheEmissionOfItsMass) {
    for (const char* problem : {"mass 1000 units weight Cs137 60 Co60 40 age 10",
                                "units Bq Co60 3.7e10 Cs137 2e6 age 8.02d"}) {
        ComputedSource computed(problem, kBremEdges);
        ASSERT_TRUE(computed.loaded()) << problem;
        SRunContext context;
        DescribeQuantities(computed.source(), context);
        const CDecayComputer& decay = computed.source().getDecayComputer();
        ASSERT_TRUE(decay.hasInputMass()) << problem;
        const double emission =
            computed.source().getPhotonComputer().getTotalIntensity() * decay.getInputMass();
        // Each weight is stored in single precision.
        EXPECT_NEAR(Read(Write(computed.source(), context, {4000, 0.0, 5})).weightSum, emission,
                    emission * 1e-6)
            << problem;
    }
}

TEST(McplSource, DirectionsAreIsotropicAndPositionsFillTheSphere) {
    ComputedSource computed(kMixedSource);
    constexpr double kRadius = 2.5;
    const ReadBack file = Read(Write(computed.source(), {20000, kRadius, 7}));
    double meanDirection[3] = {0, 0, 0};
    double meanVolumeFraction = 0.0;
    for (const Particle& p : file.particles) {
        double length = 0.0;
        double radius = 0.0;
        for (int i = 0; i < 3; ++i) {
            length += p.direction[i] * p.direction[i];
            radius += p.position[i] * p.position[i];
            meanDirection[i] += p.direction[i] / file.particles.size();
        }
        ASSERT_NEAR(length, 1.0, 1e-5);
        ASSERT_LE(std::sqrt(radius), kRadius * (1 + 1e-6));
        // For points spread evenly through a sphere, the cube of r / R is uniform between 0 and 1
        // and averages 0.5. Points uniform in radius would average 0.25 and fail.
        meanVolumeFraction += std::pow(std::sqrt(radius) / kRadius, 3) / file.particles.size();
    }
    // Means of uniform variables over 20000 draws: standard errors about 0.004 and 0.002.
    for (const double mean : meanDirection) {
        // The tolerances, here and for the volume fraction, are about seven standard errors, wide
        // enough for chance but not for a real bias.
        EXPECT_NEAR(mean, 0.0, 0.03);
    }
    EXPECT_NEAR(meanVolumeFraction, 0.5, 0.015);

    const ReadBack atOrigin = Read(Write(computed.source(), {100, 0.0, 7}));
    for (const Particle& p : atOrigin.particles) {
        // A sum of squares is zero only if each coordinate is zero, and it accepts negative zero
        // as well.
        EXPECT_EQ(p.position[0] * p.position[0] + p.position[1] * p.position[1] +
                      p.position[2] * p.position[2],
                  0.0);
    }
}

TEST(McplSource, TheSeedMakesTheFile) {
    ComputedSource computed(kMixedSource, kBremEdges);
    // The whole files are compared byte by byte, so nothing that changes from run to run, such as
    // a time stamp, may enter the output.
    EXPECT_EQ(Write(computed.source(), {500, 1.0, 42}), Write(computed.source(), {500, 1.0, 42}));
    EXPECT_NE(Write(computed.source(), {500, 1.0, 42}), Write(computed.source(), {500, 1.0, 43}));
}

TEST(McplSource, ASourceWithoutPhotonsIsRefused) {
    // Ba-137 is stable: no line and no spectrum.
    ComputedSource computed("Ba137 100 age 1");
    ASSERT_TRUE(computed.loaded());
    const TemporaryMcplPath path;
    EXPECT_THROW(
        WriteMcplSource(path.path(), computed.source(), Inputs(SRunContext(), {10, 0.0, 1})),
        CMcplError);
    EXPECT_TRUE(Bytes(path.path()).empty());
}

// A weight the MCPL library would refuse is refused before the file is made: the library's own
// refusal, part-way through a file, left what it held for the file allocated.
TEST(McplSource, AWeightBeyondTheRangeOfDoubleIsRefusedBeforeTheFileIsMade) {
    ComputedSource computed(kMixedSource);
    ASSERT_TRUE(computed.loaded());
    SRunContext context;
    context.m_massGrams = 1e308;
    const TemporaryMcplPath path;
    try {
        WriteMcplSource(path.path(), computed.source(), Inputs(context, {10, 0.0, 1}));
        ADD_FAILURE() << "an infinite weight was written";
    } catch (const CMcplError& error) {
        EXPECT_NE(std::string(error.what()).find("inf, is not a finite positive number"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(Bytes(path.path()).empty());
}

// The disk check counts with the photon size the MCPL library writes, and a file never grows
// beyond the size it was checked for.
TEST(McplSource, TheFileIsNoLargerThanTheRoomTheDiskCheckAsksFor) {
    ComputedSource computed(kMixedSource, kBremEdges);
    SRunContext context;
    context.m_problemText = std::string(kMixedSource) + "\n";
    for (const std::uint64_t count : {1u, 1000u}) {
        const TemporaryMcplPath path;
        WriteMcplSource(path.path(), computed.source(), Inputs(context, {count, 1.0, 3}));
        mcpl_file_t file = mcpl_open_file(path.path().c_str());
        EXPECT_EQ(static_cast<std::uint64_t>(mcpl_hdr_particle_size(file)), kMcplBytesPerPhoton);
        mcpl_close_file(file);
        EXPECT_LE(Bytes(path.path()).size(), McplFileBytesAtMost(count, context.m_problemText));
        EXPECT_GT(Bytes(path.path()).size(), count * kMcplBytesPerPhoton);
    }
    EXPECT_EQ(McplFileBytesAtMost(std::uint64_t{1} << 62, ""),
              std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace ostrel
