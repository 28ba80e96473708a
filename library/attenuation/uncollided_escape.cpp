// Escape probabilities and fluence of uncollided photons: closed forms, lines through nested
// convex bodies, adaptive Gauss-Kronrod quadrature.
#include "attenuation/uncollided_escape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "attenuation/attenuation_data.h"

namespace ostrel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEulerGamma = 0.57721566490153286061;

// Relative tolerance of each level of the quadratures; the Gauss-Kronrod error estimate is
// pessimistic for smooth pieces, so the results are good to well under 1e-4. The cylinder's
// escape takes kNestedQuadratureTolerance instead: its innermost integral is in closed form and
// the two outer ones are smooth between the corner lines, so it stays within 1e-6 of its result
// to 1e-8 at a twentieth of the cost of 1e-7 (see the tests). The fluence near a body keeps 1e-7:
// looser, its layers of width 1/mu at the body's silhouette are missed once mu R is in the
// thousands (3e-4 at mu R = 1e4 with 1e-5 or 1e-6).
constexpr double kQuadratureTolerance = 1e-7;
constexpr double kToleranceFloor = 1e-4;
constexpr int kMaxBisections = 30;

std::string numberText(double value) {
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

// ---- adaptive Gauss-Kronrod 7-15 ----

constexpr std::array<double, 8> kKronrodNodes = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr std::array<double, 8> kKronrodWeights = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
// The 7-point Gauss weights, at the Kronrod nodes 1, 3, 5 and 7.
constexpr std::array<double, 4> kGaussWeights = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct SRule {
    double kronrod = 0.0;
    double gauss = 0.0;
};

template <typename F>
SRule applyRule(const F& f, double a, double b) {
    const double centre = 0.5 * (a + b);
    const double half = 0.5 * (b - a);
    SRule rule;
    const double middle = f(centre);
    rule.kronrod = kKronrodWeights[7] * middle;
    rule.gauss = kGaussWeights[3] * middle;
    for (std::size_t i = 0; i < 7; ++i) {
        const double sum =
            f(centre - half * kKronrodNodes[i]) + f(centre + half * kKronrodNodes[i]);
        rule.kronrod += kKronrodWeights[i] * sum;
        if (i % 2 == 1) {
            rule.gauss += kGaussWeights[i / 2] * sum;
        }
    }
    rule.kronrod *= half;
    rule.gauss *= half;
    return rule;
}

// Each half gets half the tolerance, but never less than kToleranceFloor of the whole's, so
// rounding noise in the integrand cannot drive the bisection to its depth everywhere.
template <typename F>
double adaptive(const F& f, double a, double b, const SRule& rule, double tolerance, double floor,
                int depth) {
    if (std::abs(rule.kronrod - rule.gauss) <= tolerance || depth >= kMaxBisections) {
        return rule.kronrod;
    }
    const double middle = 0.5 * (a + b);
    const double half = std::max(0.5 * tolerance, floor);
    return adaptive(f, a, middle, applyRule(f, a, middle), half, floor, depth + 1) +
           adaptive(f, middle, b, applyRule(f, middle, b), half, floor, depth + 1);
}

// The integral of f from a to b, to a relative accuracy of about `relative`.
template <typename F>
double integrate(const F& f, double a, double b, double relative = kQuadratureTolerance) {
    if (!(b > a)) {
        return 0.0;
    }
    const SRule whole = applyRule(f, a, b);
    const double scale = std::max(std::abs(whole.kronrod), std::numeric_limits<double>::min());
    const double tolerance = relative * scale;
    return adaptive(f, a, b, whole, tolerance, kToleranceFloor * tolerance, 0);
}

// The same over the pieces between sorted breakpoints (where the integrand has kinks).
template <typename F>
double integratePieces(const F& f, std::vector<double> points) {
    std::sort(points.begin(), points.end());
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        sum += integrate(f, points[i - 1], points[i]);
    }
    return sum;
}

// ---- paths ----

// Integral of exp(-mu s) over a segment of length L: L (1 - exp(-mu L)) / (mu L), exact also
// as mu L goes to 0.
double segment(double mu, double length) {
    const double x = mu * length;
    return x < 1e-12 ? length * (1.0 - 0.5 * x) : -std::expm1(-x) / mu;
}

