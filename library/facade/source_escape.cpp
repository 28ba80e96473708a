// ComputeSourceEscape: a problem's lines and continua through its source body and to a distance.
#include "facade/source_escape.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "facade/number_text.h"
#include "legacy/legacy_collection.h"

namespace ostrel {

namespace {

// Only the dimensions that belong to the shape are read. A shape other than cylinder or slab is
// worded as a sphere, so a new EBodyShape needs its own case here.
std::string shapeWords(const SBodyGeometry& shape) {
    switch (shape.m_shape) {
        case EBodyShape::Cylinder:
            return "cylinder of radius " + NumberText(shape.m_radius) + " cm and height " +
                   NumberText(shape.m_height) + " cm";
        case EBodyShape::Slab:
            return "slab of thickness " + NumberText(shape.m_thickness) + " cm and area " +
                   NumberText(shape.m_area) + " cm2";
        default:
            return "sphere of radius " + NumberText(shape.m_radius) + " cm";
    }
}

// Reads m_shape and m_density without a test, so both must be set. ComputeSourceEscape calls it
// only for a problem whose hasBody() holds, and after SourceBodyOf has read the same two.
std::string bodyWords(const SProblemBody& body) {
    std::string words = shapeWords(*body.m_shape) + ", " + NumberText(*body.m_density) +
                        " g/cm3, " + NumberText(BodyMassOf(body)) + " g";
    for (const SProblemShell& shell : body.m_shells) {
        words += "; shell of " + shell.m_material + ", " + NumberText(shell.m_thickness) + " cm, " +
                 NumberText(shell.m_density.value_or(0.0)) + " g/cm3";
    }
    return words;
}

// The attenuation module refuses with its own exception; a problem's run refuses with the
// language's, as every other refusal of a problem.
template <typename Step>
auto refusingAs(Step step) {
    try {
        return step();
    } catch (const CProblemRefusal&) {
        // A refusal already worded for the problem leaves with its text untouched. This matters
        // where the calls nest: ComputeSourceEscape runs SourceBodyOf inside its own step, and
        // without this clause the prefix below could be added twice.
        throw;
    } catch (const COstrelException& failure) {
        throw CProblemRefusal(std::string("the source body: ") + failure.what());
    }
}

void addTotals(SDoseTotals& totals, const SLineDoseRate& line) {
    totals.m_fluenceRate += line.m_fluenceRate;
    totals.m_airKermaRate += line.m_airKermaRate;
    totals.m_ambientDoseRate += line.m_ambientDoseRate;
    // The uncounted rate is a part of m_fluenceRate, not an addition to it: a line that is not
    // counted, with a fluence rate of 3, raises both by 3.
    if (!line.m_counted) {
        totals.m_uncountedFluenceRate += line.m_fluenceRate;
    }
}

// Each photon line's escape and, with a distance, dose: a bare point lets out every photon.
std::vector<SLineDoseRate> escapeOfLines(const SProblemBody& body, const CBodyAttenuation* source,
                                         const std::vector<SPhotonLine>& lines) {
    // BodyDoseRate is given no distance because the attenuation object received it when
    // ComputeSourceEscape built it. The point source has no such object and takes the distance
    // here.
    if (body.m_distance) {
        const SDoseRate dose = source != nullptr ? BodyDoseRate(*source, lines)
                                                 : PointSourceDoseRate(lines, *body.m_distance);
        return dose.m_lines;
    }
    std::vector<SLineDoseRate> escape;
    escape.reserve(lines.size());
    for (const SPhotonLine& line : lines) {
        // Without a distance there is no fluence or dose to work out, so those fields are left as
        // the entry's construction sets them.
        SLineDoseRate entry;
        entry.m_energyKeV = line.m_energyKeV;
        entry.m_emitted = line.m_photonsPerSecond;
        entry.m_escapeFraction =
            source != nullptr ? source->escapeProbability(line.m_energyKeV) : 1.0;
        entry.m_escaping = entry.m_emitted * entry.m_escapeFraction;
        entry.m_counted = IcrpCoefficientsCover(line.m_energyKeV);
        escape.push_back(entry);
    }
    return escape;
}

// Lines are independent and the tables immutable, so a body's many lines (with shells, a
// cylinder's quadrature takes a millisecond each) are shared out among threads in contiguous
// pieces, joined back in their order; an exception of any piece reaches the caller.
constexpr std::size_t kLinesPerThreadAtLeast = 256;

std::vector<SLineDoseRate> escapeOf(const SProblemBody& body, const CBodyAttenuation* source,
                                    const std::vector<SPhotonLine>& lines) {
    // hardware_concurrency() may return 0, hence the lower bound of one. With 8 hardware threads,
    // 1000 lines give min(8, 1000 / 256) = 3 threads, while fewer than 512 lines give at most 1
    // and stay on the calling thread.
    const std::size_t threads = std::min<std::size_t>(
        std::max(1u, std::thread::hardware_concurrency()), lines.size() / kLinesPerThreadAtLeast);
    if (source == nullptr || threads < 2) {
        return escapeOfLines(body, source, lines);
    }
    std::vector<std::future<std::vector<SLineDoseRate>>> pieces;
    // Rounded up so that there are no more pieces than threads: 1000 lines for 3 threads give 334,
    // in pieces of 334, 334 and 332. Rounding down to 333 would leave a fourth piece of one line.
    const std::size_t size = (lines.size() + threads - 1) / threads;
    for (std::size_t start = 0; start < lines.size(); start += size) {
        const std::vector<SPhotonLine> piece(
            lines.begin() + static_cast<std::ptrdiff_t>(start),
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), start + size)));
        // The piece is captured by value because the local vector ends with this turn of the loop.
        // The body and the attenuation are only referred to, and must outlive the tasks.
        pieces.push_back(std::async(std::launch::async, [&body, source, piece] {
            return escapeOfLines(body, source, piece);
        }));
    }
    std::vector<SLineDoseRate> escape;
    escape.reserve(lines.size());
    for (std::future<std::vector<SLineDoseRate>>& piece : pieces) {
        // If get() rethrows, the futures still in the list wait for their tasks in their
        // destructors, as those of std::async do, so no task reads the body after this function
        // has been left.
        const std::vector<SLineDoseRate> part = piece.get();
        escape.insert(escape.end(), part.begin(), part.end());
    }
    return escape;
}

