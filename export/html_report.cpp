// WriteHtmlReport: the run as an HTML page with an inline SVG spectrum.
#include "html_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "nuclide/ostrel_exception.h"
#include "photon/prompt_fission.h"
#include "svg_plot.h"

namespace ostrel {

// Turns a computed result into one HTML page, written section by section to a stream.
// WriteHtmlReport checks the numbers first, collects the lines once in energy order for the plot
// and sorts a copy for the table, then calls the section writers in page order. plotOf and
// escapingOverlayOf reshape the result into the structures SpectrumSvg draws. The section writers
// share no state beyond the stream; the optional mass passed to them decides whether a table has a
// second value column, and its heading and perGramCells must agree on that.
const char* const kHtmlReportTitle = "Ostrel gamma-ray source term";

namespace {

// Upper limit of the table only; writeStrongestLines says how many lines it leaves out.
constexpr std::size_t kStrongestLinesListed = 25;
// The plot names the strongest line of each of these parts of its energy axis and the
// strongest lines overall.
constexpr int kLabelRegions = 12;
constexpr int kStrongestLinesNamed = 6;
// A part of the axis whose lines are all weaker than this fraction of the strongest line
// gets no name: four decades down are the lines an analyst looks for.
constexpr double kNamedLinesFloor = 1e-4;

// Goes into the page's style element unescaped. The class n on number cells is what the td.n rule
// aligns to the right, so the two names must change together.
const char* const kStyle =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin-bottom:1.5em}"
    "th,td{border:1px solid #bbb;padding:2px 8px;text-align:left}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "pre{background:#f4f4f4;padding:8px}";

// Six significant digits with trailing zeros dropped: 1332.492 becomes "1332.49" and 1234567
// becomes "1.23457e+06". The result is for reading, so sums and products are formed from the
// doubles before they come here.
std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string joined(const std::vector<CIsotope>& nuclides) {
    std::string text;
    for (const CIsotope& nuclide : nuclides) {
        // The separator goes in front of each name but the first, so an empty list gives an empty
        // string and thus a blank table cell.
        text += (text.empty() ? "" : ", ") + nuclide.toString();
    }
    return text;
}

std::string decaysText(const SResultLine& line) {
    std::string text;
    for (const auto& [emitter, daughter] : line.m_decays) {
        // The arrow is written as its UTF-8 bytes, which display properly because writeHead
        // declares that character set.
        text += (text.empty() ? "" : ", ") + emitter.toString() + " \xe2\x86\x92 " +
                daughter.toString();
    }
    return text;
}

std::vector<CIsotope> chainParentsOf(const CDecayComputer& decay, const CIsotope& nuclide) {
    const CBatemanSolution* solution = decay.getSolution(nuclide);
    // A nuclide without a solution gets no parents, which leaves its "From" cell blank instead of
    // failing the page.
    if (solution == nullptr) {
        return {};
    }
    return std::vector<CIsotope>(solution->getChainParents().begin(),
                                 solution->getChainParents().end());
}

// Strongest first; equal intensities in ascending energy, as the listing orders them.
std::vector<SResultLine> strongestLines(std::vector<SResultLine> lines) {
    // Stability is what keeps equal intensities in the order they came in, ascending energy. The
    // vector is taken by value, so the caller's energy-ordered list is untouched and can still be
    // matched by index in plotOf.
    std::stable_sort(lines.begin(), lines.end(), [](const SResultLine& a, const SResultLine& b) {
        return a.m_intensity > b.m_intensity;
    });
    return lines;
}

// Leaves the body and html elements open; WriteHtmlReport closes them after the last section.
void writeHead(std::ostream& out) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out << "<title>" << EscapeMarkup(kHtmlReportTitle) << "</title>\n";
    out << "<style>" << kStyle << "</style>\n</head>\n<body>\n";
    out << "<h1>" << EscapeMarkup(kHtmlReportTitle) << "</h1>\n";
}

void writeProblem(std::ostream& out, const CResult& source, const SRunContext& context) {
    // The age is held in seconds. The page gives it in years and seconds, and adds the user's own
    // value and unit when the context has them.
    const double seconds = source.decay().getAge();
    // The problem is free text, so it must be escaped: a "<" in it would otherwise be read as
    // markup inside the pre element.
    out << "<h2>Problem</h2>\n<pre>" << EscapeMarkup(context.m_problemText) << "</pre>\n";
    out << "<p>Age: " << number(seconds / CDecayComputer::m_secs_per_year) << " years ("
        << number(seconds) << " s)";
    if (context.m_userAge) {
        out << ", given as " << number(context.m_userAge->m_value) << " "
            << EscapeMarkup(context.m_userAge->m_unit);
    }
    out << ". Input in " << EscapeMarkup(context.m_inputUnits);
    if (context.m_massGrams) {
        out << ", mass " << number(*context.m_massGrams) << " g";
    }
    out << ". Intensities are photons per second per gram of the input material"
        << (context.m_massGrams ? "; the totals also give those of the whole mass" : "")
        << ".</p>\n";
    // A library without an evaluation name is reported as such, so the sentence does not end up
    // with a gap after "data:".
    out << "<p>" << EscapeMarkup(context.m_programName) << " "
        << EscapeMarkup(context.m_programVersion) << "; data: "
        << EscapeMarkup(context.m_dataLibrary.m_evaluation.empty()
                            ? std::string("(not named)")
                            : context.m_dataLibrary.m_evaluation)
        << " in " << EscapeMarkup(context.m_dataDirectory) << "</p>\n";
}

// A number cell, and beside it the value for the whole mass when one is known.
std::string perGramCells(double perGram, const std::optional<double>& grams) {
    std::string cells = "<td class=\"n\">" + number(perGram) + "</td>";
    if (grams) {
        // With 2.5 per gram and a mass of 4 g the cells read 2.5 and 10. The product is formed
        // from the full value, not from the rounded text of the first cell.
        cells += "<td class=\"n\">" + number(perGram * *grams) + "</td>";
    }
    return cells;
}

// A null activities pointer drops the activity columns from the heading and the rows alike. The
// heading text is written unescaped, so it has to be plain text or valid markup.
void writeMixture(std::ostream& out, const char* heading, const CIsotopeMixture& mixture,
                  const CDecayComputer& decay, const std::map<CIsotope, double>* activities,
                  const std::optional<double>& grams) {
    out << "<h3>" << heading << "</h3>\n<table>\n<tr><th>Nuclide</th><th>Atom fraction</th>";
    if (activities != nullptr) {
        out << "<th>Activity (Bq/g)</th>" << (grams ? "<th>Activity of the mass (Bq)</th>" : "");
    }
    out << "<th>From</th></tr>\n";
    for (const auto& [nuclide, fraction] : mixture) {
        out << "<tr><td>" << nuclide.toString() << "</td><td class=\"n\">" << number(fraction)
            << "</td>";
        if (activities != nullptr) {
            const auto found = activities->find(nuclide);
            if (found == activities->end()) {
                // A nuclide without an entry gets blank cells, as many as perGramCells would
                // write. Skipping them would shift "From" under the wrong heading, and a 0 would
                // claim a known value.
                out << "<td></td>" << (grams ? "<td></td>" : "");
            } else {
                out << perGramCells(found->second, grams);
            }
        }
        out << "<td>" << joined(chainParentsOf(decay, nuclide)) << "</td></tr>\n";
    }
    out << "</table>\n";
}

void writeComposition(std::ostream& out, const CResult& source, const SRunContext& context) {
    const CDecayComputer& decay = source.decay();
    // Points into the context's optional, so it is valid only while the context lives; null stands
    // for no activities and is passed on as such to writeMixture.
    const SNuclideActivities* activities = context.m_activities ? &*context.m_activities : nullptr;
    out << "<h2>Composition</h2>\n";
    writeMixture(out, "Input", decay.getInputMixture(), decay,
                 activities ? &activities->m_input : nullptr, context.m_massGrams);
    writeMixture(out, "Aged", decay.getAgedMixture(), decay,
                 activities ? &activities->m_aged : nullptr, context.m_massGrams);
}

// The decay power by component, or why it is not given; nothing for an input that weighs
// nothing.
void writeDecayPower(std::ostream& out, const CResult& source, const std::optional<double>& grams) {
    const CDecayComputer& decay = source.decay();
    // The negated comparison also catches a NaN mass, which "<= 0.0" would let through. Returning
    // before the heading is written leaves no empty section behind.
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;
    }
    out << "<h2>Decay power</h2>\n";
    // The reason is asked for before getDecayPower is called. A non-empty one replaces the table
    // but keeps the heading, so the reader sees why the power is absent.
    const std::string unavailable = DecayPowerUnavailableReason(decay);
    if (!unavailable.empty()) {
        out << "<p>Not available: " << EscapeMarkup(unavailable) << ".</p>\n";
        return;
    }
    out << "<p>From the " << EscapeMarkup(kDecayPowerNote) << ".</p>\n";
    out << "<table>\n<tr><th></th><th>Per gram of input</th>";
    if (grams) {
        out << "<th>Of the mass, " << number(*grams) << " g</th>";
    }
    out << "</tr>\n";
    const CDecayPower power = decay.getDecayPower();
    // The names are written as markup without escaping. All values are in watts per gram of input,
    // and perGramCells scales them to the whole mass.
    const std::pair<const char*, double> rows[] = {
        {"Alpha and heavy particles (W)", power.m_heavyParticles},
        {"Electrons and light particles (W)", power.m_lightParticles},
        {"Photons (W)", power.m_electromagnetic},
        {"Total (W)", power.total()}};
    for (const auto& [name, value] : rows) {
        out << "<tr><th>" << name << "</th>" << perGramCells(value, grams) << "</tr>\n";
    }
    out << "</table>\n";
}

