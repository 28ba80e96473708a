// Source bodies of a material: attenuation coefficients at each energy, escape, and dose from
// the ICRP 74 coefficients.
#include "attenuation/source_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace ostrel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// pGy/s (or pSv/s) to uGy/h (uSv/h): 1e-6 x 3600.
constexpr double kPicoPerSecondToMicroPerHour = 3.6e-3;

// ICRP Publication 74 (1996), Table A.1 (air kerma per fluence, pGy cm2) and Table A.21
// (ambient dose equivalent per fluence, pSv cm2), photon energies in MeV.
struct SIcrpRow {
    double energyMeV;
    double airKerma;
    double ambientDose;
};
// Rows must ascend in energy, because the search stops at the first row not below the energy and
// the range check reads only the two end rows. Coefficients must be positive, since the
// interpolation raises their ratio to a power.
constexpr std::array<SIcrpRow, 25> kIcrp74 = {{
    {0.01, 7.43, 0.061}, {0.015, 3.12, 0.83}, {0.02, 1.68, 1.05},  {0.03, 0.721, 0.81},
    {0.04, 0.429, 0.64}, {0.05, 0.323, 0.55}, {0.06, 0.289, 0.51}, {0.08, 0.307, 0.53},
    {0.1, 0.371, 0.61},  {0.15, 0.599, 0.89}, {0.2, 0.856, 1.20},  {0.3, 1.38, 1.80},
    {0.4, 1.89, 2.38},   {0.5, 2.38, 2.93},   {0.6, 2.84, 3.44},   {0.8, 3.69, 4.38},
    {1.0, 4.47, 5.20},   {1.5, 6.14, 6.90},   {2.0, 7.55, 8.60},   {3.0, 9.96, 11.1},
    {4.0, 12.1, 13.4},   {5.0, 14.1, 15.5},   {6.0, 16.1, 17.6},   {8.0, 20.1, 21.6},
    {10.0, 24.0, 25.6},
}};

std::string numberText(double value) {
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

// Log-log interpolation of one column of the table; 0 outside it.
template <typename Column>
double icrpCoefficient(double energyKeV, Column column) {
    const double e = energyKeV * 1e-3;
    if (!IcrpCoefficientsCover(energyKeV)) {
        return 0.0;
    }
    // Starts at 1 so that a row below exists even at the lowest energy, and stops at the last row
    // at the latest. For 661.657 keV it ends on the 0.8 MeV row, with 0.6 MeV below it.
    std::size_t upper = 1;
    while (upper + 1 < kIcrp74.size() && kIcrp74[upper].energyMeV < e) {
        ++upper;
    }
    const SIcrpRow& a = kIcrp74[upper - 1];
    const SIcrpRow& b = kIcrp74[upper];
    // Position between the two rows on a log scale, 0 at the lower and 1 at the upper. At 661.657
    // keV, t = ln(0.661657 / 0.6) / ln(0.8 / 0.6) = 0.340, so the air kerma coefficient is 2.84 x
    // (3.69 / 2.84)^0.340 = 3.10 pGy cm2.
    const double t = std::log(e / a.energyMeV) / std::log(b.energyMeV / a.energyMeV);
    return column(a) * std::pow(column(b) / column(a), t);
}

// The negated test refuses NaN as well as 0 and negative values. The caller passes in what the
// density belongs to, so the message can tell the body from one of its shells.
void requireDensity(double density, const std::string& what) {
    if (!(density > 0.0) || !std::isfinite(density)) {
        throw CAttenuationError(what + ": density " + numberText(density) +
                                " g/cm3 must be a positive number");
    }
}

// cm2/g x g/cm3 = 1/cm. The density is not checked here, so callers run requireDensity first.
double linearAttenuation(const CAttenuationData& data, const SMaterialComposition& material,
                         double density, double energyKeV) {
    return data.massAttenuation(material, energyKeV) * density;
}

// Rebuilt for each energy, since the attenuation coefficient of a shell changes with energy while
// its thickness does not. Layers keep the order of m_shells, messages count shells from 1, and a
// bare body gives an empty list.
std::vector<SShellLayer> shellLayers(const CAttenuationData& data, const SSourceBody& body,
                                     double energyKeV) {
    std::vector<SShellLayer> layers;
    for (std::size_t k = 0; k < body.m_shells.size(); ++k) {
        const SShell& shell = body.m_shells[k];
        requireDensity(shell.m_density,
                       "shell " + std::to_string(k + 1) + " (" + shell.m_material.m_name + ")");
        layers.push_back({shell.m_thickness,
                          linearAttenuation(data, shell.m_material, shell.m_density, energyKeV)});
    }
    return layers;
}

double bodyMu(const CAttenuationData& data, const SSourceBody& body, double energyKeV) {
    requireDensity(body.m_density, "source body (" + body.m_material.m_name + ")");
    return linearAttenuation(data, body.m_material, body.m_density, energyKeV);
}

// A rate of 0 is allowed, an energy of 0 is not. The point source consults no attenuation table,
// so for it this is the check that stops a bad energy.
void checkLine(const SPhotonLine& line) {
    if (!(line.m_energyKeV > 0.0) || !std::isfinite(line.m_energyKeV)) {
        throw CAttenuationError("photon line: energy " + numberText(line.m_energyKeV) +
                                " keV must be a positive number");
    }
    if (!(line.m_photonsPerSecond >= 0.0) || !std::isfinite(line.m_photonsPerSecond)) {
        throw CAttenuationError("photon line at " + numberText(line.m_energyKeV) +
                                " keV: emission rate " + numberText(line.m_photonsPerSecond) +
                                " photons/s must be a number of 0 or more");
    }
}

// Dose of one line from its fluence rate; adds it to the totals.
void addLine(SDoseRate& dose, SLineDoseRate line) {
    // The line is a by-value copy, completed here and then stored. The caller must already have
    // set its energy, escaping rate and fluence rate.
    line.m_counted = IcrpCoefficientsCover(line.m_energyKeV);
    // A fluence rate of 1000 per cm2 and second at 1 MeV gives 1000 x 4.47 x 3.6e-3 = 16.1 uGy/h.
    line.m_airKermaRate =
        line.m_fluenceRate * AirKermaPerFluence(line.m_energyKeV) * kPicoPerSecondToMicroPerHour;
    line.m_ambientDoseRate = line.m_fluenceRate *
                             AmbientDoseEquivalentPerFluence(line.m_energyKeV) *
                             kPicoPerSecondToMicroPerHour;
    dose.m_escaping += line.m_escaping;
    dose.m_fluenceRate += line.m_fluenceRate;
    dose.m_airKermaRate += line.m_airKermaRate;
    dose.m_ambientDoseRate += line.m_ambientDoseRate;
    // Outside the table both coefficients are 0, so such a line adds to the fluence but not to the
    // dose. This separate total shows how much fluence the dose leaves out.
    if (!line.m_counted) {
        dose.m_uncountedFluenceRate += line.m_fluenceRate;
    }
    dose.m_lines.push_back(line);
}

}  // namespace

