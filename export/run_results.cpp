// WriteResultsJson, WriteLinesCsv, WriteBremCsv: the run's results for other programs.
#include "run_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "neutron/neutron_emission.h"
#include "nuclide/ostrel_exception.h"
#include "photon/prompt_fission.h"

namespace ostrel {

namespace {

using Json = nlohmann::ordered_json;

// Enough digits that a table's intensities sum to the report's six-digit totals.
constexpr int kCsvDigits = 9;

// The %g form drops trailing zeros and turns to an exponent for large or very small values:
// 661.657 stays as it is, one third becomes 0.333333333 and 1234567890123 becomes 1.23456789e+12.
// Nine digits with sign, point and exponent fit well within the 64 bytes.
std::string csvNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", kCsvDigits, value);
    return buffer;
}

// The columns a source body adds to the tables, after the emission: each line's or bin's
// escape fraction and what of it leaves the body uncollided, photons/s of the whole body.
constexpr const char* kEscapeFractionColumn = "escape_fraction";
constexpr const char* kEscapingColumn = "escaping_per_s";

Json nuclideNames(const std::vector<CIsotope>& nuclides) {
    // Starting from Json::array() makes an empty list come out as [], where a default-constructed
    // Json would be null.
    Json names = Json::array();
    for (const CIsotope& nuclide : nuclides) {
        names.push_back(nuclide.toString());
    }
    return names;
}

// Copies the chain parents out of the nuclide's Bateman solution into the vector that nuclideNames
// takes. A nuclide without a solution gives an empty vector, so its "from" entry in mixtureJson is
// [] and not missing.
std::vector<CIsotope> chainParentsOf(const CDecayComputer& decay, const CIsotope& nuclide) {
    const CBatemanSolution* solution = decay.getSolution(nuclide);
    if (solution == nullptr) {
        return {};
    }
    const auto& parents = solution->getChainParents();
    return std::vector<CIsotope>(parents.begin(), parents.end());
}

// The intensity keys of one value: per gram always, absolute only with a mass.
void addIntensity(Json& object, const std::string& stem, double perGram,
                  const SRunContext& context) {
    object[stem + "_per_s_per_g"] = perGram;
    if (context.m_massGrams) {
        object[stem + "_per_s"] = perGram * *context.m_massGrams;
    }
}

void addActivity(Json& object, const std::map<CIsotope, double>& activities,
                 const CIsotope& nuclide, const SRunContext& context) {
    const auto found = activities.find(nuclide);
    if (found == activities.end()) {
        return;
    }
    object["activity_Bq_per_g"] = found->second;
    if (context.m_massGrams) {
        object["activity_Bq"] = found->second * *context.m_massGrams;
    }
}

Json mixtureJson(const CIsotopeMixture& mixture, const CDecayComputer& decay,
                 const std::map<CIsotope, double>* activities, const SRunContext& context) {
    Json entries = Json::array();
    for (const auto& [nuclide, fraction] : mixture) {
        Json entry;
        entry["nuclide"] = nuclide.toString();
        entry["atom_fraction"] = fraction;
        if (activities != nullptr) {
            addActivity(entry, *activities, nuclide, context);
        }
        entry["from"] = nuclideNames(chainParentsOf(decay, nuclide));
        entries.push_back(std::move(entry));
    }
    return entries;
}

Json programJson(const SRunContext& context) {
    return Json{{"name", context.m_programName}, {"version", context.m_programVersion}};
}

// A data directory without the converter's README (a user's own data) names neither.
Json dataJson(const SRunContext& context) {
    Json data;
    if (!context.m_dataLibrary.m_evaluation.empty()) {
        data["library"] = context.m_dataLibrary.m_evaluation;
    }
    if (!context.m_dataLibrary.m_converterVersion.empty()) {
        data["converter_version"] = context.m_dataLibrary.m_converterVersion;
    }
    data["directory"] = context.m_dataDirectory;
    return data;
}

Json problemJson(const CResult& source, const SRunContext& context) {
    const double seconds = source.decay().getAge();
    Json problem;
    problem["configuration"] = context.m_problemText;
    problem["age_s"] = seconds;
    problem["age_years"] = seconds / CDecayComputer::m_secs_per_year;
    if (context.m_userAge) {
        problem["age_in_user_unit"] = {{"value", context.m_userAge->m_value},
                                       {"unit", context.m_userAge->m_unit}};
    }
    problem["input_units"] = context.m_inputUnits;
    if (context.m_massGrams) {
        problem["mass_g"] = *context.m_massGrams;
    }
    return problem;
}

Json compositionJson(const CResult& source, const SRunContext& context) {
    const CDecayComputer& decay = source.decay();
    const SNuclideActivities* activities = context.m_activities ? &*context.m_activities : nullptr;
    return Json{{"input", mixtureJson(decay.getInputMixture(), decay,
                                      activities ? &activities->m_input : nullptr, context)},
                {"aged", mixtureJson(decay.getAgedMixture(), decay,
                                     activities ? &activities->m_aged : nullptr, context)}};
}

Json linesJson(const std::vector<SResultLine>& collected, const SRunContext& context) {
    Json lines = Json::array();
    for (const SResultLine& line : collected) {
        Json entry;
        entry["energy_keV"] = line.m_energy;
        addIntensity(entry, "intensity", line.m_intensity, context);
        Json decays = Json::array();
        for (const auto& [emitter, daughter] : line.m_decays) {
            decays.push_back({{"emitter", emitter.toString()}, {"daughter", daughter.toString()}});
        }
        entry["decays"] = std::move(decays);
        entry["parents"] = nuclideNames(line.m_parents);
        entry["type"] = PhotonKindsText(line.m_kinds);
        lines.push_back(std::move(entry));
    }
    return lines;
}

// What a floor left out of the lines: the floor, the strongest line it counts from, the
// lines weaker than that and their intensity.
Json lineFloorJson(const SFlooredLines& floored, const SRunContext& context) {
    Json floor;
    floor["relative"] = floored.m_floor;
    addIntensity(floor, "strongest_line", floored.m_reference, context);
    floor["lines_left_out"] = floored.m_leftOut;
    addIntensity(floor, "intensity_left_out", floored.m_leftOutIntensity, context);
    return floor;
}

Json bremJson(const CResult& source, const SRunContext& context) {
    const std::vector<SResultBin> bins = CollectBremBins(source);
    Json brem;
    brem["switched_on"] = source.photons().sampleBrem();
    if (!bins.empty()) {
        brem["low_keV"] = bins.front().m_low;
        brem["high_keV"] = bins.back().m_high;
    }
    Json edges = Json::array();
    Json perGram = Json::array();
    Json absolute = Json::array();
    for (const SResultBin& bin : bins) {
        if (edges.empty()) {
            edges.push_back(bin.m_low);
        }
        edges.push_back(bin.m_high);
        perGram.push_back(bin.m_intensity);
        if (context.m_massGrams) {
            absolute.push_back(bin.m_intensity * *context.m_massGrams);
        }
    }
    brem["edges_keV"] = std::move(edges);
    brem["intensity_per_s_per_g"] = std::move(perGram);
    if (context.m_massGrams) {
        brem["intensity_per_s"] = std::move(absolute);
    }
    return brem;
}

// A continuum on the binning: its part on the bins ("binned"), the edges and the bins' contents
// per gram, and of the mass when it is known.
void addBinnedJson(Json& entry, const std::vector<SResultBin>& bins, const SRunContext& context) {
    Json edges = Json::array();
    Json perGram = Json::array();
    Json absolute = Json::array();
    double binned = 0.0;
    for (const SResultBin& bin : bins) {
        if (edges.empty()) {
            edges.push_back(bin.m_low);
        }
        edges.push_back(bin.m_high);
        perGram.push_back(bin.m_intensity);
        binned += bin.m_intensity;
        if (context.m_massGrams) {
            absolute.push_back(bin.m_intensity * *context.m_massGrams);
        }
    }
    addIntensity(entry, "binned", binned, context);
    entry["edges_keV"] = std::move(edges);
    entry["intensity_per_s_per_g"] = std::move(perGram);
    if (context.m_massGrams) {
        entry["intensity_per_s"] = std::move(absolute);
    }
}

// The prompt fission photons: the model, its cut, the whole total above it and the part on
// the binning, bin by bin.
Json promptFissionJson(const CResult& source, const SRunContext& context) {
    const CPhotonComputer& photons = source.photons();
    Json prompt;
    prompt["model"] = kPromptFissionSources;
    prompt["cut_keV"] = kPromptFissionCut;
    addIntensity(prompt, "total", photons.getPromptFissionIntensity(), context);
    addBinnedJson(prompt, CollectPromptFissionBins(source), context);
    return prompt;
}

// The continuous gamma spectra: the whole photons and energy of the spectra and the part on
// the binning, bin by bin.
Json gammaContinuumJson(const CResult& source, const SRunContext& context) {
    const CPhotonComputer& photons = source.photons();
    Json continuum;
    addIntensity(continuum, "total", photons.getGammaContinuumIntensity(), context);
    continuum["energy_keV_per_s_per_g"] = photons.getGammaContinuumEnergy();
    if (context.m_massGrams) {
        continuum["energy_keV_per_s"] = photons.getGammaContinuumEnergy() * *context.m_massGrams;
    }
    addBinnedJson(continuum, CollectGammaContinuumBins(source), context);
    return continuum;
}

// The spontaneous-fission neutrons: per fissioning nuclide its model and source terms, their
// sums and the binned spectrum; the (alpha,n) caveat when it applies. Null when neither.
Json neutronsJson(const CResult& source, const SRunContext& context) {
    const SNeutronEmission& emission = source.neutronEmission();
    Json neutrons;
    auto addTerms = [&context](Json& object, const SNeutronSource& terms) {
        addIntensity(object, "fissions", terms.m_fissions, context);
        addIntensity(object, "singles", terms.m_singles, context);
        addIntensity(object, "doubles", terms.m_doubles, context);
        addIntensity(object, "triples", terms.m_triples, context);
    };
    if (!emission.m_nuclides.empty()) {
        neutrons["model"] = kFissionNeutronSources;
        Json nuclides = Json::array();
        for (const SNeutronSource& part : emission.m_nuclides) {
            Json entry;
            entry["nuclide"] = part.m_isotope.toString();
            entry["spectrum"] = part.m_model.m_spectrumSource;
            entry["watt_a_MeV"] = part.m_model.m_watt ? Json(part.m_model.m_a) : Json();
            entry["watt_b_per_MeV"] = part.m_model.m_watt ? Json(part.m_model.m_b) : Json();
            entry["maxwellian_T_MeV"] = part.m_model.m_watt ? Json() : Json(part.m_model.m_a);
            entry["mean_energy_MeV"] = part.m_model.meanEnergy();
            entry["moments"] = part.m_model.momentsSource();
            entry["nu1"] = part.m_model.m_nu1;
            entry["nu2"] = part.m_model.m_nu2;
            entry["nu3"] = part.m_model.m_nu3;
            addTerms(entry, part);
            nuclides.push_back(std::move(entry));
        }
        neutrons["nuclides"] = std::move(nuclides);
        Json totals;
        addTerms(totals, emission.m_total);
        neutrons["totals"] = std::move(totals);
        neutrons["edges_MeV"] = FissionNeutronBinEdges();
        neutrons["spectrum_per_s_per_g"] = emission.m_total.m_spectrum;
        if (context.m_massGrams) {
            Json absolute = Json::array();
            for (const double value : emission.m_total.m_spectrum) {
                absolute.push_back(value * *context.m_massGrams);
            }
            neutrons["spectrum_per_s"] = std::move(absolute);
        }
    }
    if (AlphaNNeutronsLeftOut(source.decay())) {
        neutrons["alpha_n_not_included"] = kAlphaNNotCounted;
    }
    return neutrons;
}

// What leaves the source body (or the bare point source) and its dose at the distance; present
// only for a problem with a body or a distance.
Json doseJson(const SDoseTotals& dose) {
    return Json{{"fluence_rate_per_cm2_s", dose.m_fluenceRate},
                {"air_kerma_rate_uGy_per_h", dose.m_airKermaRate},
                {"ambient_dose_equivalent_rate_uSv_per_h", dose.m_ambientDoseRate},
                {"not_counted_fluence_rate_per_cm2_s", dose.m_uncountedFluenceRate}};
}

Json escapeEntryJson(const SLineDoseRate& line, bool withDose) {
    Json entry;
    entry["energy_keV"] = line.m_energyKeV;
    entry["emitted_per_s"] = line.m_emitted;
    entry["escape_fraction"] = line.m_escapeFraction;
    entry["escaping_per_s"] = line.m_escaping;
    if (withDose) {
        entry["fluence_rate_per_cm2_s"] = line.m_fluenceRate;
        entry["air_kerma_rate_uGy_per_h"] = line.m_airKermaRate;
        entry["ambient_dose_equivalent_rate_uSv_per_h"] = line.m_ambientDoseRate;
        entry["dose_counted"] = line.m_counted;
    }
    return entry;
}

Json sourceEscapeJson(const SSourceEscape& escape) {
    const bool withDose = escape.m_distance.has_value();
    Json body;
    body["note"] = kUncollidedNote;
    body["body"] = escape.m_hasBody ? Json(escape.m_body) : Json();
    body["rates_per_gram"] = escape.m_perGram;
    body["mass_g"] = escape.m_perGram ? Json() : Json(escape.m_mass);
    Json lines = Json::array();
    for (const SLineDoseRate& line : escape.m_lines) {
        lines.push_back(escapeEntryJson(line, withDose));
    }
    body["lines"] = std::move(lines);
    Json continua = Json::array();
    for (const SContinuumEscape& continuum : escape.m_continua) {
        Json bins = Json::array();
        for (std::size_t k = 0; k < continuum.m_bins.size(); ++k) {
            Json bin = escapeEntryJson(continuum.m_bins[k], withDose);
            bin["low_keV"] = continuum.m_edges[k];
            bin["high_keV"] = continuum.m_edges[k + 1];
            bins.push_back(std::move(bin));
        }
        continua.push_back({{"name", continuum.m_name},
                            {"emitted_per_s", continuum.m_emitted},
                            {"escaping_per_s", continuum.m_escaping},
                            {"bins", std::move(bins)}});
    }
    body["continua"] = std::move(continua);
    body["totals"] = {{"line_emitted_per_s", escape.m_lineEmitted},
                      {"line_escaping_per_s", escape.m_lineEscaping},
                      {"continuum_emitted_per_s", escape.m_continuumEmitted},
                      {"continuum_escaping_per_s", escape.m_continuumEscaping},
                      {"emitted_per_s", escape.totalEmitted()},
                      {"escaping_per_s", escape.totalEscaping()}};
    if (withDose) {
        body["dose"] = {{"distance_cm", *escape.m_distance},
                        {"note", kDoseCoverageNote},
                        {"lines", doseJson(escape.m_lineDose)},
                        {"continua", doseJson(escape.m_continuumDose)},
                        {"total", doseJson(escape.totalDose())}};
    }
    return body;
}

Json totalsJson(const CResult& source, const SRunContext& context) {
    const CPhotonComputer& photons = source.photons();
    Json totals;
    // The result's sums, in energy order whatever the order of its lines, as the report gives
    // them: the same problem gives the same totals sorted either way.
    addIntensity(totals, "lines", source.lineIntensity(), context);
    addIntensity(totals, "bremsstrahlung", photons.getBremIntensity(), context);
    if (photons.getFissionRate() > 0.0) {
        addIntensity(totals, "prompt_fission", photons.getPromptFissionIntensity(), context);
        addIntensity(totals, "spontaneous_fissions", photons.getFissionRate(), context);
        addIntensity(totals, "fission_neutrons", photons.getFissionNeutrons(), context);
    }
    if (photons.getGammaContinuumIntensity() > 0.0) {
        addIntensity(totals, "gamma_continuum", photons.getGammaContinuumIntensity(), context);
    }
    addIntensity(totals, "all", source.totalIntensity(), context);
    if (context.m_activities) {
        const double activity = context.m_activities->agedTotal();
        totals["activity_Bq_per_g"] = activity;
        if (context.m_massGrams) {
            totals["activity_Bq"] = activity * *context.m_massGrams;
        }
    }
    return totals;
}

// The components of a decay power under the keys the JSON gives them, in the unit's suffix.
Json decayPowerComponents(const CDecayPower& power, double scale, const std::string& unit) {
    Json object;
    object["heavy_particles_" + unit] = power.m_heavyParticles * scale;
    object["light_particles_" + unit] = power.m_lightParticles * scale;
    object["photons_" + unit] = power.m_electromagnetic * scale;
    object["total_" + unit] = power.total() * scale;
    return object;
}

// The decay power of the aged mixture, or why it is not given; nothing for an input that
// weighs nothing (no gram to count per).
std::optional<Json> decayPowerJson(const CResult& source, const SRunContext& context) {
    const CDecayComputer& decay = source.decay();
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return std::nullopt;
    }
    Json power;
    const std::string unavailable = DecayPowerUnavailableReason(decay);
    power["available"] = unavailable.empty();
    power["note"] = kDecayPowerNote;
    if (!unavailable.empty()) {
        power["reason"] = unavailable;
        return power;
    }
    power["per_g"] = decayPowerComponents(decay.getDecayPower(), 1.0, "W_per_g");
    if (context.m_massGrams) {
        power["mass"] = decayPowerComponents(decay.getDecayPower(), *context.m_massGrams, "W");
    }
    Json nuclides = Json::array();
    for (const auto& [nuclide, nuclidePower] : decay.getDecayPowers()) {
        Json entry = decayPowerComponents(nuclidePower, 1.0, "W_per_g");
        entry["nuclide"] = nuclide.toString();
        nuclides.push_back(std::move(entry));
    }
    power["nuclides"] = std::move(nuclides);
    return power;
}

