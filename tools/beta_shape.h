// Beta spectrum shapes: the Fermi function with finite size and screening, unique forbidden
// shape factors, and an empirical shape factor fitted to an evaluated mean energy.
#pragma once

namespace ostrel::convert {

// How a beta branch's shape is set.
struct SBetaShape {
    // 0 allowed (and non-unique forbidden, which the evaluation gives no shape factor for),
    // 1 first-forbidden unique, 2 second-forbidden unique, ...
    int uniqueOrder = 0;
    // Empirical factor exp(slope T / E0) fitted to the evaluation's mean energy; 0 for none.
    double slope = 0.0;
};

// The relativistic Fermi function F0 of a point nucleus evaluated at the nuclear radius,
// times the finite-size correction L0 and Rose's screening correction. totalEnergy is W in
// units of m_e c^2; daughterZ and massNumber are those of the daughter nucleus.
double RelativisticFermiFunction(int daughterZ, int massNumber, double totalEnergy, bool positron);

// The shape factor C(W) of a unique forbidden branch of the given order (1 for allowed),
// with the Coulomb functions lambda_k of the daughter; W and W0 in units of m_e c^2.
double UniqueShapeFactor(int uniqueOrder, int daughterZ, int massNumber, double totalEnergy,
                         double endpointEnergy, bool positron);

// The unnormalised spectrum per unit kinetic energy at kinetic energy T (keV) of a branch
// with endpoint E0 (keV): F(Z', W) p W (W0 - W)^2 C(W) exp(slope T / E0).
double BetaShapeDensity(double kineticEnergy, double endpoint, int daughterZ, int massNumber,
                        bool positron, const SBetaShape& shape);

// Bounds of the fitted slope: exp(+-4 T / E0) moves the mean of an allowed spectrum by
// about a factor 1.6 either way, more than any evaluated mean asks.
constexpr double kMaxShapeSlope = 4.0;

}  // namespace ostrel::convert