struct SVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Where a line o + t d runs inside a shape: t from enter to leave.
struct SInterval {
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    bool hit() const { return leave > enter; }
    void clip(double a, double b) {
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
};

// A convex shape centred at the origin: sphere (radius), cylinder about z (radius, half
// height), box (half side in x and y, half thickness in z).
struct SShape {
    EBodyShape shape = EBodyShape::Sphere;
    double radius = 0.0;
    double halfHeight = 0.0;
    double halfSide = 0.0;
};

// The slab method along one axis: |o + t d| <= half.
void clipAxis(SInterval& interval, double o, double d, double half) {
    if (d == 0.0) {
        if (std::abs(o) > half) {
            interval.leave = interval.enter;
        }
        return;
    }
    interval.clip((-half - o) / d, (half - o) / d);
}

// |(o + t d) projected| <= radius, for the components given.
void clipRound(SInterval& interval, double ox, double oy, double oz, double dx, double dy,
               double dz, double radius) {
    const double a = dx * dx + dy * dy + dz * dz;
    const double b = ox * dx + oy * dy + oz * dz;
    const double c = ox * ox + oy * oy + oz * oz - radius * radius;
    if (a == 0.0) {
        if (c > 0.0) {
            interval.leave = interval.enter;
        }
        return;
    }
    const double discriminant = b * b - a * c;
    if (discriminant <= 0.0) {
        interval.leave = interval.enter;
        return;
    }
    const double root = std::sqrt(discriminant);
    interval.clip((-b - root) / a, (-b + root) / a);
}

SInterval intersectNear(const SShape& shape, const SVector& o, const SVector& d);

// Measured from the line's point nearest the centre, so a far point (a detector metres away)
// loses no digits to the cancellation in the quadratic.
SInterval intersect(const SShape& shape, const SVector& o, const SVector& d) {
    const double shift = -(o.x * d.x + o.y * d.y + o.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
    const SVector near{o.x + shift * d.x, o.y + shift * d.y, o.z + shift * d.z};
    SInterval interval = intersectNear(shape, near, d);
    interval.enter += shift;
    interval.leave += shift;
    return interval;
}

SInterval intersectNear(const SShape& shape, const SVector& o, const SVector& d) {
    SInterval interval;
    switch (shape.shape) {
        case EBodyShape::Sphere:
            clipRound(interval, o.x, o.y, o.z, d.x, d.y, d.z, shape.radius);
            break;
        case EBodyShape::Cylinder:
            clipRound(interval, o.x, o.y, 0.0, d.x, d.y, 0.0, shape.radius);
            clipAxis(interval, o.z, d.z, shape.halfHeight);
            break;
        case EBodyShape::Slab:
            clipAxis(interval, o.x, d.x, shape.halfSide);
            clipAxis(interval, o.y, d.y, shape.halfSide);
            clipAxis(interval, o.z, d.z, shape.halfHeight);
            break;
    }
    return interval;
}

// The body (index 0) and the outer surface of each shell: each shell adds its thickness to the
// radius and to each end of a cylinder, to each face of a slab.
std::vector<SShape> nestedShapes(const SBodyGeometry& body,
                                 const std::vector<SShellLayer>& shells) {
    SShape shape;
    shape.shape = body.m_shape;
    shape.radius = body.m_radius;
    shape.halfHeight =
        body.m_shape == EBodyShape::Slab ? 0.5 * body.m_thickness : 0.5 * body.m_height;
    shape.halfSide = 0.5 * std::sqrt(body.m_area);
    std::vector<SShape> shapes = {shape};
    for (const SShellLayer& shell : shells) {
        shape.radius += shell.m_thickness;
        shape.halfHeight += shell.m_thickness;
        shapes.push_back(shape);
    }
    return shapes;
}

// The chord of a line through the body and the optical path through the shells beyond it, on
// the way out (towards +t).
struct SLineOptics {
    double chord = 0.0;
    double shellOptical = 0.0;
};

SLineOptics outwardOptics(const std::vector<SShape>& shapes, const std::vector<SShellLayer>& shells,
                          const SVector& o, const SVector& d) {
    SLineOptics optics;
    const SInterval body = intersect(shapes[0], o, d);
    if (!body.hit()) {
        return optics;
    }
    optics.chord = body.leave - body.enter;
    double inner = body.leave;
    for (std::size_t k = 0; k < shells.size(); ++k) {
        const double edge = intersect(shapes[k + 1], o, d).leave;
        optics.shellOptical += shells[k].m_mu * std::abs(edge - inner);
        inner = edge;
    }
    return optics;
}

// The integral over [0, width] of exp(-f) for f linear from f0 to f1.
double exponentialOfLinear(double f0, double f1, double width) {
    const double rise = std::abs(f1 - f0);
    const double mean = rise < 1e-12 ? 1.0 - 0.5 * rise : -std::expm1(-rise) / rise;
    return width * std::exp(-std::min(f0, f1)) * mean;
}

// What reaches a point on a line from the body, per unit of source along the line: the body's
// segment integral times the shells' transmission between the body and the point (the line
// comes from -t and enters each shape at its `enter`).
double inwardWeight(const std::vector<SShape>& shapes, const std::vector<SShellLayer>& shells,
                    double mu, const SVector& o, const SVector& d) {
    const SInterval body = intersect(shapes[0], o, d);
    if (!body.hit()) {
        return 0.0;
    }
    double optical = 0.0;
    double inner = body.enter;
    for (std::size_t k = 0; k < shells.size(); ++k) {
        const double edge = intersect(shapes[k + 1], o, d).enter;
        optical += shells[k].m_mu * std::abs(edge - inner);
        inner = edge;
    }
    return segment(mu, body.leave - body.enter) * std::exp(-optical);
}

// ---- input checks ----

void requireSize(double value, const char* what) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        throw CAttenuationError(std::string("source body: ") + what + " " + numberText(value) +
                                " must be a positive number");
    }
}