// What the shares of a problem are, as the outputs name the input units: the problem's word for
// its units, with "percent" after a fraction.
std::string inputUnitsText(int code) {
    const std::string word = UnitsName(code);
    return AreActivities(code) ? word : word + " percent";
}

// The activities per gram, or none for an input that weighs nothing (the decay engine has no
// gram to count per and refuses).
std::optional<SNuclideActivities> activitiesOf(const CDecayComputer& decay) {
    try {
        return SNuclideActivities{decay.getInputActivities(), decay.getActivities()};
    } catch (const COstrelException&) {
        return std::nullopt;
    }
}

// A column of the continuum table: the intensity column's name, the prefix of its escaping
// column with a source body, the continuum's name in the body's figures, its bins.
struct SContinuumColumn {
    const char* m_name;
    const char* m_escapingPrefix;
    const char* m_continuum;
    std::vector<SResultBin> m_bins;
};

const SContinuumEscape* continuumNamed(const SSourceEscape& escape, const char* name) {
    for (const SContinuumEscape& continuum : escape.m_continua) {
        if (continuum.m_name == name) {
            return &continuum;
        }
    }
    return nullptr;
}

bool sameBin(const SContinuumEscape& continuum, std::size_t k, const SResultBin& bin) {
    return k < continuum.m_bins.size() && continuum.m_edges[k] == bin.m_low &&
           continuum.m_edges[k + 1] == bin.m_high;
}

