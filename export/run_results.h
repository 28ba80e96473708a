// Results a program can read: the JSON document and the CSV tables of a finished run.
//
//     ostrel::WriteResultsJson(out, source, ostrel::DescribeDefaultRun(text, source));
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "facade/ostrel.h"
#include "facade/result_range.h"
#include "legacy/data_library_info.h"
#include "nuclide/isotope.h"
#include "result_writer.h"

namespace ostrel {

// The version of this build of Ostrel.
const char* OstrelVersion();

// A context for the default data directory (named as the database manager finds it, and
// described by its README) and the given problem text, without the quantities of a source.
SRunContext DescribeDefaultRun(const std::string& problemText);

// The same with the quantities of the result's problem (DescribeQuantities):
// the context the program writes its outputs with.
SRunContext DescribeDefaultRun(const std::string& problemText, const CResult& source);

// Fills in what the result's problem gave: the units of its shares; the age in its time unit
// when it carried one; the mass in grams when the decay engine knows it (a mass item, or
// activities); and the activities per gram of the input and aged mixtures, for every problem
// however its age was written. A plain problem (atom percent, an age in years) leaves the age
// as given and the mass empty. The source must have been aged; an input that weighs nothing
// has no activities per gram, and gets none.
void DescribeQuantities(const CResult& source, SRunContext& context);

// One line of the source, copied out of the photon computer.
struct SResultLine {
    double m_energy = 0.0;     // keV
    double m_intensity = 0.0;  // photons per second per gram of the input material
    PhotonKinds m_kinds = 0;   // gamma ray, X-ray, annihilation (PhotonKindsText)
    std::vector<std::pair<CIsotope, CIsotope>> m_decays;  // (emitter, daughter)
    std::vector<CIsotope> m_parents;                      // input nuclides it descends from
};

// The lines at or above a relative intensity floor, and what the floor left out.
struct SFlooredLines {
    std::vector<SResultLine> m_kept;  // ascending energy
    double m_floor = 0.0;             // a fraction of the strongest line
    double m_reference = 0.0;         // the strongest line, photons/s/g
    std::size_t m_leftOut = 0;        // lines weaker than m_floor * m_reference
    double m_leftOutIntensity = 0.0;  // their photons/s/g, summed in energy order
};

// The lines of CollectLines at or above floor times the strongest line; a floor of 0 keeps
// every line. Throws std::invalid_argument for a floor that is not a number from 0 to 1.
SFlooredLines LinesAboveFloor(std::vector<SResultLine> lines, double floor);

// Throws std::invalid_argument naming the value when it is no relative intensity floor (a
// number from 0 to 1).
void CheckLineFloor(double floor);

// One bremsstrahlung bin of the source.
struct SResultBin {
    double m_low = 0.0;        // keV
    double m_high = 0.0;       // keV
    double m_intensity = 0.0;  // photons per second per gram of the input material
};

// Every computed line in ascending energy, whatever the photon computer's current sort order.
// The source must have been computed (CPhotonComputer::computeGammas).
std::vector<SResultLine> CollectLines(const CResult& source);

// The bremsstrahlung bins of the photon computer's binning; none when the bremsstrahlung is
// switched off, since it is then no part of the source.
std::vector<SResultBin> CollectBremBins(const CResult& source);

// The prompt fission photons on the bremsstrahlung binning, which they share whether the
// bremsstrahlung is switched on or not; none when the aged source does not fission.
std::vector<SResultBin> CollectPromptFissionBins(const CResult& source);

// The continuous gamma spectra of the aged emitters on the bremsstrahlung binning, which they
// share whether the bremsstrahlung is switched on or not; none when the aged source has no
// such spectrum.
std::vector<SResultBin> CollectGammaContinuumBins(const CResult& source);

// The first number the outputs of the source with this context would write that is not finite:
// the context's own quantities (the age as given, the activities and their totals, per gram
// and for the mass), then the source's (NonFiniteResult with the context's mass). Every writer
// below refuses such a result (CheckResultRange), so none writes null, inf or nan for a number.
std::optional<std::string> NonFiniteResult(const CResult& source, const SRunContext& context);

// Throws CResultRangeError naming the first number that is not finite (NonFiniteResult).
void CheckResultRange(const CResult& source, const SRunContext& context);

// The whole run as one JSON document (program, data, problem, composition, lines, with a floor
// (SWriterInputs::m_lineFloor) only those at or above it and "line_floor" saying what it left
// out, bremsstrahlung, prompt_fission when the source fissions, gamma_continuum when it has
// continuous gamma spectra, totals, decay_power when the input weighs something), units in
// every key.
void WriteResultsJson(std::ostream& out, const CResult& source, const SWriterInputs& inputs);

// The lines, one a row under the header "energy_keV,intensity_per_s_per_g,emitter,daughter,
// parents,type", numbers with 9 significant digits; the type is PhotonKindsText ("gamma",
// "xray", "annihilation", blank-separated where kinds share an energy). With a floor
// (SWriterInputs::m_lineFloor) only the lines at or above it, and a last line "# below the floor
// ...": the floor, the strongest line, how many lines it left out and their intensity. The context
// adds no column: the table is per gram with or without a mass (the JSON document has the absolute
// values). A line with several decays lists its emitters and daughters in pairs, separated by
// blanks.
void WriteLinesCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs);

// The decay power of the aged mixture as a table: one row per aged nuclide that decays
// (nuclide,heavy_particles_W_per_g,light_particles_W_per_g,photons_W_per_g,total_W_per_g), then
// the row "total"; only the header when the power is not available (a data directory without
// mean decay energies) or the input weighs nothing. Neutrino energy is not included.
void WriteDecayPowerCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs);

// The bremsstrahlung bins under the header "low_keV,high_keV,intensity_per_s_per_g"; a source
// that fissions adds the column "prompt_fission_per_s_per_g", one with continuous gamma spectra
// the column "gamma_continuum_per_s_per_g", and either lists every bin of the binning (the
// bremsstrahlung 0 where it is switched off).
void WriteBremCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs);

// The same for a facade's engines as they are (COstrel::result).
inline SRunContext DescribeDefaultRun(const std::string& problemText, const COstrel& source) {
    return DescribeDefaultRun(problemText, source.result());
}
inline void DescribeQuantities(const COstrel& source, SRunContext& context) {
    DescribeQuantities(source.result(), context);
}
inline std::vector<SResultLine> CollectLines(const COstrel& source) {
    return CollectLines(source.result());
}
inline std::optional<std::string> NonFiniteResult(const COstrel& source,
                                                  const SRunContext& context) {
    return NonFiniteResult(source.result(), context);
}
inline void WriteResultsJson(std::ostream& out, const COstrel& source,
                             const SWriterInputs& inputs) {
    WriteResultsJson(out, source.result(), inputs);
}
inline void WriteLinesCsv(std::ostream& out, const COstrel& source, const SWriterInputs& inputs) {
    WriteLinesCsv(out, source.result(), inputs);
}
inline void WriteBremCsv(std::ostream& out, const COstrel& source, const SWriterInputs& inputs) {
    WriteBremCsv(out, source.result(), inputs);
}

}  // namespace ostrel