void checkInput(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells) {
    BodyVolume(body);
    if (!(mu >= 0.0) || !std::isfinite(mu)) {
        throw CAttenuationError("source body: attenuation coefficient " + numberText(mu) +
                                " /cm must be a number of 0 or more");
    }
    for (std::size_t k = 0; k < shells.size(); ++k) {
        const std::string which = "shell " + std::to_string(k + 1);
        if (!(shells[k].m_thickness > 0.0) || !std::isfinite(shells[k].m_thickness)) {
            throw CAttenuationError(which + ": thickness " + numberText(shells[k].m_thickness) +
                                    " cm must be a positive number");
        }
        if (!(shells[k].m_mu >= 0.0) || !std::isfinite(shells[k].m_mu)) {
            throw CAttenuationError(which + ": attenuation coefficient " +
                                    numberText(shells[k].m_mu) +
                                    " /cm must be a number of 0 or more");
        }
    }
}

double totalThickness(const std::vector<SShellLayer>& shells) {
    double sum = 0.0;
    for (const SShellLayer& shell : shells) {
        sum += shell.m_thickness;
    }
    return sum;
}

// ---- escape ----

// Lines through a sphere by the half chord u = sqrt(R^2 - b^2) (b the impact parameter), which
// takes the square root out of the chord: P = 2 pi / V int_0^R u seg(mu, 2u) T(u) du.
double sphereEscape(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells) {
    const double r = body.m_radius;
    const auto weight = [&](double u) {
        double optical = 0.0;
        double inner = r;
        for (const SShellLayer& shell : shells) {
            const double outer = inner + shell.m_thickness;
            const double offset = u * u - r * r;
            optical += shell.m_mu *
                       (std::sqrt(outer * outer + offset) - std::sqrt(inner * inner + offset));
            inner = outer;
        }
        return u * segment(mu, 2.0 * u) * std::exp(-optical);
    };
    return 2.0 * kPi * integrate(weight, 0.0, r) / BodyVolume(body);
}

// An infinite slab by the direction cosine c: P = 1/T int_0^1 c seg(mu, T/c) T(c) dc.
double slabEscape(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells) {
    double shellOptical = 0.0;
    for (const SShellLayer& shell : shells) {
        shellOptical += shell.m_mu * shell.m_thickness;
    }
    const double t = body.m_thickness;
    const auto weight = [&](double c) {
        return c * segment(mu, t / c) * std::exp(-shellOptical / c);
    };
    return integrate(weight, 0.0, 1.0) / t;
}

