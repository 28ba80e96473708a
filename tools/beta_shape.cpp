// Beta spectrum shapes: Fermi function, finite size, screening, unique forbidden factors.
#include "beta_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace ostrel::convert {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kElectronMass = 510.99895;       // m_e c^2, keV (CODATA 2018)
constexpr double kFineStructure = 1.0 / 137.036;  // alpha
// Nuclear radius R = 1.2 A^(1/3) fm, in units of the reduced Compton wavelength of the
// electron, hbar / (m_e c) = 386.15927 fm (CODATA 2018).
constexpr double kRadiusFm = 1.2;
constexpr double kComptonFm = 386.15927;
// Rose's screening potential V0 = 1.45 alpha^2 Z^(4/3) m_e c^2 (M.E. Rose, Phys. Rev. 49
// (1936) 727; the coefficient for Z above 10, as tabulated by H. Behrens and W. Buehring,
// Electron Radial Wave Functions and Nuclear Beta-decay, Oxford 1982, chapter 4).
constexpr double kScreeningCoefficient = 1.45;
// Below this momentum (m_e c) the screened electron is taken at this momentum: F p is
// finite at p -> 0 for electrons, and the few keV concerned carry no weight in any mean.
constexpr double kSmallestMomentum = 1e-4;

// ln Gamma(z) for Re z >= 1/2 by the Lanczos approximation, g = 7, nine terms (C. Lanczos,
// SIAM J. Numer. Anal. B1 (1964) 86; coefficients of P. Godfrey), relative error ~1e-15.
std::complex<double> logGamma(std::complex<double> z) {
    static constexpr std::array<double, 9> kLanczos = {
        0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
        771.32342877765313,   -176.61502916214059,   12.507343278686905,
        -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
    constexpr double kG = 7.0;
    z -= 1.0;
    std::complex<double> sum = kLanczos[0];
    for (std::size_t i = 1; i < kLanczos.size(); ++i) {
        sum += kLanczos[i] / (z + static_cast<double>(i));
    }
    const std::complex<double> t = z + kG + 0.5;
    return 0.5 * std::log(2.0 * kPi) + (z + 0.5) * std::log(t) - t + std::log(sum);
}

double nuclearRadius(int massNumber) {
    return kRadiusFm * std::cbrt(static_cast<double>(std::max(massNumber, 1))) / kComptonFm;
}

// ln of the generalised Fermi function F_(k-1) of a point nucleus at radius R (Behrens and
// Buehring 1982, eq. 7.41; the form of L. Hayen et al., Rev. Mod. Phys. 90 (2018) 015008,
// eq. 12): F_(k-1) = [k (2k-1)!!]^2 4^k (2pR)^(2(gamma_k - k)) exp(pi y)
// |Gamma(gamma_k + i y)|^2 / Gamma(1 + 2 gamma_k)^2, gamma_k = sqrt(k^2 - (alpha Z)^2),
// y = alpha Z W / p (Z negative for positrons). F_0 is the usual Fermi function.
double logGeneralFermi(int k, double signedZ, double radius, double w, double p) {
    const double alphaZ = kFineStructure * signedZ;
    const double gamma = std::sqrt(k * k - alphaZ * alphaZ);
    const double y = alphaZ * w / p;
    double doubleFactorial = 1.0;
    for (int i = 2 * k - 1; i > 1; i -= 2) {
        doubleFactorial *= i;
    }
    const double prefactor = k * doubleFactorial;
    return 2.0 * std::log(prefactor) + k * std::log(4.0) +
           2.0 * (gamma - k) * std::log(2.0 * p * radius) + kPi * y +
           2.0 * logGamma({gamma, y}).real() - 2.0 * std::lgamma(1.0 + 2.0 * gamma);
}

// Finite-size correction L0 to its leading terms (D.H. Wilkinson, Nucl. Instrum. Meth. A290
// (1990) 509, eq. 5; Hayen et al. 2018, eq. 16).
double finiteSizeCorrection(double signedZ, double radius, double w) {
    const double alphaZ = kFineStructure * signedZ;
    const double gamma = std::sqrt(1.0 - alphaZ * alphaZ);
    return 1.0 + 13.0 / 60.0 * alphaZ * alphaZ -
           alphaZ * w * radius * (41.0 - 26.0 * gamma) / (15.0 * (2.0 * gamma - 1.0)) -
           alphaZ * radius * gamma * (17.0 - 2.0 * gamma) / (30.0 * w * (2.0 * gamma - 1.0));
}

double unscreenedFermi(double signedZ, double radius, double w) {
    const double p = std::sqrt(std::max(w * w - 1.0, kSmallestMomentum * kSmallestMomentum));
    return std::exp(logGeneralFermi(1, signedZ, radius, w, p)) *
           finiteSizeCorrection(signedZ, radius, w);
}

double factorial(int n) {
    return std::tgamma(n + 1.0);
}

}  // namespace