// One bin needs two edges. The same test decides which bin energies ComputeSourceEscape hands to
// the attenuation and which continua addContinuum works out, so the two must go on sharing it.
bool continuumCounts(const CPhotonComputer::CBinnedData& binned, double total) {
    return total > 0.0 && binned.m_edges.size() >= 2;
}

// Here k counts the entries of m_values, whose entry 0 lies below the first edge, so k runs from 1
// to the number of edges less one. With edges 10, 20 and 30, k = 1 gives 15 and k = 2 gives 25.
double binMiddle(const CPhotonComputer::CBinnedData& binned, std::size_t k) {
    return 0.5 * (binned.m_edges[k - 1] + binned.m_edges[k]);
}

void addContinuum(const char* name, const CPhotonComputer::CBinnedData& binned, double total,
                  double grams, SSourceEscape& escape, const SProblemBody& body,
                  const CBodyAttenuation* source) {
    if (!continuumCounts(binned, total)) {
        return;
    }
    SContinuumEscape continuum;
    continuum.m_name = name;
    continuum.m_edges = binned.m_edges;
    std::vector<SPhotonLine> bins;
    // Starting at 1 leaves out the content below the first edge, which has no middle energy. Entry
    // k therefore becomes m_bins[k - 1], the numbering SContinuumEscape describes, and m_emitted
    // covers only photons within the edges.
    for (std::size_t k = 1; k < binned.m_edges.size(); ++k) {
        bins.push_back({binMiddle(binned, k), binned.m_values[k] * grams});
    }
    continuum.m_bins = escapeOf(body, source, bins);
    for (const SLineDoseRate& bin : continuum.m_bins) {
        continuum.m_emitted += bin.m_emitted;
        continuum.m_escaping += bin.m_escaping;
        // The dose goes straight into totals shared by all the continua, whereas the emitted and
        // escaping rates are first summed for this continuum alone.
        addTotals(escape.m_continuumDose, bin);
    }
    escape.m_continuumEmitted += continuum.m_emitted;
    escape.m_continuumEscaping += continuum.m_escaping;
    // The continuum is moved from here, so its sums have to be added to the totals before this
    // line.
    escape.m_continua.push_back(std::move(continuum));
}

}  // namespace

// Starts from a copy of the line totals, so neither stored part changes. A field added to
// SDoseTotals has to be added here and in addTotals as well.
SDoseTotals SSourceEscape::totalDose() const {
    SDoseTotals total = m_lineDose;
    total.m_fluenceRate += m_continuumDose.m_fluenceRate;
    total.m_airKermaRate += m_continuumDose.m_airKermaRate;
    total.m_ambientDoseRate += m_continuumDose.m_ambientDoseRate;
    total.m_uncountedFluenceRate += m_continuumDose.m_uncountedFluenceRate;
    return total;
}