// A cylinder by the lines of direction (0, sin theta, cos theta) through the points
// (x0, w cos theta, -w sin theta) of the plane across them: P = 1 / (4 pi V) int dOmega int dA
// seg(mu, L) T, the azimuth, theta > pi/2 and x0 < 0 given by symmetry; x0 = R sin psi takes
// the square root out of the circle's edge, and the w-integral runs piecewise between the
// lines through the corners of every nested cylinder.
double cylinderEscape(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells,
                      double relative) {
    const std::vector<SShape> shapes = nestedShapes(body, shells);
    const double r = body.m_radius;
    // Between the corner lines the chord and the shells' optical path are linear in w, so
    // seg(mu, L) T = (exp(-O) - exp(-mu L - O)) / mu integrates in closed form; where mu L is
    // too small for that difference, by quadrature.
    const auto acrossPieces = [&](double x0, double c, double s, std::vector<double> points) {
        std::sort(points.begin(), points.end());
        const SVector d{0.0, s, c};
        const auto at = [&](double w) {
            return outwardOptics(shapes, shells, SVector{x0, w * c, -w * s}, d);
        };
        double sum = 0.0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double w0 = points[i - 1];
            const double w1 = points[i];
            if (!(w1 > w0)) {
                continue;
            }
            // Linear on the piece: from its quarter points, so no end on a corner line (where
            // the line only touches the body) is ever evaluated.
            const SLineOptics q1 = at(w0 + 0.25 * (w1 - w0));
            const SLineOptics q3 = at(w0 + 0.75 * (w1 - w0));
            const auto extend = [](double near, double far) {
                return std::max(0.0, 1.5 * near - 0.5 * far);
            };
            const SLineOptics a{extend(q1.chord, q3.chord),
                                extend(q1.shellOptical, q3.shellOptical)};
            const SLineOptics b{extend(q3.chord, q1.chord),
                                extend(q3.shellOptical, q1.shellOptical)};
            if (mu * std::max(a.chord, b.chord) > 1e-3) {
                sum += (exponentialOfLinear(a.shellOptical, b.shellOptical, w1 - w0) -
                        exponentialOfLinear(mu * a.chord + a.shellOptical,
                                            mu * b.chord + b.shellOptical, w1 - w0)) /
                       mu;
            } else {
                sum += integrate(
                    [&](double w) {
                        const SLineOptics line = at(w);
                        return segment(mu, line.chord) * std::exp(-line.shellOptical);
                    },
                    w0, w1, relative);
            }
        }
        return sum;
    };
    const auto overTheta = [&](double theta) {
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        const auto overPsi = [&](double psi) {
            const double x0 = r * std::sin(psi);
            const double half = std::sqrt(std::max(0.0, r * r - x0 * x0));
            const double reach = half * c + shapes[0].halfHeight * s;
            std::vector<double> points = {-reach, reach};
            for (const SShape& shape : shapes) {
                const double h = std::sqrt(std::max(0.0, shape.radius * shape.radius - x0 * x0));
                for (const double y : {-h, h}) {
                    for (const double z : {-shape.halfHeight, shape.halfHeight}) {
                        const double w = y * c - z * s;
                        if (w > -reach && w < reach) {
                            points.push_back(w);
                        }
                    }
                }
            }
            return r * std::cos(psi) * acrossPieces(x0, c, s, points);
        };
        return s * integrate(overPsi, 0.0, 0.5 * kPi, relative);
    };
    // Directions: 2 pi of azimuth and both hemispheres (mirror images) over 4 pi; lines: both
    // signs of x0.
    return 2.0 * integrate(overTheta, 0.0, 0.5 * kPi, relative) / BodyVolume(body);
}

// ---- fluence at a point ----

// Sphere, point at distance D: by the half chord u of the lines from the point through the
// body, phi = 1 / (2 V D) int_0^R seg(mu, 2u) T(u) u / sqrt(u^2 + D^2 - R^2) du.
double sphereFluence(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells,
                     double distance) {
    const double r = body.m_radius;
    const auto weight = [&](double u) {
        double optical = 0.0;
        double inner = r;
        const double offset = u * u - r * r;
        for (const SShellLayer& shell : shells) {
            const double outer = inner + shell.m_thickness;
            optical += shell.m_mu *
                       (std::sqrt(outer * outer + offset) - std::sqrt(inner * inner + offset));
            inner = outer;
        }
        return u * segment(mu, 2.0 * u) * std::exp(-optical) /
               std::sqrt(u * u + distance * distance - r * r);
    };
    return integrate(weight, 0.0, r) / (2.0 * BodyVolume(body) * distance);
}