double RelativisticFermiFunction(int daughterZ, int massNumber, double totalEnergy, bool positron) {
    const double p = std::sqrt(std::max(0.0, totalEnergy * totalEnergy - 1.0));
    if (!(p > 0.0)) {
        return 0.0;
    }
    if (daughterZ == 0) {
        return 1.0;
    }
    const double signedZ = positron ? -daughterZ : daughterZ;
    const double radius = nuclearRadius(massNumber);
    // Screening by the atomic electrons (Rose 1936): the particle is seen at the nucleus
    // with the total energy W -+ V0, F_s(W) = F(W') p' W' / (p W).
    const double v0 = kScreeningCoefficient * kFineStructure * kFineStructure *
                      std::pow(static_cast<double>(daughterZ), 4.0 / 3.0);
    const double shifted = std::max(totalEnergy + (positron ? v0 : -v0),
                                    std::sqrt(1.0 + kSmallestMomentum * kSmallestMomentum));
    const double shiftedP = std::sqrt(shifted * shifted - 1.0);
    return unscreenedFermi(signedZ, radius, shifted) * shiftedP * shifted / (p * totalEnergy);
}

double UniqueShapeFactor(int uniqueOrder, int daughterZ, int massNumber, double totalEnergy,
                         double endpointEnergy, bool positron) {
    if (uniqueOrder <= 0) {
        return 1.0;
    }
    // A unique transition of order n (Delta J = n + 1, parity change for odd n):
    // C(W) ~ sum_(k=1..n+1) lambda_k p^(2(k-1)) q^(2(n+1-k)) / [(2k-1)! (2(n+1-k)+1)!],
    // q = W0 - W, lambda_k = F_(k-1) / F_0 (E.J. Konopinski, The Theory of Beta
    // Radioactivity, Oxford 1966, chapter 10; Behrens and Buehring 1982, eq. 14.2). For
    // n = 1: C ~ q^2 + lambda_2 p^2.
    const double p =
        std::sqrt(std::max(totalEnergy * totalEnergy - 1.0, kSmallestMomentum * kSmallestMomentum));
    const double q = std::max(0.0, endpointEnergy - totalEnergy);
    const double signedZ = positron ? -daughterZ : daughterZ;
    const double radius = nuclearRadius(massNumber);
    const double logF0 = logGeneralFermi(1, signedZ, radius, totalEnergy, p);
    const int l = uniqueOrder + 1;
    double sum = 0.0;
    for (int k = 1; k <= l; ++k) {
        const double lambda =
            k == 1 ? 1.0 : std::exp(logGeneralFermi(k, signedZ, radius, totalEnergy, p) - logF0);
        sum += lambda * std::pow(p, 2.0 * (k - 1)) * std::pow(q, 2.0 * (l - k)) /
               (factorial(2 * k - 1) * factorial(2 * (l - k) + 1));
    }
    // Scaled so that an allowed spectrum and a unique one of the same endpoint compare.
    return sum * factorial(2 * l - 1);
}

double BetaShapeDensity(double kineticEnergy, double endpoint, int daughterZ, int massNumber,
                        bool positron, const SBetaShape& shape) {
    if (kineticEnergy <= 0.0 || kineticEnergy >= endpoint) {
        return 0.0;
    }
    const double w = 1.0 + kineticEnergy / kElectronMass;
    const double w0 = 1.0 + endpoint / kElectronMass;
    const double p = std::sqrt(w * w - 1.0);
    double density = RelativisticFermiFunction(daughterZ, massNumber, w, positron) * p * w *
                     (w0 - w) * (w0 - w) *
                     UniqueShapeFactor(shape.uniqueOrder, daughterZ, massNumber, w, w0, positron);
    if (shape.slope != 0.0) {
        density *= std::exp(shape.slope * kineticEnergy / endpoint);
    }
    return density;
}

}  // namespace ostrel::convert
