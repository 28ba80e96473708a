// Escape probabilities and fluence of uncollided photons: the closed forms of the sphere and the
// slab, the quadratures against them, the cylinder against a Monte Carlo estimate, a shell
// against an independent quadrature, far-field limits, and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "attenuation/attenuation_data.h"
#include "attenuation/uncollided_escape.h"

namespace ostrel {
namespace {

constexpr double kPi = 3.14159265358979323846;

SBodyGeometry Sphere(double radius) {
    SBodyGeometry body;
    body.m_shape = EBodyShape::Sphere;
    body.m_radius = radius;
    return body;
}

SBodyGeometry Cylinder(double radius, double height) {
    SBodyGeometry body;
    body.m_shape = EBodyShape::Cylinder;
    body.m_radius = radius;
    body.m_height = height;
    return body;
}

SBodyGeometry Slab(double thickness, double area) {
    SBodyGeometry body;
    body.m_shape = EBodyShape::Slab;
    body.m_thickness = thickness;
    body.m_area = area;
    return body;
}

TEST(ClosedForms, MatchThePublishedValues) {
    EXPECT_NEAR(SphereEscapeProbability(1.0), 0.52725, 5e-6);
    EXPECT_NEAR(SphereEscapeProbability(10.0), 0.074625, 5e-7);
    EXPECT_NEAR(SlabEscapeProbability(1.0), 0.39031, 5e-6);
    EXPECT_NEAR(SphereEscapeProbability(1e-6), 1.0, 1e-6);
    EXPECT_NEAR(SphereEscapeProbability(1e4) * 4e4 / 3.0, 1.0, 1e-4);  // 3 / (4 tau)
    EXPECT_NEAR(SlabEscapeProbability(1e4) * 2e4, 1.0, 1e-4);          // 1 / (2 tau)
    // E3 at 1 (M. Abramowitz and I.A. Stegun, Handbook of Mathematical Functions, Table 5.4).
    EXPECT_NEAR(ExponentialIntegral(3, 1.0), 0.109691967, 1e-9);
    EXPECT_NEAR(ExponentialIntegral(1, 2.0), 0.048900511, 1e-9);
}

// A shell of no attenuation takes the quadrature's way; it must give the closed form.
class QuadratureAgainstClosedForm : public ::testing::TestWithParam<double> {};

TEST_P(QuadratureAgainstClosedForm, SphereAndSlab) {
    const double tau = GetParam();
    const std::vector<SShellLayer> transparent = {{0.5, 0.0}};
    EXPECT_NEAR(EscapeProbability(Sphere(2.0), tau / 2.0, transparent),
                SphereEscapeProbability(tau), 1e-6 * SphereEscapeProbability(tau));
    EXPECT_NEAR(EscapeProbability(Slab(4.0, 100.0), tau / 4.0, transparent),
                SlabEscapeProbability(tau), 1e-6 * SlabEscapeProbability(tau));
    EXPECT_DOUBLE_EQ(EscapeProbability(Sphere(2.0), tau / 2.0, {}), SphereEscapeProbability(tau));
}

INSTANTIATE_TEST_SUITE_P(Tau, QuadratureAgainstClosedForm,
                         ::testing::Values(0.01, 1.0, 10.0, 100.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             const int hundredths = static_cast<int>(std::lround(info.param * 100));
                             const int fraction = hundredths % 100;
                             return "tau_" + std::to_string(hundredths / 100) + "_" +
                                    (fraction < 10 ? "0" : "") + std::to_string(fraction);
                         });

// ---- an independent Monte Carlo of a cylinder with a shell on side and ends ----

struct SMonteCarlo {
    double mean = 0.0;
    double sigma = 0.0;
};

// Distance from a point inside a cylinder (radius r, half height h) to its surface along u.
double DistanceOut(double x, double y, double z, double ux, double uy, double uz, double r,
                   double h) {
    double t = std::numeric_limits<double>::infinity();
    const double a = ux * ux + uy * uy;
    if (a > 0.0) {
        const double b = x * ux + y * uy;
        const double c = x * x + y * y - r * r;
        t = (-b + std::sqrt(b * b - a * c)) / a;
    }
    if (uz > 0.0) {
        t = std::min(t, (h - z) / uz);
    } else if (uz < 0.0) {
        t = std::min(t, (-h - z) / uz);
    }
    return t;
}

SMonteCarlo CylinderMonteCarlo(double r, double height, double mu, double shell, double muShell,
                               int samples) {
    std::mt19937_64 random(20270102);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double h = 0.5 * height;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < samples; ++i) {
        const double rho = r * std::sqrt(uniform(random));
        const double phi = 2.0 * kPi * uniform(random);
        const double x = rho * std::cos(phi);
        const double y = rho * std::sin(phi);
        const double z = h * (2.0 * uniform(random) - 1.0);
        const double uz = 2.0 * uniform(random) - 1.0;
        const double az = 2.0 * kPi * uniform(random);
        const double s = std::sqrt(1.0 - uz * uz);
        const double ux = s * std::cos(az);
        const double uy = s * std::sin(az);
        const double inBody = DistanceOut(x, y, z, ux, uy, uz, r, h);
        const double inShell =
            shell > 0.0 ? DistanceOut(x, y, z, ux, uy, uz, r + shell, h + shell) - inBody : 0.0;
        // The expected transmission of the path, not a 0/1 draw: a smaller variance.
        const double weight = std::exp(-mu * inBody - muShell * inShell);
        sum += weight;
        squares += weight * weight;
    }
    SMonteCarlo estimate;
    estimate.mean = sum / samples;
    estimate.sigma = std::sqrt((squares / samples - estimate.mean * estimate.mean) / samples);
    return estimate;
}

struct SCylinderCase {
    const char* name;
    double radius;
    double height;
    double mu;
    double shell;
    double muShell;
};

// The case as its test's name shows it.
void PrintTo(const SCylinderCase& c, std::ostream* os) {
    *os << c.name;
}

class CylinderAgainstMonteCarlo : public ::testing::TestWithParam<SCylinderCase> {};

TEST_P(CylinderAgainstMonteCarlo, WithinFourStandardDeviations) {
    const SCylinderCase& c = GetParam();
    const std::vector<SShellLayer> shells =
        c.shell > 0.0 ? std::vector<SShellLayer>{{c.shell, c.muShell}} : std::vector<SShellLayer>{};
    const double p = EscapeProbability(Cylinder(c.radius, c.height), c.mu, shells);
    const SMonteCarlo mc = CylinderMonteCarlo(c.radius, c.height, c.mu, c.shell, c.muShell, 400000);
    EXPECT_NEAR(p, mc.mean, 4.0 * mc.sigma) << "Monte Carlo " << mc.mean << " +- " << mc.sigma;
    EXPECT_LT(mc.sigma / mc.mean, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cylinders, CylinderAgainstMonteCarlo,
    ::testing::Values(SCylinderCase{"squat_thin", 2.0, 1.0, 0.3, 0.0, 0.0},
                      SCylinderCase{"square_thick", 1.0, 2.0, 2.0, 0.0, 0.0},
                      SCylinderCase{"tall_with_shell", 0.5, 4.0, 1.0, 0.2, 3.0}),
    [](const ::testing::TestParamInfo<SCylinderCase>& info) { return info.param.name; });

// A long cylinder's escape approaches that of an infinite one; a flat one, the slab's.
TEST(CylinderLimits, AFlatCylinderIsASlab) {
    const double tau = 1.0;
    const double p = EscapeProbability(Cylinder(500.0, 1.0), tau, {});
    EXPECT_NEAR(p, SlabEscapeProbability(tau), 2e-3 * SlabEscapeProbability(tau));
}

// The shell's transmission against a quadrature over the birth radius and direction cosine:
// P = int 3 r^2 / R^3 dr int 1/2 dc exp(-mu s_body - mu_s s_shell).
TEST(ShellTransmission, SphereAgainstAQuadratureOverBirthPoints) {
    const double r = 1.0;
    const double mu = 0.7;
    const double t = 0.3;
    const double muShell = 2.5;
    const int n = 2000;
    double independent = 0.0;
    for (int i = 0; i < n; ++i) {
        const double radius = r * (i + 0.5) / n;
        double overDirections = 0.0;
        for (int j = 0; j < n; ++j) {
            const double c = -1.0 + 2.0 * (j + 0.5) / n;
            const double across = radius * radius * (1.0 - c * c);
            const double toBody = -radius * c + std::sqrt(r * r - across);
            const double toShell = -radius * c + std::sqrt((r + t) * (r + t) - across);
            overDirections += std::exp(-mu * toBody - muShell * (toShell - toBody)) / n;
        }
        independent += 3.0 * radius * radius / (r * r * r) * overDirections * r / n;
    }
    const double p = EscapeProbability(Sphere(r), mu, {{t, muShell}});
    EXPECT_NEAR(p / independent, 1.0, 2e-5);
    // Not one factor: the shell transmits less than exp(-mu_s t) on average paths.
    EXPECT_LT(p, SphereEscapeProbability(mu * r) * std::exp(-muShell * t));
}

// ---- fluence at a distance ----

TEST(Fluence, FarFromASphereItIsTheEscapeOverFourPiRSquared) {
    const double distance = 1e4;
    const std::vector<SShellLayer> shells = {{0.5, 1.5}};
    const double p = EscapeProbability(Sphere(2.0), 0.8, shells);
    const double phi = FluencePerPhoton(Sphere(2.0), 0.8, shells, distance);
    EXPECT_NEAR(phi * 4.0 * kPi * distance * distance / p, 1.0, 1e-6);
}

TEST(Fluence, WithoutAttenuationEveryBodyIsAPointFarAway) {
    const double distance = 5e3;
    for (const SBodyGeometry& body : {Sphere(1.0), Cylinder(1.0, 3.0), Slab(0.5, 4.0)}) {
        const double phi = FluencePerPhoton(body, 0.0, {}, distance);
        EXPECT_NEAR(phi * 4.0 * kPi * distance * distance, 1.0, 1e-5);
    }
}

// Far from a slab on its normal, what leaves along the normal: (1 - exp(-tau)) / tau.
TEST(Fluence, FarOnASlabsNormal) {
    const double distance = 1e4;
    const double mu = 1.3;
    const double thickness = 1.0;
    const double phi = FluencePerPhoton(Slab(thickness, 9.0), mu, {{0.2, 2.0}}, distance);
    const double tau = mu * thickness;
    EXPECT_NEAR(phi * 4.0 * kPi * distance * distance,
                -std::expm1(-tau) / tau * std::exp(-2.0 * 0.2), 1e-5);
}

// Far from a cylinder's side, along a direction across its axis: the lines along x,
// (H / V) int seg(mu, 2 sqrt(R^2 - y^2)) dy.
TEST(Fluence, FarFromACylindersSide) {
    const double r = 1.0;
    const double height = 2.0;
    const double mu = 1.1;
    const double distance = 1e4;
    const int n = 200000;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double y = -r + 2.0 * r * (i + 0.5) / n;
        const double chord = 2.0 * std::sqrt(r * r - y * y);
        sum += -std::expm1(-mu * chord) / mu * 2.0 * r / n;
    }
    const double expected = height * sum / (kPi * r * r * height);
    const double phi = FluencePerPhoton(Cylinder(r, height), mu, {}, distance);
    EXPECT_NEAR(phi * 4.0 * kPi * distance * distance / expected, 1.0, 1e-4);
}

// Near a cylinder and a slab: against a point-detector estimate, birth points drawn uniformly in
// the body, each scored exp(-optical path to the point) / (4 pi r^2).
double DistanceOutOfBox(double x, double y, double z, double ux, double uy, double uz, double half,
                        double halfThickness) {
    double t = std::numeric_limits<double>::infinity();
    const double position[3] = {x, y, z};
    const double direction[3] = {ux, uy, uz};
    const double limit[3] = {half, half, halfThickness};
    for (int i = 0; i < 3; ++i) {
        if (direction[i] > 0.0) {
            t = std::min(t, (limit[i] - position[i]) / direction[i]);
        } else if (direction[i] < 0.0) {
            t = std::min(t, (-limit[i] - position[i]) / direction[i]);
        }
    }
    return t;
}

struct SPointCase {
    const char* name;
    SBodyGeometry body;
    double mu;
    double shell;
    double muShell;
    double distance;
};

// The case as its test's name shows it.
void PrintTo(const SPointCase& c, std::ostream* os) {
    *os << c.name;
}

class FluenceAgainstPointDetector : public ::testing::TestWithParam<SPointCase> {};

TEST_P(FluenceAgainstPointDetector, WithinFourStandardDeviations) {
    const SPointCase& c = GetParam();
    const bool cylinder = c.body.m_shape == EBodyShape::Cylinder;
    const double halfHeight = cylinder ? 0.5 * c.body.m_height : 0.5 * c.body.m_thickness;
    const double half = cylinder ? c.body.m_radius : 0.5 * std::sqrt(c.body.m_area);
    // The point: on the mid-plane (x axis) of the cylinder, on the slab's normal (z axis).
    const double px = cylinder ? c.distance : 0.0;
    const double pz = cylinder ? 0.0 : c.distance;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const int samples = 400000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < samples;) {
        const double x = half * uniform(random);
        const double y = half * uniform(random);
        const double z = halfHeight * uniform(random);
        if (cylinder && x * x + y * y > half * half) {
            continue;
        }
        ++i;
        const double dx = px - x, dy = -y, dz = pz - z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double ux = dx / r, uy = dy / r, uz = dz / r;
        double inBody = 0.0;
        double inShell = 0.0;
        if (cylinder) {
            inBody = DistanceOut(x, y, z, ux, uy, uz, half, halfHeight);
            inShell =
                DistanceOut(x, y, z, ux, uy, uz, half + c.shell, halfHeight + c.shell) - inBody;
        } else {
            inBody = DistanceOutOfBox(x, y, z, ux, uy, uz, half, halfHeight);
            inShell = DistanceOutOfBox(x, y, z, ux, uy, uz, half, halfHeight + c.shell) - inBody;
        }
        const double score = std::exp(-c.mu * inBody - c.muShell * inShell) / (4.0 * kPi * r * r);
        sum += score;
        squares += score * score;
    }
    const double mean = sum / samples;
    const double sigma = std::sqrt((squares / samples - mean * mean) / samples);
    const std::vector<SShellLayer> shells = {{c.shell, c.muShell}};
    const double phi = FluencePerPhoton(c.body, c.mu, shells, c.distance);
    EXPECT_NEAR(phi, mean, 4.0 * sigma) << "estimate " << mean << " +- " << sigma;
    EXPECT_LT(sigma / mean, 3e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FluenceAgainstPointDetector,
    ::testing::Values(SPointCase{"cylinder", Cylinder(1.0, 3.0), 0.8, 0.2, 2.0, 2.0},
                      SPointCase{"slab", Slab(1.0, 16.0), 0.6, 0.3, 1.5, 2.5}),
    [](const ::testing::TestParamInfo<SPointCase>& info) { return info.param.name; });

// ---- the cylinder's quadrature tolerance against a tighter one ----

struct SToleranceCase {
    const char* name;
    SBodyGeometry body;
    std::vector<SShellLayer> shells;  // thickness (cm), mu (1/cm)
};

void PrintTo(const SToleranceCase& c, std::ostream* os) {
    *os << c.name;
}

class CylinderQuadratureTolerance : public ::testing::TestWithParam<SToleranceCase> {};

// From a nearly transparent body to escape from a skin a ten-thousandth of its radius deep, with
// thin and thick shells: the default within 1e-5 of the result to 1e-8 (the stated accuracy is
// 1e-4).
TEST_P(CylinderQuadratureTolerance, WithinOneInTenToTheFiveOfATighterOne) {
    const SToleranceCase& c = GetParam();
    for (const double tau : {1e-3, 0.1, 1.0, 10.0, 100.0, 1e3, 1e4}) {
        const double mu = tau / c.body.m_radius;
        const double p = EscapeProbability(c.body, mu, c.shells);
        const double reference = EscapeProbability(c.body, mu, c.shells, 1e-8);
        EXPECT_NEAR(p / reference, 1.0, 1e-5) << "escape at mu R = " << tau;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cylinders, CylinderQuadratureTolerance,
    ::testing::Values(SToleranceCase{"square", Cylinder(2.0, 4.0), {}},
                      SToleranceCase{"squat_thin_shell", Cylinder(5.0, 1.0), {{0.3, 0.5}}},
                      SToleranceCase{"thick_shell", Cylinder(2.0, 4.0), {{0.5, 30.0}}},
                      SToleranceCase{
                          "tall_two_shells", Cylinder(0.5, 4.0), {{0.2, 3.0}, {0.5, 0.2}}}),
    [](const ::testing::TestParamInfo<SToleranceCase>& info) { return info.param.name; });

// ---- interpolation in mu for the many lines of a problem ----

struct SInterpolationCase {
    const char* name;
    SBodyGeometry body;
    double distance;  // 0: the escape probability
};

void PrintTo(const SInterpolationCase& c, std::ostream* os) {
    *os << c.name;
}

class InterpolationInMu : public ::testing::TestWithParam<SInterpolationCase> {};

// Over mu R from 1e-3 to 1e4 (a problem's lines from MeV photons to the L X-rays of plutonium),
// at 80 points that are none of the nodes: within 2e-5 of the quadrature at each, from a few
// hundred quadratures at most.
TEST_P(InterpolationInMu, MeetsTheQuadratureBetweenItsNodes) {
    const SInterpolationCase& c = GetParam();
    const double size = c.body.m_shape == EBodyShape::Slab ? c.body.m_thickness : c.body.m_radius;
    const double low = 1e-3 / size;
    const double high = 1e4 / size;
    int calls = 0;
    const auto exact = [&c](double mu) {
        return c.distance > 0.0 ? FluencePerPhoton(c.body, mu, {}, c.distance)
                                : EscapeProbability(c.body, mu, {});
    };
    const CInterpolatedInMu interpolated(
        [&](double mu) {
            ++calls;
            return exact(mu);
        },
        low, high, MeanChord(c.body));
    EXPECT_LE(calls, 400);
    const int points = 80;
    for (int i = 0; i <= points; ++i) {
        const double mu = low * std::pow(high / low, (i + 0.37) / (points + 1.0));
        EXPECT_NEAR(interpolated(mu) / exact(mu), 1.0, 2e-5) << "mu R = " << mu * size;
    }
    // Outside its range, the function itself.
    EXPECT_EQ(interpolated(2.0 * high), exact(2.0 * high));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, InterpolationInMu,
    ::testing::Values(SInterpolationCase{"cylinder_escape", Cylinder(2.0, 4.0), 0.0},
                      SInterpolationCase{"squat_cylinder_escape", Cylinder(5.0, 0.5), 0.0},
                      SInterpolationCase{"cylinder_fluence_near", Cylinder(2.0, 4.0), 2.5},
                      SInterpolationCase{"cylinder_fluence_far", Cylinder(2.0, 4.0), 100.0},
                      SInterpolationCase{"slab_fluence", Slab(1.0, 16.0), 3.0},
                      SInterpolationCase{"sphere_fluence", Sphere(2.0), 10.0}),
    [](const ::testing::TestParamInfo<SInterpolationCase>& info) { return info.param.name; });

TEST(InterpolationInMu, MeanChordsAreFourVolumesOverTheSurface) {
    EXPECT_DOUBLE_EQ(MeanChord(Sphere(3.0)), 4.0);
    EXPECT_NEAR(MeanChord(Cylinder(1.0, 2.0)), 4.0 * kPi * 2.0 / (2.0 * kPi + 2.0 * kPi * 2.0),
                1e-15);
    EXPECT_DOUBLE_EQ(MeanChord(Slab(0.5, 100.0)), 1.0);
}

// ---- refused input ----

void ExpectRefusal(const std::function<void()>& call, const std::string& words) {
    try {
        call();
        ADD_FAILURE() << "no exception; expected one naming " << words;
    } catch (const CAttenuationError& error) {
        EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
    }
}

TEST(EscapeRefusal, NamesTheBadValue) {
    ExpectRefusal([] { EscapeProbability(Sphere(0.0), 1.0, {}); }, "sphere radius (cm) 0");
    ExpectRefusal([] { EscapeProbability(Sphere(-2.0), 1.0, {}); }, "sphere radius (cm) -2");
    ExpectRefusal([] { EscapeProbability(Cylinder(1.0, 0.0), 1.0, {}); }, "cylinder height");
    ExpectRefusal([] { EscapeProbability(Slab(1.0, 0.0), 1.0, {}); }, "slab area (cm2) 0");
    ExpectRefusal(
        [] {
            EscapeProbability(Sphere(1.0), 1.0, {{-0.1, 1.0}});
        },
        "shell 1: thickness -0.1");
    ExpectRefusal([] { FluencePerPhoton(Sphere(1.0), 1.0, {}, 0.5); },
                  "distance 0.5 cm from the body's centre lies inside");
    ExpectRefusal([] { FluencePerPhoton(Sphere(1.0), 1.0, {{1.0, 1.0}}, 1.5); }, "distance 1.5 cm");
}

}  // namespace
}  // namespace ostrel