// Cylinder, point (D, 0, 0): directions (-cos g cos b, cos g sin b, sin g), dOmega = cos g dg
// db, four mirror quadrants; sin b = (R/D) sin psi takes the square root out of the edge.
double cylinderFluence(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells,
                       double distance) {
    const std::vector<SShape> shapes = nestedShapes(body, shells);
    const double r = body.m_radius;
    const SVector point{distance, 0.0, 0.0};
    const double topElevation = std::atan(shapes[0].halfHeight / (distance - r));
    const auto overPsi = [&](double psi) {
        const double sinB = r / distance * std::sin(psi);
        const double cosB = std::sqrt(1.0 - sinB * sinB);
        const double jacobian = r / distance * std::cos(psi) / cosB;
        const auto overElevation = [&](double g) {
            const SVector d{-std::cos(g) * cosB, std::cos(g) * sinB, std::sin(g)};
            return std::cos(g) * inwardWeight(shapes, shells, mu, point, d);
        };
        // Kinks where the line meets the edge of a cylinder's top: above the horizontal
        // distances at which its projection enters and leaves the circle. Far away they lie
        // close together, a small feature a single rule would miss.
        std::vector<double> points = {0.0, topElevation};
        for (const SShape& shape : shapes) {
            const double across = shape.radius * shape.radius - distance * distance * sinB * sinB;
            if (across <= 0.0) {
                continue;
            }
            for (const double s :
                 {distance * cosB - std::sqrt(across), distance * cosB + std::sqrt(across)}) {
                const double g = std::atan(shape.halfHeight / s);
                if (g > 0.0 && g < topElevation) {
                    points.push_back(g);
                }
            }
        }
        return jacobian * integratePieces(overElevation, points);
    };
    return 4.0 * integrate(overPsi, 0.0, 0.5 * kPi) / (4.0 * kPi * BodyVolume(body));
}

// Square slab, point (0, 0, D): directions (sin a cos f, sin a sin f, -cos a), eight mirror
// sectors of f in [0, pi/4], a up to the edge of the near face.
double slabFluence(const SBodyGeometry& body, double mu, const std::vector<SShellLayer>& shells,
                   double distance) {
    const std::vector<SShape> shapes = nestedShapes(body, shells);
    const SVector point{0.0, 0.0, distance};
    const double gap = distance - shapes[0].halfHeight;
    const auto overAzimuth = [&](double f) {
        const double edge = std::atan(shapes[0].halfSide / (std::cos(f) * gap));
        const auto overPolar = [&](double a) {
            const SVector d{std::sin(a) * std::cos(f), std::sin(a) * std::sin(f), -std::cos(a)};
            return std::sin(a) * inwardWeight(shapes, shells, mu, point, d);
        };
        // The line through the far face's edge is a kink of the chord.
        const double farEdge =
            std::atan(shapes[0].halfSide / (std::cos(f) * (distance + shapes[0].halfHeight)));
        return integratePieces(overPolar, {0.0, farEdge, edge});
    };
    return 8.0 * integrate(overAzimuth, 0.0, 0.25 * kPi) / (4.0 * kPi * BodyVolume(body));
}

}  // namespace

double BodyVolume(const SBodyGeometry& body) {
    switch (body.m_shape) {
        case EBodyShape::Sphere:
            requireSize(body.m_radius, "sphere radius (cm)");
            return 4.0 / 3.0 * kPi * body.m_radius * body.m_radius * body.m_radius;
        case EBodyShape::Cylinder:
            requireSize(body.m_radius, "cylinder radius (cm)");
            requireSize(body.m_height, "cylinder height (cm)");
            return kPi * body.m_radius * body.m_radius * body.m_height;
        case EBodyShape::Slab:
            requireSize(body.m_thickness, "slab thickness (cm)");
            requireSize(body.m_area, "slab area (cm2)");
            return body.m_thickness * body.m_area;
    }
    throw CAttenuationError("source body: unknown shape");
}

