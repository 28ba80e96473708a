// Uncollided photons from a source body: escape probabilities and fluence at a distance.
//
//     SBodyGeometry sphere;
//     sphere.m_shape = EBodyShape::Sphere;
//     sphere.m_radius = 2.5;                                       // cm
//     const double p = EscapeProbability(sphere, 1.2, {});         // mu = 1.2 /cm, no shells
//     const double phi = FluencePerPhoton(sphere, 1.2, {{0.3, 0.8}}, 100.0);  // 1/cm2 at 1 m
//
// Photons are born uniformly and isotropically in a homogeneous body; only those that leave
// without any interaction are counted (no scattered photons, no buildup). Shells around the
// body attenuate each uncollided path along its own direction, integrated with the body.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace ostrel {

enum class EBodyShape { Sphere, Cylinder, Slab };

// The body's shape and size (cm, cm2), centred at the origin; a cylinder's axis and a slab's
// normal along z. A slab is a square plate of the given face area.
struct SBodyGeometry {
    EBodyShape m_shape = EBodyShape::Sphere;
    double m_radius = 0.0;     // sphere, cylinder
    double m_height = 0.0;     // cylinder
    double m_thickness = 0.0;  // slab
    double m_area = 0.0;       // slab: area of one face
};

// One shell around the body at one energy: its thickness (cm) and linear attenuation
// coefficient mu (1/cm). The first shell touches the body, each further one the shell inside it.
// Around a sphere a shell is spherical; around a cylinder it covers the side and both ends with
// the same thickness; around a slab it is a layer on each face.
struct SShellLayer {
    double m_thickness = 0.0;
    double m_mu = 0.0;
};

// The body's volume (cm3). Throws CAttenuationError naming the size that is missing, zero,
// negative or no number.
double BodyVolume(const SBodyGeometry& body);

// The closed forms of the escape probability (J.K. Shultis and R.E. Faw, Radiation Shielding,
// 1996, ch. 5, and the sphere of e.g. K.M. Case, F. de Hoffmann and G. Placzek, Introduction to
// the Theory of Neutron Diffusion, 1953): sphere of optical radius tau = mu R,
// P = 3 / (8 tau^3) [2 tau^2 - 1 + (1 + 2 tau) exp(-2 tau)]; infinite slab of optical thickness
// tau = mu T, P = [1 - 2 E3(tau)] / (2 tau). Throws CAttenuationError for a negative tau.
double SphereEscapeProbability(double tau);
double SlabEscapeProbability(double tau);
// The exponential integral E_n(x) for n >= 1, x > 0 (E1 by its series below 1 and its
// continued fraction above, the others by recurrence).
double ExponentialIntegral(int n, double x);

// The probability that a photon born in the body leaves it and its shells uncollided, for a
// body of linear attenuation coefficient mu (1/cm). Sphere and slab without shells: the closed
// forms; with shells, one-dimensional quadratures over the lines through the body; cylinder: a
// three-dimensional quadrature over the lines through it (direction, and the two coordinates
// across it), adaptive Gauss-Kronrod (7-15 points) on pieces between the lines' corners, to a
// relative accuracy of 1e-4 or better. A slab is taken as infinite across (its edges left
// out). Throws CAttenuationError for a bad size, a negative mu or shell.
double EscapeProbability(const SBodyGeometry& body, double mu,
                         const std::vector<SShellLayer>& shells);

// The relative tolerance of each level of the cylinder's quadrature: its escape stays within
// about 1e-6 of that to 1e-8 from mu R = 1e-3 to 1e4, with and without shells (the tests hold it
// to 1e-5).
constexpr double kNestedQuadratureTolerance = 1e-5;

// The same to another tolerance of the cylinder's quadrature (between 1e-12 and 1e-2), for a
// reference result.
double EscapeProbability(const SBodyGeometry& body, double mu,
                         const std::vector<SShellLayer>& shells, double nestedTolerance);

// The uncollided fluence (1/cm2) at a point outside the body and its shells, per photon born in
// the body: the integral over the body of exp(-attenuation along the path) / (4 pi r^2), per
// unit volume of source. The point lies at `distance` (cm) from the body's centre: any
// direction for a sphere, on the mid-plane perpendicular to the axis for a cylinder, on the
// normal through the centre of a face for a slab (here of finite square face). Far away it
// becomes P / (4 pi distance^2) for a sphere. Throws CAttenuationError for a point inside the
// body or its shells, and as EscapeProbability.
double FluencePerPhoton(const SBodyGeometry& body, double mu,
                        const std::vector<SShellLayer>& shells, double distance);

// The mean chord of the body, 4 V / S (cm): the depth whose ratio to 1/mu parts escape from a
// thin body (P near 1) and from a thick one (P near S / (4 V mu)).
double MeanChord(const SBodyGeometry& body);

// A smooth function of mu over [muLow, muHigh], interpolated between its exact values, for the
// many lines of one problem: piecewise Chebyshev-Lobatto interpolation of degree 12 in ln mu, in
// barycentric form (L.N. Trefethen, Approximation Theory and Approximation Practice, SIAM 2013,
// ch. 3 and 5), of f(mu) (1 + mu scaleLength), which takes out the 1/mu of a thick body. Each
// piece is halved until the interpolant meets the function within kInterpolationTolerance
// (relative) at the twelve points midway between its nodes; a piece that does not at a width of
// 1e-3 in ln mu keeps the function itself, as does a mu outside the range. Each piece costs 25
// values of the function. The tolerance lies above the quadratures' own scatter (about 1e-6 for
// the cylinder), which a tighter one would chase down to pieces of the narrowest width.
class CInterpolatedInMu {
  public:
    static constexpr double kInterpolationTolerance = 1e-5;

    CInterpolatedInMu(std::function<double(double)> function, double muLow, double muHigh,
                      double scaleLength);
    double operator()(double mu) const;
    std::size_t pieces() const { return m_pieces.size(); }

  private:
    static constexpr int kDegree = 12;
    struct SPiece {
        double low = 0.0;  // ln mu
        double high = 0.0;
        bool exact = false;
        std::array<double, kDegree + 1> values{};  // scaled, at the nodes from `high` down
    };
    double scaled(double logMu) const;
    void addPieces(double low, double high);
    static double interpolate(const SPiece& piece, double logMu);

    std::function<double(double)> m_function;
    double m_scaleLength = 0.0;
    std::vector<SPiece> m_pieces;  // ascending, contiguous
};

}  // namespace ostrel