// Needs the shape and density to be set, as bodyWords does. The shells keep the order in which the
// problem lists them.
SSourceBody SourceBodyOf(const SProblemBody& body, const CIsotopeMixture& material,
                         const CAttenuationData& data) {
    return refusingAs([&] {
        SSourceBody source;
        source.m_geometry = *body.m_shape;
        source.m_material = MaterialOfMixture(material, "the problem's material");
        source.m_density = *body.m_density;
        for (const SProblemShell& shell : body.m_shells) {
            source.m_shells.push_back({NamedMaterial(data, shell.m_material), shell.m_thickness,
                                       shell.m_density.value_or(0.0)});
        }
        return source;
    });
}

SSourceEscape ComputeSourceEscape(
    const SProblemBody& body, const CIsotopeMixture& material,
    const std::vector<const CPhotonComputer::CGammaEntryPrivate*>& linesByEnergy,
    const CPhotonComputer& photons, std::optional<double> grams, const CAttenuationData* data) {
    return refusingAs([&] {
        SSourceEscape escape;
        escape.m_hasBody = body.hasBody();
        escape.m_perGram = !grams.has_value();
        // A mass of 1 leaves the per-gram intensities as they are, so the code below multiplies in
        // both cases: 2e5 photons/s per gram stays 2e5 without a mass and becomes 1e7 for 50 g.
        escape.m_mass = grams.value_or(1.0);
        escape.m_distance = body.m_distance;
        std::optional<SSourceBody> source;
        if (escape.m_hasBody) {
            // Tables are required only for a body; a bare point source may come with a null data
            // pointer. The test has to stand before data is dereferenced for SourceBodyOf.
            if (data == nullptr || !data->hasTables()) {
                throw CProblemRefusal(
                    "a source body needs the attenuation tables (SY.ATN) of the data directory, "
                    "which it does not hold");
            }
            source = SourceBodyOf(body, material, *data);
            escape.m_body = bodyWords(body);
        }
        std::vector<SPhotonLine> lines;
        lines.reserve(linesByEnergy.size());
        for (const CPhotonComputer::CGammaEntryPrivate* line : linesByEnergy) {
            lines.push_back({line->m_energy, line->m_intensity * escape.m_mass});
        }
        // Pointers into the photon engine, each with its total. The order must match the names
        // array further down, which is paired with this list by index.
        const std::vector<std::pair<const CPhotonComputer::CBinnedData*, double>> continua = {
            {&photons.getBrem(), photons.getBremIntensity()},
            {&photons.getPromptFission(), photons.getPromptFissionIntensity()},
            {&photons.getGammaContinuum(), photons.getGammaContinuumIntensity()}};
        // The body worked out once for every energy of the problem, lines and bins.
        std::optional<CBodyAttenuation> attenuation;
        if (source) {
            std::vector<double> energies;
            for (const SPhotonLine& line : lines) {
                energies.push_back(line.m_energyKeV);
            }
            for (const auto& [binned, total] : continua) {
                // The test in the loop condition skips a continuum without photons or bins,
                // exactly as addContinuum will.
                for (std::size_t k = 1;
                     continuumCounts(*binned, total) && k < binned->m_edges.size(); ++k) {
                    energies.push_back(binMiddle(*binned, k));
                }
            }
            // The source is set only after the check of the tables, so data is not null here.
            attenuation.emplace(*data, *source, energies, body.m_distance);
        }
        // A null pointer stands for the bare point source in all the calls that follow.
        const CBodyAttenuation* sourcePointer = attenuation ? &*attenuation : nullptr;
        escape.m_lines = escapeOf(body, sourcePointer, lines);
        for (const SLineDoseRate& line : escape.m_lines) {
            escape.m_lineEmitted += line.m_emitted;
            escape.m_lineEscaping += line.m_escaping;
            addTotals(escape.m_lineDose, line);
        }
        const char* const names[] = {kBremsstrahlungContinuum, kPromptFissionContinuum,
                                     kGammaContinuum};
        for (std::size_t i = 0; i < continua.size(); ++i) {
            addContinuum(names[i], *continua[i].first, continua[i].second, escape.m_mass, escape,
                         body, sourcePointer);
        }
        return escape;
    });
}

std::shared_ptr<const CAttenuationData> SharedAttenuationData(const std::string& directory) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CAttenuationData>> loaded;
    DatabaseId id{0, directory};
    // The path is brought to its canonical form before it serves as a key, so spellings that come
    // to the same form share one set of tables.
    CanonicalizeId(id);
    // The lock is held while the tables load: a second thread asking for the same directory waits
    // and then finds them, and one asking for another directory waits as well.
    const std::lock_guard<std::mutex> lock(mutex);
    // A reference to the map's own slot, so the assignment below fills the cache. If Load throws,
    // the slot stays null and the next call tries again.
    std::shared_ptr<const CAttenuationData>& tables = loaded[id.second];
    if (!tables) {
        tables = std::make_shared<const CAttenuationData>(CAttenuationData::Load(id.second));
    }
    return tables;
}

}  // namespace ostrel