double ExponentialIntegral(int n, double x) {
    if (n < 1 || !(x > 0.0)) {
        throw CAttenuationError("exponential integral E" + std::to_string(n) + "(" + numberText(x) +
                                "): needs n >= 1 and x > 0");
    }
    double e1 = 0.0;
    if (x <= 1.0) {
        // E1 = -gamma - ln x - sum_k (-x)^k / (k k!)
        double term = 1.0;
        double sum = 0.0;
        for (int k = 1; k < 60; ++k) {
            term *= -x / k;
            sum += term / k;
            if (std::abs(term) < 1e-18) {
                break;
            }
        }
        e1 = -kEulerGamma - std::log(x) - sum;
    } else {
        // Continued fraction, modified Lentz (W.H. Press et al., Numerical Recipes, 6.3).
        const double tiny = 1e-300;
        double b = x + 1.0;
        double c = 1.0 / tiny;
        double d = 1.0 / b;
        double h = d;
        for (int i = 1; i < 200; ++i) {
            const double a = -static_cast<double>(i) * i;
            b += 2.0;
            d = 1.0 / (a * d + b);
            c = b + a / c;
            const double delta = c * d;
            h *= delta;
            if (std::abs(delta - 1.0) < 1e-16) {
                break;
            }
        }
        e1 = h * std::exp(-x);
    }
    double en = e1;
    for (int k = 1; k < n; ++k) {
        en = (std::exp(-x) - x * en) / k;  // E_{k+1} = (exp(-x) - x E_k) / k
    }
    return en;
}

double SphereEscapeProbability(double tau) {
    if (!(tau >= 0.0) || !std::isfinite(tau)) {
        throw CAttenuationError("sphere: optical radius " + numberText(tau) +
                                " must be a number of 0 or more");
    }
    const double x = 2.0 * tau;
    if (x < 0.1) {
        // 3 sum_m (-1)^m (m + 2) x^m / (m + 3)!: the closed form loses digits to cancellation.
        double factorial = 6.0;  // (m + 3)! for m = 0
        double power = 1.0;
        double sum = 0.0;
        for (int m = 0; m < 20; ++m) {
            sum += (m % 2 == 0 ? 1.0 : -1.0) * (m + 2) * power / factorial;
            power *= x;
            factorial *= m + 4;
        }
        return 3.0 * sum;
    }
    return 3.0 / (8.0 * tau * tau * tau) *
           (2.0 * tau * tau - 1.0 + (1.0 + 2.0 * tau) * std::exp(-2.0 * tau));
}

double SlabEscapeProbability(double tau) {
    if (!(tau >= 0.0) || !std::isfinite(tau)) {
        throw CAttenuationError("slab: optical thickness " + numberText(tau) +
                                " must be a number of 0 or more");
    }
    if (tau == 0.0) {
        return 1.0;
    }
    return (1.0 - 2.0 * ExponentialIntegral(3, tau)) / (2.0 * tau);
}

double EscapeProbability(const SBodyGeometry& body, double mu,
                         const std::vector<SShellLayer>& shells) {
    return EscapeProbability(body, mu, shells, kNestedQuadratureTolerance);
}

double EscapeProbability(const SBodyGeometry& body, double mu,
                         const std::vector<SShellLayer>& shells, double nestedTolerance) {
    checkInput(body, mu, shells);
    if (!(nestedTolerance >= 1e-12 && nestedTolerance <= 1e-2)) {
        throw CAttenuationError("quadrature tolerance " + numberText(nestedTolerance) +
                                " must lie between 1e-12 and 1e-2");
    }
    switch (body.m_shape) {
        case EBodyShape::Sphere:
            return shells.empty() ? SphereEscapeProbability(mu * body.m_radius)
                                  : sphereEscape(body, mu, shells);
        case EBodyShape::Slab:
            return shells.empty() ? SlabEscapeProbability(mu * body.m_thickness)
                                  : slabEscape(body, mu, shells);
        case EBodyShape::Cylinder:
            return cylinderEscape(body, mu, shells, nestedTolerance);
    }
    throw CAttenuationError("source body: unknown shape");
}

double FluencePerPhoton(const SBodyGeometry& body, double mu,
                        const std::vector<SShellLayer>& shells, double distance) {
    checkInput(body, mu, shells);
    const double shell = totalThickness(shells);
    const double outside =
        body.m_shape == EBodyShape::Slab ? 0.5 * body.m_thickness + shell : body.m_radius + shell;
    if (!(distance > outside) || !std::isfinite(distance)) {
        throw CAttenuationError("distance " + numberText(distance) +
                                " cm from the body's centre lies inside the body or its shells "
                                "(they reach to " +
                                numberText(outside) + " cm)");
    }
    switch (body.m_shape) {
        case EBodyShape::Sphere:
            return sphereFluence(body, mu, shells, distance);
        case EBodyShape::Cylinder:
            return cylinderFluence(body, mu, shells, distance);
        case EBodyShape::Slab:
            return slabFluence(body, mu, shells, distance);
    }
    throw CAttenuationError("source body: unknown shape");
}