// Units in the row names, so one column holds photons and becquerels alike: per gram of the
// input, and beside it for the whole mass when one is known.
void writeTotals(std::ostream& out, const CResult& source, const SRunContext& context) {
    const CPhotonComputer& photons = source.photons();
    const std::optional<double>& grams = context.m_massGrams;
    out << "<h2>Totals</h2>\n<table>\n<tr><th></th><th>Per gram of input</th>";
    if (grams) {
        out << "<th>Of the mass, " << number(*grams) << " g</th>";
    }
    out << "</tr>\n";
    out << "<tr><th>" << photons.getNGammas() << " lines (photons/s)</th>"
        << perGramCells(photons.getLineIntensity(), grams) << "</tr>\n";
    // The row stays when bremsstrahlung is switched off, marked in its name, so its value is not
    // mistaken for a material that gives none.
    out << "<tr><th>Bremsstrahlung" << (photons.sampleBrem() ? "" : ", switched off")
        << " (photons/s)</th>" << perGramCells(photons.getBremIntensity(), grams) << "</tr>\n";
    // Both fission rows hang on the fission rate, so a material without fission shows neither
    // photons nor neutrons instead of two zeros.
    if (photons.getFissionRate() > 0.0) {
        out << "<tr><th>Prompt fission photons above " << number(kPromptFissionCut)
            << " keV (photons/s)</th>" << perGramCells(photons.getPromptFissionIntensity(), grams)
            << "</tr>\n";
        out << "<tr><th>Spontaneous fission neutrons (neutrons/s)</th>"
            << perGramCells(photons.getFissionNeutrons(), grams) << "</tr>\n";
    }
    if (photons.getGammaContinuumIntensity() > 0.0) {
        out << "<tr><th>Continuous gamma spectra (photons/s)</th>"
            << perGramCells(photons.getGammaContinuumIntensity(), grams) << "</tr>\n";
    }
    out << "<tr><th>Total (photons/s)</th>" << perGramCells(photons.getTotalIntensity(), grams)
        << "</tr>\n";
    // Unlike the photon totals, the activity comes from the run context and not from the result,
    // so it can be missing.
    if (context.m_activities) {
        out << "<tr><th>Activity (Bq)</th>"
            << perGramCells(context.m_activities->agedTotal(), grams) << "</tr>\n";
    }
    out << "</table>\n";
    // Decay power follows here under its own heading and gets the same optional mass, which keeps
    // its columns like those of the totals.
    writeDecayPower(out, source, grams);
}