// The escape of the table's row k, from any continuum worked out on its bin (the escape
// fraction depends only on the bin); none when no continuum of the bin has photons.
const SLineDoseRate* binEscape(const SSourceEscape& escape, std::size_t k, const SResultBin& row) {
    for (const SContinuumEscape& continuum : escape.m_continua) {
        if (sameBin(continuum, k, row)) {
            return &continuum.m_bins[k];
        }
    }
    return nullptr;
}

// Photons/s of a column's bin k that leave the body: 0 for a continuum without photons (the
// body's figures leave it out) or past the column's bins.
double escapingOf(const SSourceEscape& escape, const SContinuumColumn& column, std::size_t k) {
    const SContinuumEscape* continuum = continuumNamed(escape, column.m_continuum);
    if (continuum == nullptr || k >= column.m_bins.size()) {
        return 0.0;
    }
    if (!sameBin(*continuum, k, column.m_bins[k])) {
        throw std::logic_error("the escape of the " + std::string(column.m_continuum) +
                               " is not worked out on its bin from " +
                               csvNumber(column.m_bins[k].m_low) + " to " +
                               csvNumber(column.m_bins[k].m_high) + " keV");
    }
    return continuum->m_bins[k].m_escaping;
}

// The bins of a binned spectrum. Value k (k >= 1) is the content of the bin from edge k-1 to
// edge k; value 0 stands below the first edge and is always 0.
std::vector<SResultBin> BinsOf(const CPhotonComputer::CBinnedData& binned) {
    std::vector<SResultBin> bins;
    const std::size_t count = std::min(binned.m_edges.size(), binned.m_values.size());
    for (std::size_t k = 1; k < count; ++k) {
        bins.push_back({binned.m_edges[k - 1], binned.m_edges[k], binned.m_values[k]});
    }
    return bins;
}

}  // namespace