double MeanChord(const SBodyGeometry& body) {
    switch (body.m_shape) {
        case EBodyShape::Sphere:
            return 4.0 / 3.0 * body.m_radius;
        case EBodyShape::Cylinder:
            return 2.0 * body.m_radius * body.m_height / (body.m_radius + body.m_height);
        case EBodyShape::Slab:
            return 2.0 * body.m_thickness;
    }
    throw CAttenuationError("source body: unknown shape");
}

CInterpolatedInMu::CInterpolatedInMu(std::function<double(double)> function, double muLow,
                                     double muHigh, double scaleLength)
    : m_function(std::move(function)), m_scaleLength(scaleLength) {
    if (!(muLow > 0.0) || !(muHigh >= muLow) || !std::isfinite(muHigh)) {
        throw CAttenuationError("interpolation in mu: the range " + numberText(muLow) + " to " +
                                numberText(muHigh) + " /cm is not one of positive numbers");
    }
    addPieces(std::log(muLow), std::log(muHigh));
}

double CInterpolatedInMu::scaled(double logMu) const {
    const double mu = std::exp(logMu);
    return m_function(mu) * (1.0 + mu * m_scaleLength);
}

// Barycentric interpolation at the Chebyshev-Lobatto points cos(pi j / n): weights (-1)^j,
// halved at both ends (Trefethen, ch. 5).
double CInterpolatedInMu::interpolate(const SPiece& piece, double logMu) {
    const double t = (2.0 * logMu - piece.low - piece.high) / (piece.high - piece.low);
    double numerator = 0.0;
    double denominator = 0.0;
    for (int j = 0; j <= kDegree; ++j) {
        const double node = std::cos(kPi * j / kDegree);
        const double difference = t - node;
        if (difference == 0.0) {
            return piece.values[static_cast<std::size_t>(j)];
        }
        const double weight =
            (j % 2 == 0 ? 1.0 : -1.0) * (j == 0 || j == kDegree ? 0.5 : 1.0) / difference;
        numerator += weight * piece.values[static_cast<std::size_t>(j)];
        denominator += weight;
    }
    return numerator / denominator;
}

void CInterpolatedInMu::addPieces(double low, double high) {
    constexpr double kNarrowest = 1e-3;
    SPiece piece;
    piece.low = low;
    piece.high = high;
    if (!(high - low > kNarrowest)) {
        piece.exact = true;
        m_pieces.push_back(piece);
        return;
    }
    const auto at = [&](double t) { return 0.5 * (low + high) + 0.5 * (high - low) * t; };
    for (int j = 0; j <= kDegree; ++j) {
        piece.values[static_cast<std::size_t>(j)] = scaled(at(std::cos(kPi * j / kDegree)));
    }
    for (int j = 0; j < kDegree; ++j) {
        const double x = at(std::cos(kPi * (j + 0.5) / kDegree));
        const double exact = scaled(x);
        if (!(std::abs(interpolate(piece, x) - exact) <=
              kInterpolationTolerance * std::abs(exact))) {
            const double middle = 0.5 * (low + high);
            addPieces(low, middle);
            addPieces(middle, high);
            return;
        }
    }
    m_pieces.push_back(piece);
}

double CInterpolatedInMu::operator()(double mu) const {
    const double logMu = std::log(mu);
    if (!(mu > 0.0) || logMu < m_pieces.front().low || logMu > m_pieces.back().high) {
        return m_function(mu);
    }
    const auto after =
        std::upper_bound(m_pieces.begin(), m_pieces.end(), logMu,
                         [](double value, const SPiece& piece) { return value < piece.high; });
    const SPiece& piece = after == m_pieces.end() ? m_pieces.back() : *after;
    return piece.exact ? m_function(mu) : interpolate(piece, logMu) / (1.0 + mu * m_scaleLength);
}

}  // namespace ostrel
