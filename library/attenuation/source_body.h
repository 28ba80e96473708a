// A source body of a material, with its shells: escape of each line and the dose rate at a
// distance, from uncollided photons.
//
//     SSourceBody body;
//     body.m_geometry.m_shape = EBodyShape::Sphere;
//     body.m_geometry.m_radius = 2.29;                       // cm
//     body.m_material = MaterialOfMixture(mixture, "plutonium");
//     body.m_density = 19.84;                                // g/cm3
//     body.m_shells.push_back({NamedMaterial(data, "steel"), 0.2, NamedMaterialDensity("steel")});
//     const SDoseRate dose = BodyDoseRate(data, body, lines, 100.0);  // lines: photons/s
//
// Every figure counts photons that leave without any interaction: scattered photons, buildup
// and the room are not included.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "attenuation/attenuation_data.h"
#include "attenuation/uncollided_escape.h"

namespace ostrel {

// A shell of a named or given material around the body: thickness (cm), density (g/cm3).
struct SShell {
    SMaterialComposition m_material;
    double m_thickness = 0.0;
    double m_density = 0.0;
};

struct SSourceBody {
    SBodyGeometry m_geometry;
    SMaterialComposition m_material;  // the material that fills the body
    double m_density = 0.0;           // g/cm3
    std::vector<SShell> m_shells;     // from the body outwards
};

// The body's mass (g): volume x density. Throws CAttenuationError for a bad size or density.
double BodyMass(const SSourceBody& body);

// The escape probability of photons of an energy (keV) born uniformly in the body.
double BodyEscapeProbability(const CAttenuationData& data, const SSourceBody& body,
                             double energyKeV);

// The uncollided fluence (1/cm2) at `distance` cm from the body's centre per photon of the
// energy born in the body (where: FluencePerPhoton).
double BodyFluencePerPhoton(const CAttenuationData& data, const SSourceBody& body, double energyKeV,
                            double distance);

// A body's escape probability and fluence per photon at the energies of one problem, worked out
// once for all of them. Without shells, where no closed form serves (the cylinder's escape, the
// fluence at a distance), each is a smooth function of the body's mu alone, interpolated
// (CInterpolatedInMu) over the range of mu the energies reach, to well within the quadratures'
// 1e-4; the closed forms and any body with shells take each energy's own quadrature. The data
// must outlive the object. Throws as BodyEscapeProbability for an energy the tables cannot serve
// and, for a distance inside the body or its shells, as FluencePerPhoton.
class CBodyAttenuation {
  public:
    CBodyAttenuation(const CAttenuationData& data, const SSourceBody& body,
                     const std::vector<double>& energiesKeV, std::optional<double> distance);
    double escapeProbability(double energyKeV) const;
    // Requires the distance the object was made with.
    double fluencePerPhoton(double energyKeV) const;
    std::optional<double> distance() const { return m_distance; }

  private:
    double mu(double energyKeV) const;

    const CAttenuationData& m_data;
    SSourceBody m_body;
    std::vector<std::pair<double, double>> m_mus;  // (keV, 1/cm) of the energies, ascending
    std::optional<double> m_distance;
    std::optional<CInterpolatedInMu> m_escape;   // without shells, a cylinder
    std::optional<CInterpolatedInMu> m_fluence;  // without shells, with a distance
};

// The conversion coefficients of ICRP Publication 74 (1996) for monoenergetic photons: air
// kerma per fluence (Table A.1, pGy cm2) and ambient dose equivalent H*(10) per fluence (Table
// A.21, pSv cm2), interpolated log-log between the tabulated energies, 10 keV to 10 MeV.
// Outside that range nothing is counted: 0, and IcrpCoefficientsCover is false.
bool IcrpCoefficientsCover(double energyKeV);
double AirKermaPerFluence(double energyKeV);
double AmbientDoseEquivalentPerFluence(double energyKeV);

// A line of a source: its energy (keV) and photons per second emitted by the whole material.
struct SPhotonLine {
    double m_energyKeV = 0.0;
    double m_photonsPerSecond = 0.0;
};

struct SLineDoseRate {
    double m_energyKeV = 0.0;
    double m_emitted = 0.0;          // photons/s
    double m_escapeFraction = 1.0;   // uncollided escape probability (1 for a bare point)
    double m_escaping = 0.0;         // photons/s leaving uncollided
    double m_fluenceRate = 0.0;      // uncollided photons /cm2/s at the point
    double m_airKermaRate = 0.0;     // uGy/h
    double m_ambientDoseRate = 0.0;  // H*(10), uSv/h
    bool m_counted = true;           // false outside the coefficients' 10 keV to 10 MeV
};

struct SDoseRate {
    double m_distance = 0.0;  // cm from the body's centre (or the point source)
    std::vector<SLineDoseRate> m_lines;
    double m_escaping = 0.0;              // photons/s, all lines
    double m_fluenceRate = 0.0;           // /cm2/s, all lines
    double m_airKermaRate = 0.0;          // uGy/h, the counted lines
    double m_ambientDoseRate = 0.0;       // uSv/h, the counted lines
    double m_uncountedFluenceRate = 0.0;  // /cm2/s of lines outside 10 keV to 10 MeV
};

// A bare point source in vacuum: fluence rate S / (4 pi r^2) of each line. Throws
// CAttenuationError for a distance or an emission rate that is not a positive number (0 for
// the rate).
SDoseRate PointSourceDoseRate(const std::vector<SPhotonLine>& lines, double distance);

// The body at `distance` cm from its centre: each line's escape fraction and escaping rate,
// and its uncollided fluence rate integrated over the body and attenuated in the body and the
// shells along each path. Throws CAttenuationError for a point inside the body or its shells,
// a bad size, density or rate, and as the attenuation data for an energy outside the tables.
SDoseRate BodyDoseRate(const CAttenuationData& data, const SSourceBody& body,
                       const std::vector<SPhotonLine>& lines, double distance);
// The same from a body worked out for the lines' energies, at its distance.
SDoseRate BodyDoseRate(const CBodyAttenuation& body, const std::vector<SPhotonLine>& lines);

}  // namespace ostrel