// Both end energies, 10 keV and 10 MeV, belong to the range. NaN fails the comparisons and counts
// as outside.
bool IcrpCoefficientsCover(double energyKeV) {
    const double e = energyKeV * 1e-3;
    return e >= kIcrp74.front().energyMeV && e <= kIcrp74.back().energyMeV;
}

double AirKermaPerFluence(double energyKeV) {
    return icrpCoefficient(energyKeV, [](const SIcrpRow& row) { return row.airKerma; });
}

double AmbientDoseEquivalentPerFluence(double energyKeV) {
    return icrpCoefficient(energyKeV, [](const SIcrpRow& row) { return row.ambientDose; });
}

// Mass of the source material alone: the shells are not included.
double BodyMass(const SSourceBody& body) {
    requireDensity(body.m_density, "source body (" + body.m_material.m_name + ")");
    return BodyVolume(body.m_geometry) * body.m_density;
}

double BodyEscapeProbability(const CAttenuationData& data, const SSourceBody& body,
                             double energyKeV) {
    return EscapeProbability(body.m_geometry, bodyMu(data, body, energyKeV),
                             shellLayers(data, body, energyKeV));
}

double BodyFluencePerPhoton(const CAttenuationData& data, const SSourceBody& body, double energyKeV,
                            double distance) {
    return FluencePerPhoton(body.m_geometry, bodyMu(data, body, energyKeV),
                            shellLayers(data, body, energyKeV), distance);
}

SDoseRate PointSourceDoseRate(const std::vector<SPhotonLine>& lines, double distance) {
    if (!(distance > 0.0) || !std::isfinite(distance)) {
        throw CAttenuationError("distance " + numberText(distance) +
                                " cm from the point source must be a positive number");
    }
    SDoseRate dose;
    dose.m_distance = distance;
    for (const SPhotonLine& photon : lines) {
        checkLine(photon);
        SLineDoseRate line;
        line.m_energyKeV = photon.m_energyKeV;
        line.m_emitted = photon.m_photonsPerSecond;
        line.m_escaping = photon.m_photonsPerSecond;
        // Inverse-square spreading without any absorption, which is also why escaping equals
        // emitted: 1e6 photons/s at 100 cm give 1e6 / (4 pi x 1e4) = 7.96 per cm2 and second.
        line.m_fluenceRate = photon.m_photonsPerSecond / (4.0 * kPi * distance * distance);
        addLine(dose, line);
    }
    return dose;
}