double SNuclideActivities::agedTotal() const {
    double total = 0.0;
    for (const auto& entry : m_aged) {
        total += entry.second;
    }
    return total;
}

const char* OstrelVersion() {
    return OSTREL_VERSION;
}

SRunContext DescribeDefaultRun(const std::string& problemText) {
    SRunContext context;
    context.m_programVersion = OstrelVersion();
    DatabaseId id{0, ""};
    CanonicalizeId(id);
    context.m_dataDirectory = id.second;
    context.m_dataLibrary = ReadDataLibraryInfo(id.second);
    context.m_problemText = problemText;
    return context;
}

SRunContext DescribeDefaultRun(const std::string& problemText, const CResult& source) {
    SRunContext context = DescribeDefaultRun(problemText);
    DescribeQuantities(source, context);
    return context;
}

void DescribeQuantities(const CResult& source, SRunContext& context) {
    const CDecayComputer& decay = source.decay();
    context.m_inputUnits = inputUnitsText(source.problem().units());
    context.m_userAge = source.problem().m_age.m_asGiven;
    context.m_massGrams.reset();
    if (decay.hasInputMass()) {
        context.m_massGrams = decay.getInputMass();
    }
    context.m_activities = activitiesOf(decay);
}

std::vector<SResultLine> CollectLines(const CResult& source) {
    const CPhotonComputer& photons = source.photons();
    std::vector<SResultLine> lines;
    const CPhotonComputer::CPhotonIterator end = photons.endGammas();
    for (auto line = photons.beginGammas(); line != end; ++line) {
        SResultLine result;
        result.m_energy = line->getEnergy();
        result.m_intensity = line->getIntensity();
        result.m_kinds = line->getKinds();
        result.m_decays.assign(line->getDecays().begin(), line->getDecays().end());
        result.m_parents.assign(line->getChainParentIsotopes().begin(),
                                line->getChainParentIsotopes().end());
        lines.push_back(std::move(result));
    }
    // Energies are unique, so the order is the listing's "Sorted by Energy" order.
    std::sort(lines.begin(), lines.end(),
              [](const SResultLine& a, const SResultLine& b) { return a.m_energy < b.m_energy; });
    return lines;
}

