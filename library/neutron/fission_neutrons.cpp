// The neutrons of spontaneous fission: Watt and Maxwellian spectra, multiplicity moments.
#include "neutron/fission_neutrons.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

const char* const kFissionNeutronSources =
    "spectrum: Watt (Verbeke et al. UCRL-AR-228518 2010; MCNP5 manual for Cf-252) or "
    "Maxwellian (Terrell 1959 mean energy); moments: Zucker & Holden 1986 (Pu-240, Pu-242, "
    "Cf-252) or Terrell 1957 Gaussian P(nu), width 1.08";

namespace {

struct SWattRow {
    int m_z;
    int m_a;
    double m_wattA;  // MeV
    double m_wattB;  // 1/MeV
    const char* m_source;
};

// Watt parameters for spontaneous fission: Verbeke, Hagmann and Wright, UCRL-AR-228518 (2010),
// table of spontaneous-fission Watt parameters; Cf-252 from the MCNP5 manual (LA-UR-03-1987),
// the fit whose mean, 2.13 MeV, is the measured one.
constexpr char kVerbeke[] = "Watt, Verbeke et al. 2010";
constexpr SWattRow kWattRows[] = {
    {92, 238, 0.648, 6.811, kVerbeke},
    {94, 238, 1.17948, 4.16933, kVerbeke},
    {94, 240, 0.799, 4.903, kVerbeke},
    {94, 242, 0.833668, 4.431658, kVerbeke},
    {96, 242, 0.891, 4.046, kVerbeke},
    {96, 244, 0.906, 3.848, kVerbeke},
    {98, 252, 1.18, 1.03419, "Watt, MCNP5 manual"},
};

struct SMomentRow {
    int m_z;
    int m_a;
    double m_nu2;  // Σ nu(nu-1) P(nu), as tabulated (not yet halved)
    double m_nu3;  // Σ nu(nu-1)(nu-2) P(nu), as tabulated (not yet divided by 6)
};

// Zucker and Holden, BNL-38491 (1986), as tabulated by Ensslin et al., LA-13422-M (1998):
// nu-bar 2.154, 2.149 and 3.757 with these second and third factorial moments.
constexpr SMomentRow kMomentRows[] = {
    {94, 240, 3.789, 5.211},
    {94, 242, 3.825, 5.336},
    {98, 252, 11.962, 31.812},
};

// Terrell's width of the Gaussian multiplicity distribution, J. Terrell, Phys. Rev. 108
// (1957) 783: the cumulative sum of P(n) up to nu is Phi((nu - nu-bar + 1/2) / sigma).
constexpr double kTerrellWidth = 1.08;
constexpr int kLargestMultiplicity = 30;

// Terrell's systematic of the mean spectrum energy, Phys. Rev. 113 (1959) 527 (MeV).
double terrellMeanEnergy(double nuBar) {
    return 0.74 + 0.653 * std::sqrt(nuBar + 1.0);
}

double normalCumulative(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

void setTerrellMoments(SFissionNeutronModel& model, double nuBar) {
    double previous = 0.0;
    double nu2 = 0.0;
    double nu3 = 0.0;
    for (int n = 0; n <= kLargestMultiplicity; ++n) {
        const double cumulative = normalCumulative((n - nuBar + 0.5) / kTerrellWidth);
        const double p = cumulative - previous;
        previous = cumulative;
        nu2 += p * n * (n - 1) / 2.0;
        nu3 += p * n * (n - 1) * (n - 2) / 6.0;
    }
    model.m_nu2 = nu2;
    model.m_nu3 = nu3;
}

// The unnormalised spectrum at E (MeV).
double density(const SFissionNeutronModel& model, double energy) {
    if (model.m_watt) {
        return std::exp(-energy / model.m_a) * std::sinh(std::sqrt(model.m_b * energy));
    }
    return std::sqrt(energy) * std::exp(-energy / model.m_a);
}

// Integral of the spectrum over [low, high] by composite Simpson's rule in x = sqrt(E), where
// the integrand 2x N(x²) is smooth at 0 (N goes as sqrt(E) there).
double integral(const SFissionNeutronModel& model, double low, double high) {
    constexpr int kIntervals = 400;
    const double from = std::sqrt(low);
    const double to = std::sqrt(high);
    const double h = (to - from) / kIntervals;
    auto g = [&](double x) { return 2.0 * x * density(model, x * x); };
    double sum = g(from) + g(to);
    for (int i = 1; i < kIntervals; ++i) {
        sum += g(from + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    }
    return sum * h / 3.0;
}

// Beyond this energy (MeV) the spectra hold a negligible share (below 1e-12).
constexpr double kSpectrumEnd = 60.0;

}  // namespace

const std::vector<double>& FissionNeutronBinEdges() {
    static const std::vector<double> edges = {0.0, 0.1, 0.5, 1.0, 1.5,  2.0, 3.0,
                                              4.0, 5.0, 6.0, 8.0, 10.0, 20.0};
    return edges;
}

double SFissionNeutronModel::meanEnergy() const {
    if (!(m_a > 0.0)) {
        return 0.0;
    }
    return m_watt ? 1.5 * m_a + m_a * m_a * m_b / 4.0 : 1.5 * m_a;
}

double SFissionNeutronModel::shareBetween(double low, double high) const {
    if (!(m_a > 0.0) || !(high > low)) {
        return 0.0;
    }
    const double from = std::max(low, 0.0);
    const double to = std::min(high, kSpectrumEnd);
    if (!(to > from)) {
        return 0.0;
    }
    return integral(*this, from, to) / integral(*this, 0.0, kSpectrumEnd);
}

const char* SFissionNeutronModel::momentsSource() const {
    return m_publishedMoments ? "Zucker & Holden 1986" : "Terrell 1957 Gaussian, width 1.08";
}

SFissionNeutronModel FissionNeutronModel(int atomicNumber, int massNumber,
                                         double neutronsPerFission) {
    SFissionNeutronModel model;
    if (!(neutronsPerFission > 0.0) || !std::isfinite(neutronsPerFission)) {
        return model;
    }
    model.m_nu1 = neutronsPerFission;
    model.m_a = terrellMeanEnergy(neutronsPerFission) * 2.0 / 3.0;
    for (const SWattRow& row : kWattRows) {
        if (row.m_z == atomicNumber && row.m_a == massNumber) {
            model.m_watt = true;
            model.m_publishedSpectrum = true;
            model.m_a = row.m_wattA;
            model.m_b = row.m_wattB;
            model.m_spectrumSource = row.m_source;
        }
    }
    setTerrellMoments(model, neutronsPerFission);
    for (const SMomentRow& row : kMomentRows) {
        if (row.m_z == atomicNumber && row.m_a == massNumber) {
            model.m_publishedMoments = true;
            model.m_nu2 = row.m_nu2 / 2.0;
            model.m_nu3 = row.m_nu3 / 6.0;
        }
    }
    return model;
}

}  // namespace ostrel