void writeStrongestLines(std::ostream& out, const std::vector<SResultLine>& strongest) {
    out << "<h2>Strongest lines</h2>\n<table>\n<tr><th>Energy (keV)</th>"
        << "<th>Intensity (photons/s/g)</th><th>Decays</th><th>From</th></tr>\n";
    // With 30 lines, 25 are listed and the note below the table counts the other 5; with 25 or
    // fewer the note is left out.
    const std::size_t count = std::min(strongest.size(), kStrongestLinesListed);
    for (std::size_t i = 0; i < count; ++i) {
        const SResultLine& line = strongest[i];
        out << "<tr><td class=\"n\">" << number(line.m_energy) << "</td><td class=\"n\">"
            << number(line.m_intensity) << "</td><td>" << decaysText(line) << "</td><td>"
            << joined(line.m_parents) << "</td></tr>\n";
    }
    out << "</table>\n";
    if (strongest.size() > count) {
        out << "<p>" << strongest.size() - count << " weaker lines are not listed here.</p>\n";
    }
}

// A line of several decays (Am-241's and U-237's 59.54 keV, the L X-rays of many emitters) is
// named after its most active emitter, with the count of the others: the line table keeps no
// share per decay, and the first emitter in nuclide order would often be a minor one.
std::string emitterLabel(const CResult& source, const SResultLine& line) {
    if (line.m_decays.empty()) {
        // Without decays there is nobody to name, and the label in plotOf is then just the energy.
        return std::string();
    }
    // The set counts an emitter once even if it reaches several daughters by the same line;
    // otherwise the "more" count would be too high.
    std::set<CIsotope> emitters;
    for (const auto& decay : line.m_decays) {
        emitters.insert(decay.first);
    }
    CIsotope strongest = *emitters.begin();
    try {
        const CDecayComputer& decay = source.decay();
        for (const CIsotope& emitter : emitters) {
            // The strict comparison keeps the first emitter in nuclide order when activities are
            // equal, so the label is the same from run to run.
            if (decay.getActivity(emitter) > decay.getActivity(strongest)) {
                strongest = emitter;
            }
        }
    } catch (const COstrelException&) {
        // An input that weighs nothing has no activities (and no lines to name).
    }
    std::string label = strongest.toString();
    if (emitters.size() > 1) {
        // Three distinct emitters give " (+2 more)", since the named one is not counted.
        label += " (+" + std::to_string(emitters.size() - 1) + " more)";
    }
    // The blank at the end separates the name from the energy that plotOf appends.
    return label + " ";
}