void CheckLineFloor(double floor) {
    if (!(floor >= 0.0 && floor <= 1.0)) {
        throw std::invalid_argument("the line floor " + csvNumber(floor) +
                                    " is no fraction of the strongest line (a number from 0 "
                                    "to 1)");
    }
}

SFlooredLines LinesAboveFloor(std::vector<SResultLine> lines, double floor) {
    CheckLineFloor(floor);
    SFlooredLines floored;
    floored.m_floor = floor;
    for (const SResultLine& line : lines) {
        floored.m_reference = std::max(floored.m_reference, line.m_intensity);
    }
    const double lowest = floor * floored.m_reference;
    for (SResultLine& line : lines) {
        if (line.m_intensity >= lowest) {
            floored.m_kept.push_back(std::move(line));
        } else {
            ++floored.m_leftOut;
            floored.m_leftOutIntensity += line.m_intensity;
        }
    }
    return floored;
}

std::vector<SResultBin> CollectBremBins(const CResult& source) {
    const CPhotonComputer& photons = source.photons();
    return photons.sampleBrem() ? BinsOf(photons.getBrem()) : std::vector<SResultBin>{};
}

std::vector<SResultBin> CollectPromptFissionBins(const CResult& source) {
    const CPhotonComputer& photons = source.photons();
    return photons.getFissionRate() > 0.0 ? BinsOf(photons.getPromptFission())
                                          : std::vector<SResultBin>{};
}

