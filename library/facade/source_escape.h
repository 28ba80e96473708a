// SSourceEscape: what leaves a problem's source body uncollided, and its dose rate at a distance.
//
//     const ostrel::CResult result = ostrel::Compute(
//         ostrel::ParseProblemText("Pu239 100 units weight density 19.84 sphere 2.29 age 0"),
//         *database);
//     const ostrel::SSourceEscape& escape = *result.escape();
//     escape.m_lines.front().m_escapeFraction;  // of the first line, by energy
//
// Every figure counts photons that leave without any interaction: scattered photons, buildup
// and the room are not included.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attenuation/source_body.h"
#include "facade/problem.h"
#include "photon/photon_computer.h"

namespace ostrel {

// The names of the continua (SContinuumEscape::m_name), by which the writers find each one.
constexpr const char* kBremsstrahlungContinuum = "bremsstrahlung";
constexpr const char* kPromptFissionContinuum = "prompt fission";
constexpr const char* kGammaContinuum = "continuous gamma";

// A continuum on its bins: bin k runs from m_edges[k] to m_edges[k + 1], its photons taken at
// the bin's middle energy (m_bins[k].m_energyKeV) for their escape and dose.
struct SContinuumEscape {
    std::string m_name;  // kBremsstrahlungContinuum, kPromptFissionContinuum, kGammaContinuum
    std::vector<double> m_edges;
    std::vector<SLineDoseRate> m_bins;
    double m_emitted = 0.0;   // photons/s of the continuum
    double m_escaping = 0.0;  // photons/s leaving uncollided
};

// Dose totals at the distance: uncollided fluence rate (/cm2/s), air kerma rate (uGy/h),
// H*(10) rate (uSv/h), and the fluence rate of photons outside the ICRP 74 coefficients'
// 10 keV to 10 MeV, which the dose rates do not count.
struct SDoseTotals {
    double m_fluenceRate = 0.0;
    double m_airKermaRate = 0.0;
    double m_ambientDoseRate = 0.0;
    double m_uncountedFluenceRate = 0.0;
};

// A problem's body (or bare point source) worked out: each line's and each continuum bin's
// escape fraction and escaping rate, the totals, and with a distance the dose rates. Rates
// are photons per second of the whole material when its mass is known (the body's), per gram
// otherwise (a bare point source without a mass: m_perGram).
struct SSourceEscape {
    bool m_hasBody = false;
    std::string m_body;  // the body and shells in words, for the outputs
    bool m_perGram = false;
    double m_mass = 0.0;                       // grams the rates are of (1 with m_perGram)
    std::vector<SLineDoseRate> m_lines;        // every line of the result, in ascending energy
    std::vector<SContinuumEscape> m_continua;  // those with photons, as CResult orders them
    double m_lineEmitted = 0.0;
    double m_lineEscaping = 0.0;
    double m_continuumEmitted = 0.0;
    double m_continuumEscaping = 0.0;
    std::optional<double> m_distance;  // cm from the body's centre
    SDoseTotals m_lineDose;
    SDoseTotals m_continuumDose;

    double totalEmitted() const { return m_lineEmitted + m_continuumEmitted; }
    double totalEscaping() const { return m_lineEscaping + m_continuumEscaping; }
    SDoseTotals totalDose() const;
};

// The statement every output carries with these figures.
constexpr const char* kUncollidedNote =
    "uncollided photons only: scattered photons, buildup and the room are not included";
// What the decks and particle lists of a problem with a source body say of their source.
constexpr const char* kEmittedSourceNote =
    "Source: the photons the bare material emits; the source body's self-absorption and shells "
    "are not applied here (a transport code does its own attenuation)";
// What the dose rates leave out.
constexpr const char* kDoseCoverageNote =
    "photons below 10 keV (or above 10 MeV) are not counted in the dose rates (ICRP 74)";

// The body of a problem as the attenuation module takes it: the material of the aged mixture
// (its nuclides as elements, by mass), the problem's density, its shells' named materials.
// Throws CProblemRefusal naming the material or energy the tables cannot serve.
SSourceBody SourceBodyOf(const SProblemBody& body, const CIsotopeMixture& material,
                         const CAttenuationData& data);

// Works out the escape and dose of the photon engine's lines (each once, in ascending energy)
// and continua, for a problem with a body or a distance; `grams` the mass the rates are of
// (empty: per gram). Throws CProblemRefusal for what the attenuation data cannot serve.
SSourceEscape ComputeSourceEscape(
    const SProblemBody& body, const CIsotopeMixture& material,
    const std::vector<const CPhotonComputer::CGammaEntryPrivate*>& linesByEnergy,
    const CPhotonComputer& photons, std::optional<double> grams, const CAttenuationData* data);

// The attenuation tables of a data directory (an empty path: the default data directory, as
// the database manager finds it), read once per directory by whichever thread asks first and
// shared read-only afterwards. A directory without tables gives an empty object.
std::shared_ptr<const CAttenuationData> SharedAttenuationData(const std::string& directory);

}  // namespace ostrel