// Works out the body's attenuation coefficient at each given energy, then, for a bare body, sets
// up m_escape and m_fluence as functions of that coefficient over the range found. The query
// methods use these where they are set and otherwise calculate directly, so the energies to be
// asked for later should be listed here.
CBodyAttenuation::CBodyAttenuation(const CAttenuationData& data, const SSourceBody& body,
                                   const std::vector<double>& energiesKeV,
                                   std::optional<double> distance)
    : m_data(data), m_body(body), m_distance(distance) {
    double low = std::numeric_limits<double>::infinity();
    double high = 0.0;
    for (const double energy : energiesKeV) {
        const double value = bodyMu(m_data, m_body, energy);
        m_mus.emplace_back(energy, value);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // mu() searches this list by bisection, so it must be sorted before the first query. Repeated
    // energies do no harm, as their coefficients are equal.
    std::sort(m_mus.begin(), m_mus.end());
    // With shells, the result also depends on each shell's own coefficient at that energy, so it
    // is no function of the body's coefficient alone.
    if (!m_body.m_shells.empty() || !(low > 0.0)) {
        return;  // a transparent body: each energy's own quadrature
    }
    // A local copy for the lambdas to capture by value; capturing the member would tie them to the
    // address of this object.
    const SBodyGeometry geometry = m_body.m_geometry;
    const double chord = MeanChord(geometry);
    // Other shapes leave m_escape unset, and escapeProbability() then calls EscapeProbability
    // directly.
    if (geometry.m_shape == EBodyShape::Cylinder) {
        m_escape.emplace([geometry](double mu) { return EscapeProbability(geometry, mu, {}); }, low,
                         high, chord);
    }
    if (m_distance) {
        const double at = *m_distance;
        FluencePerPhoton(geometry, low, {}, at);  // refuses a point inside the body
        m_fluence.emplace(
            [geometry, at](double mu) { return FluencePerPhoton(geometry, mu, {}, at); }, low, high,
            chord);
    }
}

double CBodyAttenuation::mu(double energyKeV) const {
    const auto known =
        std::lower_bound(m_mus.begin(), m_mus.end(), std::make_pair(energyKeV, -1.0));
    if (known != m_mus.end() && known->first == energyKeV) {
        return known->second;
    }
    return bodyMu(m_data, m_body, energyKeV);
}

double CBodyAttenuation::escapeProbability(double energyKeV) const {
    const double value = mu(energyKeV);
    if (m_escape) {
        return (*m_escape)(value);
    }
    return EscapeProbability(m_body.m_geometry, value, shellLayers(m_data, m_body, energyKeV));
}

double CBodyAttenuation::fluencePerPhoton(double energyKeV) const {
    // Checked before anything else, because the last return dereferences m_distance, which is
    // undefined when it is empty.
    if (!m_distance) {
        throw CAttenuationError(
            "source body: a fluence asked of a body worked out without a "
            "distance");
    }
    const double value = mu(energyKeV);
    if (m_fluence) {
        return (*m_fluence)(value);
    }
    return FluencePerPhoton(m_body.m_geometry, value, shellLayers(m_data, m_body, energyKeV),
                            *m_distance);
}

SDoseRate BodyDoseRate(const CAttenuationData& data, const SSourceBody& body,
                       const std::vector<SPhotonLine>& lines, double distance) {
    std::vector<double> energies;
    for (const SPhotonLine& photon : lines) {
        // Checked before any attenuation is worked out, so a bad line is reported as a photon line
        // rather than as a failed table lookup.
        checkLine(photon);
        energies.push_back(photon.m_energyKeV);
    }
    return BodyDoseRate(CBodyAttenuation(data, body, energies, distance), lines);
}

// Takes a prepared body, so one CBodyAttenuation can serve several line lists. Lines are checked
// again because callers can come here directly.
SDoseRate BodyDoseRate(const CBodyAttenuation& body, const std::vector<SPhotonLine>& lines) {
    SDoseRate dose;
    // The 0 can be returned only with an empty line list: for a body without a distance, the first
    // line makes fluencePerPhoton() throw.
    dose.m_distance = body.distance().value_or(0.0);
    for (const SPhotonLine& photon : lines) {
        checkLine(photon);
        SLineDoseRate line;
        line.m_energyKeV = photon.m_energyKeV;
        line.m_emitted = photon.m_photonsPerSecond;
        line.m_escapeFraction = body.escapeProbability(photon.m_energyKeV);
        line.m_escaping = line.m_escapeFraction * photon.m_photonsPerSecond;
        // Comes from the geometry and the distance, not from the escape fraction above; the two
        // are separate results for the same line.
        line.m_fluenceRate = body.fluencePerPhoton(photon.m_energyKeV) * photon.m_photonsPerSecond;
        addLine(dose, line);
    }
    return dose;
}

}  // namespace ostrel
