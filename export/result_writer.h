// ResultWriter: the one signature of every writer of a result, and SWriterInputs, what a writer
// needs beyond the result.
//
//     const ostrel::CResult result = ostrel::Compute(ostrel::ParseProblemText(text), database);
//     ostrel::SWriterInputs inputs(ostrel::DescribeDefaultRun(text, result));
//     inputs.m_deck.m_windowMin = 100.0;  // keV
//     ostrel::WriteMcnpDeck(out, result, inputs);  // or any writer of output_formats.h
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "facade/ostrel.h"
#include "facade/result.h"
#include "legacy/data_library_info.h"
#include "mc_input.h"
#include "nuclide/isotope.h"

namespace ostrel {

// Activities in becquerel per gram of the input material, before and after aging.
struct SNuclideActivities {
    std::map<CIsotope, double> m_input;
    std::map<CIsotope, double> m_aged;

    // The activity of the aged mixture, summed in nuclide order as the decay engine sums it.
    double agedTotal() const;
};

// The age as the user wrote it, in the user's own unit (e.g. 30 "d").
using UserAge = SAgeAsGiven;

// What a run's results say beyond the facade itself: where the data came from, the problem
// text as read, and the quantities that only some inputs give (a mass, activities, the age in
// the user's unit). An optional that is empty is left out of every output, never written as 0.
struct SRunContext {
    std::string m_programName = "ostrel";
    std::string m_programVersion;
    std::string m_dataDirectory;  // as given: relative where it was relative
    SDataLibraryInfo m_dataLibrary;
    std::string m_problemText;
    std::string m_inputUnits = "atom percent";
    std::optional<UserAge> m_userAge;
    std::optional<double> m_massGrams;
    std::optional<SNuclideActivities> m_activities;
};

// RunContext: this type's name before it took its prefix, kept for callers' code.
using RunContext = SRunContext;

// What a particle list holds: how many particles, from where, drawn with which seed.
struct SMcplRequest {
    std::uint64_t m_count = 0;      // particles; at least 1
    double m_sphereRadiusCm = 0.0;  // 0: every particle starts at the origin
    std::uint64_t m_seed = 0;
};

// McplRequest: this type's name before it took its prefix, kept for callers' code.
using McplRequest = SMcplRequest;

// Everything a writer may take beyond the computed result; each writer reads its own part (the
// context, the deck choices the decks, the particle request the particle lists). Made from a
// context alone wherever only the context matters.
struct SWriterInputs {
    SWriterInputs() = default;
    // Implicit, so that a writer called with a context alone reads as it always has.
    SWriterInputs(SRunContext context) : m_context(std::move(context)) {}  // NOLINT

    SRunContext m_context;
    SDeckChoices m_deck;       // the decks (output.mci, output.zek)
    SMcplRequest m_particles;  // the particle lists (output.mcpl, output-neutrons.mcpl)
    // The relative intensity floor: the JSON and CSV leave out the lines weaker than this
    // fraction of the strongest line (and say what they left out), the HTML plot draws down
    // to it; empty, they list every line and the plot keeps its default range. The listing
    // and the decks always hold every line.
    std::optional<double> m_lineFloor;
};

// WriterInputs: this type's name before it took its prefix, kept for callers' code.
using WriterInputs = SWriterInputs;

// Every writer of a result to a stream: the stream, the computed result (Compute, or a
// facade's COstrel::result), and what the writer needs beyond it. The caller checks the stream.
using ResultWriter = void (*)(std::ostream& out, const CResult& result,
                              const SWriterInputs& inputs);

// The writers of particle lists, which the MCPL library writes itself, by the file's path.
using ResultFileWriter = void (*)(const std::string& path, const CResult& result,
                                  const SWriterInputs& inputs);

}  // namespace ostrel