SSpectrumPlot plotOf(const CResult& source, const std::vector<SResultLine>& lines,
                     const std::optional<double>& floor) {
    SSpectrumPlot plot;
    plot.m_floor = floor.value_or(kDefaultPlotFloor);
    // One stem per line in the same order: the indices StemsToLabel returns are used below on the
    // lines themselves, so filtering or sorting here would put names on the wrong stems.
    for (const SResultLine& line : lines) {
        plot.m_stems.push_back({line.m_energy, line.m_intensity});
    }
    // Bremsstrahlung goes in first, and its bins, when there are any, set the edges that the other
    // continua are added to.
    for (const SResultBin& bin : CollectBremBins(source)) {
        plot.m_bins.push_back({bin.m_low, bin.m_high, bin.m_intensity});
    }
    // The prompt fission photons and the continuous gamma spectra share the binning: one
    // continuum, bin by bin.
    for (const std::vector<SResultBin>& shared :
         {CollectPromptFissionBins(source), CollectGammaContinuumBins(source)}) {
        // Without bremsstrahlung bins, the first continuum that has some provides the edges. They
        // start at 0.0 because the loop below adds the contents; copying the intensity here would
        // count it twice.
        if (plot.m_bins.empty()) {
            for (const SResultBin& bin : shared) {
                plot.m_bins.push_back({bin.m_low, bin.m_high, 0.0});
            }
        }
        // Bins are added by index without comparing edges, which is right only on a common
        // binning. Contents of 1, 2 and 3 in the same bin of the three continua plot as 6.
        for (std::size_t k = 0; k < shared.size() && k < plot.m_bins.size(); ++k) {
            plot.m_bins[k].m_intensity += shared[k].m_intensity;
        }
    }
    for (const std::size_t i :
         StemsToLabel(plot, kLabelRegions, kStrongestLinesNamed, kNamedLinesFloor)) {
        const SResultLine& line = lines[i];
        plot.m_labels.push_back({line.m_energy, line.m_intensity,
                                 emitterLabel(source, line) + number(line.m_energy) + " keV"});
    }
    return plot;
}

// What leaves the source body, per gram of the input as the emitted spectrum, so the two read
// on the same scale: the lines, and the continua summed bin by bin on their shared binning as
// the emitted ones are.
SPlotOverlay escapingOverlayOf(const SSourceEscape& escape) {
    SPlotOverlay overlay;
    overlay.m_name = "escaping (uncollided)";
    // The escaping rates are for the whole body, while the emitted spectrum is per gram: 500
    // photons/s leaving a 20 g body are drawn as 25. The mass must not be zero; WriteHtmlReport
    // comes here only for a result with a body.
    const double perGram = 1.0 / escape.m_mass;
    for (const SLineDoseRate& line : escape.m_lines) {
        overlay.m_stems.push_back({line.m_energyKeV, line.m_escaping * perGram});
    }
    for (const SContinuumEscape& continuum : escape.m_continua) {
        for (std::size_t k = 0; k < continuum.m_bins.size(); ++k) {
            const double escaping = continuum.m_bins[k].m_escaping * perGram;
            // The first continuum lays down the bins and later ones add to them by index. If a
            // later one has more bins, the extra ones are appended with its own edges.
            if (k < overlay.m_bins.size()) {
                overlay.m_bins[k].m_intensity += escaping;
            } else {
                overlay.m_bins.push_back(
                    {continuum.m_edges[k], continuum.m_edges[k + 1], escaping});
            }
        }
    }
    return overlay;
}