std::vector<SResultBin> CollectGammaContinuumBins(const CResult& source) {
    const CPhotonComputer& photons = source.photons();
    return photons.getGammaContinuumIntensity() > 0.0 ? BinsOf(photons.getGammaContinuum())
                                                      : std::vector<SResultBin>{};
}

std::optional<std::string> NonFiniteResult(const CResult& source, const SRunContext& context) {
    if (context.m_userAge && !std::isfinite(context.m_userAge->m_value)) {
        return std::string("the age as given is not a finite number");
    }
    if (context.m_activities) {
        const SNuclideActivities& activities = *context.m_activities;
        if (auto found =
                NonFiniteActivity(activities.m_input, "input mixture", context.m_massGrams)) {
            return found;
        }
        if (auto found =
                NonFiniteActivity(activities.m_aged, "aged mixture", context.m_massGrams)) {
            return found;
        }
    }
    return NonFiniteResult(source, context.m_massGrams);
}

void CheckResultRange(const CResult& source, const SRunContext& context) {
    if (const std::optional<std::string> found = NonFiniteResult(source, context)) {
        throw CResultRangeError(*found);
    }
}

void WriteResultsJson(std::ostream& out, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    CheckResultRange(source, context);
    Json document;
    document["program"] = programJson(context);
    document["data"] = dataJson(context);
    document["problem"] = problemJson(source, context);
    document["composition"] = compositionJson(source, context);
    if (inputs.m_lineFloor) {
        const SFlooredLines floored = LinesAboveFloor(CollectLines(source), *inputs.m_lineFloor);
        document["lines"] = linesJson(floored.m_kept, context);
        document["line_floor"] = lineFloorJson(floored, context);
    } else {
        document["lines"] = linesJson(CollectLines(source), context);
    }
    document["bremsstrahlung"] = bremJson(source, context);
    if (source.photons().getFissionRate() > 0.0) {
        document["prompt_fission"] = promptFissionJson(source, context);
    }
    if (source.photons().getGammaContinuumIntensity() > 0.0) {
        document["gamma_continuum"] = gammaContinuumJson(source, context);
    }
    document["totals"] = totalsJson(source, context);
    if (std::optional<Json> power = decayPowerJson(source, context)) {
        document["decay_power"] = std::move(*power);
    }
    if (Json neutrons = neutronsJson(source, context); !neutrons.is_null()) {
        document["neutrons"] = std::move(neutrons);
    }
    if (const SSourceEscape* escape = source.escape()) {
        document["source_body"] = sourceEscapeJson(*escape);
    }
    // Bytes of a problem text that are not UTF-8 are replaced rather than failing the run.
    out << document.dump(1, ' ', false, Json::error_handler_t::replace) << "\n";
}

void WriteLinesCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    CheckResultRange(source, context);
    const SFlooredLines floored =
        LinesAboveFloor(CollectLines(source), inputs.m_lineFloor.value_or(0.0));
    // With a source body, each line's escape after its origin: the listing's two columns. The
    // body's lines are every line in ascending energy, the floor's a part of them in the same
    // order.
    const SSourceEscape* escape = source.escape();
    const bool body = escape != nullptr && escape->m_hasBody;
    out << "energy_keV,intensity_per_s_per_g,emitter,daughter,parents,type"
        << (body ? std::string(",") + kEscapeFractionColumn + "," + kEscapingColumn : "") << "\n";
    std::size_t index = 0;
    for (const SResultLine& line : floored.m_kept) {
        std::string emitters;
        std::string daughters;
        for (const auto& [emitter, daughter] : line.m_decays) {
            emitters += (emitters.empty() ? "" : " ") + emitter.toString();
            daughters += (daughters.empty() ? "" : " ") + daughter.toString();
        }
        std::string parents;
        for (const CIsotope& parent : line.m_parents) {
            parents += (parents.empty() ? "" : " ") + parent.toString();
        }
        out << csvNumber(line.m_energy) << "," << csvNumber(line.m_intensity) << "," << emitters
            << "," << daughters << "," << parents << "," << PhotonKindsText(line.m_kinds);
        if (body) {
            while (index < escape->m_lines.size() &&
                   escape->m_lines[index].m_energyKeV != line.m_energy) {
                ++index;
            }
            const SLineDoseRate& escaped = escape->m_lines.at(index);
            out << "," << csvNumber(escaped.m_escapeFraction) << ","
                << csvNumber(escaped.m_escaping);
        }
        out << "\n";
    }
    if (inputs.m_lineFloor) {
        out << "# below the floor of " << csvNumber(floored.m_floor) << " of the strongest line ("
            << csvNumber(floored.m_reference) << " per s per g): " << floored.m_leftOut
            << " lines, " << csvNumber(floored.m_leftOutIntensity) << " per s per g\n";
    }
}

void WriteDecayPowerCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    CheckResultRange(source, context);
    const CDecayComputer& decay = source.decay();
    out << "nuclide,heavy_particles_W_per_g,light_particles_W_per_g,photons_W_per_g,total_W_per_"
           "g\n";
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0) ||
        !DecayPowerUnavailableReason(decay).empty()) {
        return;
    }
    const auto row = [&out](const std::string& name, const CDecayPower& power) {
        out << name << "," << csvNumber(power.m_heavyParticles) << ","
            << csvNumber(power.m_lightParticles) << "," << csvNumber(power.m_electromagnetic) << ","
            << csvNumber(power.total()) << "\n";
    };
    for (const auto& [nuclide, power] : decay.getDecayPowers()) {
        row(nuclide.toString(), power);
    }
    row("total", decay.getDecayPower());
}

void WriteBremCsv(std::ostream& out, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    CheckResultRange(source, context);
    // Every continuum lies on the same binning; one without bins (the bremsstrahlung switched
    // off, a source that does not fission or has no continuous gamma spectra) has no column,
    // except the bremsstrahlung's, which is always written.
    std::vector<SContinuumColumn> columns = {
        {"intensity_per_s_per_g", "", kBremsstrahlungContinuum, CollectBremBins(source)},
        {"prompt_fission_per_s_per_g", "prompt_fission_", kPromptFissionContinuum,
         CollectPromptFissionBins(source)},
        {"gamma_continuum_per_s_per_g", "gamma_continuum_", kGammaContinuum,
         CollectGammaContinuumBins(source)}};
    columns.erase(
        std::remove_if(columns.begin() + 1, columns.end(),
                       [](const SContinuumColumn& column) { return column.m_bins.empty(); }),
        columns.end());
    const std::vector<SResultBin>* rows = &columns.front().m_bins;
    for (const SContinuumColumn& column : columns) {
        if (column.m_bins.size() > rows->size()) {
            rows = &column.m_bins;
        }
    }
    // With a source body, each bin's escape after the emission columns (the lines table's two
    // columns): one escape fraction, that of the bin's middle energy, and what leaves of each
    // continuum.
    const SSourceEscape* escape = source.escape();
    const bool body = escape != nullptr && escape->m_hasBody;
    out << "low_keV,high_keV";
    for (const SContinuumColumn& column : columns) {
        out << "," << column.m_name;
    }
    if (body) {
        out << "," << kEscapeFractionColumn;
        for (const SContinuumColumn& column : columns) {
            out << "," << column.m_escapingPrefix << kEscapingColumn;
        }
    }
    out << "\n";
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const SResultBin& row = (*rows)[k];
        out << csvNumber(row.m_low) << "," << csvNumber(row.m_high);
        for (const SContinuumColumn& column : columns) {
            out << "," << csvNumber(k < column.m_bins.size() ? column.m_bins[k].m_intensity : 0.0);
        }
        if (body) {
            const SLineDoseRate* escaped = binEscape(*escape, k, row);
            out << "," << (escaped != nullptr ? csvNumber(escaped->m_escapeFraction) : "");
            for (const SContinuumColumn& column : columns) {
                out << "," << csvNumber(escapingOf(*escape, column, k));
            }
        }
        out << "\n";
    }
}

}  // namespace ostrel