// The table gives the rates as the escape result holds them, without the division by mass that the
// drawn overlay gets, so its numbers do not match the heights in the plot.
void writeEscape(std::ostream& out, const SSourceEscape& escape) {
    out << "<h2>What leaves the source body</h2>\n<p>" << EscapeMarkup(escape.m_body)
        << ". The photons that leave it without any interaction are drawn with the emitted "
           "spectrum above, per gram of the input: "
        << EscapeMarkup(kUncollidedNote) << ".</p>\n";
    out << "<table>\n<tr><th></th><th>Emitted (photons/s)</th><th>Escaping (photons/s)</th></tr>\n"
        << "<tr><td>Gamma lines</td><td class=\"n\">" << number(escape.m_lineEmitted)
        << "</td><td class=\"n\">" << number(escape.m_lineEscaping) << "</td></tr>\n"
        << "<tr><td>Continua</td><td class=\"n\">" << number(escape.m_continuumEmitted)
        << "</td><td class=\"n\">" << number(escape.m_continuumEscaping) << "</td></tr>\n"
        << "</table>\n";
    // The dose sentence needs a distance; without one there is no point to give a fluence rate
    // for.
    if (escape.m_distance) {
        const SDoseTotals dose = escape.totalDose();
        // The special signs in this text are UTF-8 bytes in hex escapes. Such an escape takes in
        // any hex digit that follows, so a unit starting with a digit or a letter from A to F
        // would need the string split there.
        out << "<p>At " << number(*escape.m_distance)
            << " cm from the body's centre: uncollided fluence rate " << number(dose.m_fluenceRate)
            << " /cm\xc2\xb2/s, air kerma rate " << number(dose.m_airKermaRate)
            << " \xc2\xb5Gy/h, H*(10) rate " << number(dose.m_ambientDoseRate) << " \xc2\xb5Sv/h; "
            << EscapeMarkup(kDoseCoverageNote) << ".</p>\n";
    }
}

}  // namespace

void WriteHtmlReport(std::ostream& out, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    // Comes before the first write: a result that is refused throws while the stream is still
    // empty of this page, not after half of it.
    CheckResultRange(source, context);
    const std::vector<SResultLine> lines = CollectLines(source);
    // The sorted list serves only the table; the plot below needs the energy-ordered one.
    const std::vector<SResultLine> strongest = strongestLines(lines);
    writeHead(out);
    writeProblem(out, source, context);
    const bool continua = source.photons().getGammaContinuumIntensity() > 0.0;
    const SSourceEscape* body = source.escape();
    // Setting the pointer to null here lets the tests below check one thing for the caption, the
    // overlay and the escape section.
    if (body != nullptr && !body->m_hasBody) {
        body = nullptr;  // a bare point source at a distance: nothing is absorbed
    }
    // The caption lists only what is present and places the "and" before the last item. Fission
    // alone gives " and the prompt fission photons"; with gamma continua as well it gets a comma
    // and the continua take the "and".
    out << "<h2>Spectrum</h2>\n"
        << "<p>Lines as stems, the bremsstrahlung"
        << (source.photons().getFissionRate() > 0.0
                ? (continua ? ", the prompt fission photons" : " and the prompt fission photons")
                : "")
        << (continua ? " and the continuous gamma spectra" : "")
        << " as a histogram of the content of each bin; "
        << "the strongest lines are named"
        << (body != nullptr ? ". What leaves the source body uncollided is drawn over what the "
                              "material emits, on the same scale"
                            : "")
        << ".</p>\n";
    SSpectrumPlot plot = plotOf(source, lines, inputs.m_lineFloor);
    // The name "emitted" is set only when there is an overlay to tell it apart from.
    if (body != nullptr) {
        plot.m_name = "emitted";
        plot.m_overlay = escapingOverlayOf(*body);
    }
    out << SpectrumSvg(plot);
    if (body != nullptr) {
        // Has to follow the plot directly, as its text refers to the spectrum above.
        writeEscape(out, *body);
    }
    writeTotals(out, source, context);
    writeComposition(out, source, context);
    writeStrongestLines(out, strongest);
    out << "</body>\n</html>\n";
}

}  // namespace ostrel
