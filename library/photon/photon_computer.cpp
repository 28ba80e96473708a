// CPhotonComputer: construction, the line range, the build of the line table and its sorts.
#include "photon/photon_computer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "nuclide/emission_constants.h"
#include "nuclide/isotope_data.h"
#include "nuclide/ostrel_exception.h"
#include "photon/line_origins.h"
#include "photon/prompt_fission.h"
#include "photon/thick_target.h"

namespace ostrel {

namespace {

// How often the table's build asks the cancel check: its nuclides' decay modes and spectra.
constexpr std::uint32_t kNuclidesPerCancelCheck = 16;

// Photons per second per atom of the input times Avogadro's number over the mean atomic mass.
// Both the emission per atom and the mean mass scale with the amounts, so the result is
// moderate, but the order of the two operations must suit the size of the input: for a tiny
// input (a share of 1e-300 %) Avogadro / mean mass alone overflows, for a huge one (shares of
// 1e293 %) the emission times Avogadro does.
double perGram(double perAtom, double meanMass) {
    return meanMass >= 1.0 ? perAtom * (kAvogadro / meanMass) : perAtom * kAvogadro / meanMass;
}

// The weight of a decay mode's spectrum. The bundled spectra are per gram of the emitting
// nuclide for the weight (amount / half-life) x 1.4e17; the lines are per gram of the input
// material. The factor emitter mass / mean mass of the input turns the one unit into the other
// (photons per decay x decays per second per atom x Avogadro / mean mass, as for the lines),
// so that a nuclide diluted in a heavy stable one keeps the ratio of continuum to lines. An
// emitter whose data give no mass counts with its mass number, which lies within 0.1 % of it.
double bremWeight(const CIsotopeData& emitter, double amount, double meanMass) {
    const double mass = emitter.getAtomicMass() > 0.0
                            ? emitter.getAtomicMass()
                            : static_cast<double>(emitter.getIsotope().getMassNumber());
    return (amount / emitter.getHalflife()) * kBremWeightScale * (mass / meanMass);
}

// Adds weight x each source bin (from edge i to edge i+1) to the target's bins (value k between
// edges k-1 and k) in proportion to the overlap, walking both ascending edge lists once.
void AddOverlaps(const std::vector<double>& edges, const std::vector<double>& contents,
                 double weight, CPhotonComputer::CBinnedData& target) {
    const std::vector<double>& targetEdges = target.m_edges;
    if (targetEdges.size() < 2) {
        return;  // no bins to share out to
    }
    std::size_t k = 1;
    for (std::size_t i = 0; i < contents.size() && i + 1 < edges.size(); ++i) {
        const double low = edges[i];
        const double high = edges[i + 1];
        if (!(contents[i] > 0.0) || !(high > low)) {
            continue;
        }
        const double density = weight * contents[i] / (high - low);
        while (k < targetEdges.size() && targetEdges[k] <= low) {
            ++k;
        }
        for (std::size_t j = k; j < targetEdges.size() && targetEdges[j - 1] < high; ++j) {
            const double overlap =
                std::min(high, targetEdges[j]) - std::max(low, targetEdges[j - 1]);
            if (overlap > 0.0 && j < target.m_values.size()) {
                target.m_values[j] += density * overlap;
            }
        }
    }
}

// The bits of a number as an unsigned integer in the same order, -0 and 0 alike (NaN has no
// place in it).
std::uint64_t OrderedBits(double value) {
    const double number = value + 0.0;  // -0 + 0 is +0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// The places of the keys in their stable ascending order, by a least significant digit radix
// sort (D. E. Knuth, "The Art of Computer Programming", vol. 3, section 5.2.5): a table of
// some hundred thousand photons sorts in a few passes over memory, where a comparison sort
// takes a few times as long. A digit that every key shares is passed over.
std::vector<std::uint32_t> StableOrder(const std::vector<std::uint64_t>& keys) {
    constexpr int kDigitBits = 11;
    constexpr std::size_t kDigits = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    const auto digitOf = [](std::uint64_t key, std::size_t digit) {
        return static_cast<std::size_t>((key >> (digit * kDigitBits)) & (kBuckets - 1));
    };
    std::vector<std::uint32_t> counts(kDigits * kBuckets, 0);
    for (const std::uint64_t key : keys) {
        for (std::size_t digit = 0; digit < kDigits; ++digit) {
            ++counts[digit * kBuckets + digitOf(key, digit)];
        }
    }
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        order[k] = static_cast<std::uint32_t>(k);
    }
    std::vector<std::uint32_t> sorted(keys.size());
    for (std::size_t digit = 0; digit < kDigits; ++digit) {
        std::uint32_t* const count = counts.data() + digit * kBuckets;
        if (std::find(count, count + kBuckets, keys.size()) != count + kBuckets) {
            continue;
        }
        std::uint32_t start = 0;
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
            start += std::exchange(count[bucket], start);
        }
        for (const std::uint32_t place : order) {
            sorted[count[digitOf(keys[place], digit)]++] = place;
        }
        order.swap(sorted);
    }
    return order;
}

// One photon of a decay mode at its energy: what it adds to the line of that energy.
struct SLineContribution {
    double m_energy;
    double m_intensity;
    std::uint32_t m_decay;  // CLineOrigins' number of its (emitter, daughter) decay
    PhotonKinds m_kinds;
};

// Sums the contributions into the lines, one per energy, in ascending energy. A mixture with
// fission products brings some hundred thousand photons: sorted by energy first, they make
// the table in its own order. The sort is stable, so the photons of one energy add up in the
// order they came, as they would one by one.
void AddLines(const std::vector<SLineContribution>& unsorted,
              CPhotonComputer::CLineOrigins& origins,
              std::vector<CPhotonComputer::CGammaEntryPrivate>& lines) {
    std::vector<std::uint64_t> keys;
    keys.reserve(unsorted.size());
    for (const SLineContribution& photon : unsorted) {
        keys.push_back(OrderedBits(photon.m_energy));
    }
    const std::vector<std::uint32_t> order = StableOrder(keys);
    std::size_t energies = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        energies += (k == 0 || unsorted[order[k - 1]].m_energy < unsorted[order[k]].m_energy);
    }
    lines.reserve(energies);
    const auto photonAt = [&](std::size_t k) -> const SLineContribution& {
        return unsorted[order[k]];
    };
    std::vector<std::uint32_t> decays;
    for (std::size_t first = 0; first < order.size();) {
        CPhotonComputer::CGammaEntryPrivate line;
        line.m_energy = photonAt(first).m_energy;
        line.m_origins = &origins;
        const std::uint32_t firstDecay = photonAt(first).m_decay;
        bool oneDecay = true;
        decays.clear();
        std::size_t next = first;
        for (; next < order.size() && !(line.m_energy < photonAt(next).m_energy); ++next) {
            const SLineContribution& photon = photonAt(next);
            line.m_energy = photon.m_energy;  // of the last, where 0 and -0 meet
            line.m_intensity += photon.m_intensity;
            line.m_kinds |= photon.m_kinds;
            oneDecay = oneDecay && photon.m_decay == firstDecay;
            decays.push_back(photon.m_decay);
        }
        line.m_decaySet = oneDecay ? origins.setOf(firstDecay) : origins.setOf(decays);
        lines.push_back(line);
        first = next;
    }
}

}  // namespace

bool CPhotonComputer::CGammaEntryPrivate::EnergyCompare(const CGammaEntryPrivate* a,
                                                        const CGammaEntryPrivate* b) {
    return a->m_energy < b->m_energy;
}

CPhotonComputer::CPhotonComputer(const CDecayComputer& decayComputer)
    : m_decayComputer(decayComputer) {}

CPhotonComputer::~CPhotonComputer() = default;

void CPhotonComputer::setLinesRange(double low, double high) {
    m_linesLow = low;
    m_linesHigh = high;
}

void CPhotonComputer::getLinesRange(double& low, double& high) const {
    low = m_linesLow;
    high = m_linesHigh;
}

void CPhotonComputer::computeGammas(int sortOrder) {
    if (m_built && m_builtFromAging != m_decayComputer.getAgingCount()) {
        forgetGammas();
    }
    if (!m_built) {
        try {
            buildGammas();
        } catch (const CCancelled&) {
            forgetGammas();  // a table half built would pass for the whole
            throw;
        }
    }
    // A stable sort of a list in its own order leaves it as it is: only a new order sorts, and
    // the sampling guides, which index the list, are rebuilt only for a new order or content.
    if (sortOrder == 0 && m_gammaOrder != 0) {
        listByEnergy();
        m_gammaOrder = 0;
        m_guidesCurrent = false;
    } else if (sortOrder == 1 && m_gammaOrder != 1) {
        listByIntensity();
        m_gammaOrder = 1;
        m_guidesCurrent = false;
    }
    if (!m_guidesCurrent) {
        computeCumulatives();
    }
}

// The table holds one line per energy in ascending energy: its order is the stable sort of the
// list by energy.
void CPhotonComputer::listByEnergy() {
    m_gammaList.clear();
    for (const CGammaEntryPrivate& line : m_lines) {
        m_gammaList.push_back(&line);
    }
}

// The stable sort by intensity of the list by energy (IntensityCompare, equal intensities in
// ascending energy), the intensities sorted side by side in memory rather than reached
// through the list's pointers. The intensities are finite (buildGammas refuses others).
void CPhotonComputer::listByIntensity() {
    std::vector<std::uint64_t> keys;
    keys.reserve(m_lines.size());
    for (const CGammaEntryPrivate& line : m_lines) {
        keys.push_back(~OrderedBits(line.m_intensity));  // the strongest first
    }
    m_gammaList.clear();
    for (const std::uint32_t place : StableOrder(keys)) {
        m_gammaList.push_back(&m_lines[place]);
    }
}

// Photons per second per atom of the input mixture are summed per line energy; the quotient
// Avogadro / mean mass then gives photons per second per gram of the input material.
void CPhotonComputer::buildGammas() {
    const CIsotopeMixture& aged = m_decayComputer.getAgedMixture();
    if (aged.empty()) {
        return;  // nothing aged yet: a later call, after aging, builds the table
    }
    m_built = true;
    m_builtFromAging = m_decayComputer.getAgingCount();
    m_guidesCurrent = false;

    const double meanMass = m_decayComputer.getInputMixture().computeAverageMass();
    const bool weighs = meanMass > 0.0 && std::isfinite(meanMass);
    m_bremEffectiveZ = m_bremMatrix > 0 ? static_cast<double>(m_bremMatrix) : inputEffectiveZ();
    m_electronEmitters = 0;
    if (m_bremEffectiveZ != m_foldsZ) {
        m_folds.clear();
        m_foldsZ = m_bremEffectiveZ;
    }
    CCancelPoll poll(m_decayComputer.getCancelCheck(), kNuclidesPerCancelCheck);
    m_origins = std::make_unique<CLineOrigins>();
    // The records of the aged nuclides first, with their photons counted, so that the
    // contributions are gathered into memory of their size.
    std::vector<std::pair<const CIsotopeData*, double>> emitters;
    emitters.reserve(aged.size());
    std::size_t photons = 0;
    for (const auto& [isotope, amount] : aged) {
        poll.tick();
        const CIsotopeData* data = m_decayComputer.getIsotopeData(isotope);
        if (data == nullptr) {
            continue;
        }
        emitters.emplace_back(data, amount);
        for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
            photons += static_cast<std::size_t>(mode->endPhotons() - mode->beginPhotons());
        }
    }
    std::vector<SLineContribution> contributions;
    contributions.reserve(photons);
    for (const auto& [data, amount] : emitters) {
        poll.tick();
        for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
            const double decaysPerAtom = data->getDecayRate(mode) * amount;
            std::uint32_t decay = 0;
            bool numbered = false;
            for (auto photon = mode->beginPhotons(); photon != mode->endPhotons(); ++photon) {
                const double energy = photon->getEnergy();
                // A NaN key would break the ordering of the whole table; such a photon has no
                // energy to emit at.
                if (std::isnan(energy) || energy < m_linesLow ||
                    (m_linesHigh > 0.0 && energy > m_linesHigh)) {
                    continue;
                }
                if (!numbered) {
                    decay = m_origins->decayOf(data->getIsotope(), mode->getDaughter());
                    numbered = true;
                }
                contributions.push_back({energy, decaysPerAtom * photon->getFraction(), decay,
                                         KindBit(photon->getKind())});
            }
            // Without a weight per gram the spectrum adds nothing (all shares 0 add zeros).
            if (mode->getNBremBins() != 0 && weighs) {
                const auto& electrons = mode->m_brem->m_electrons;
                if (electrons != nullptr && m_bremEffectiveZ > 0.0 && data->getHalflife() > 0.0) {
                    addElectronBrem(electrons, mode->m_brem->m_binEdges,
                                    perGram(data->getDecayRate() * amount, meanMass));
                } else {
                    addBrem(mode->m_brem.get(), bremWeight(*data, amount, meanMass));
                }
            }
        }
        if (data->fissions()) {
            addFission(*data, amount);
        }
        if (!data->getGammaContinuum().empty()) {
            addGammaContinuum(*data, amount);
        }
    }
    AddLines(contributions, *m_origins, m_lines);

    // An input that weighs nothing (every share 0, or only nuclides whose data give no atomic
    // mass) has no emission per gram: the quotient would turn every line into NaN or infinity.
    // Refused like a mixture nuclide without data; the table is left unbuilt.
    if ((!m_lines.empty() || m_fissionRate > 0.0 || m_continuumPhotons > 0.0) && !weighs) {
        forgetGammas();
        throw COstrelException(
            "the input weighs nothing (no share with an atomic mass), so it has no emission "
            "per gram");
    }
    m_gammaList.clear();
    m_gammaList.reserve(m_lines.size());
    m_gammaOrder = 0;  // the lines are kept by energy, one per energy
    double lineTotal = 0.0;
    for (CGammaEntryPrivate& line : m_lines) {
        m_gammaList.push_back(&line);
        line.m_intensity = perGram(line.m_intensity, meanMass);
        lineTotal += line.m_intensity;
    }
    if (m_fissionRate > 0.0) {
        m_fissionRate = perGram(m_fissionRate, meanMass);
        m_fissionNeutrons = perGram(m_fissionNeutrons, meanMass);
        m_promptPhotons = perGram(m_promptPhotons, meanMass);
        for (double& value : m_promptSpectrum.m_values) {
            value = perGram(value, meanMass);
        }
    }
    if (m_continuumPhotons > 0.0) {
        m_continuumPhotons = perGram(m_continuumPhotons, meanMass);
        m_continuumEnergy = perGram(m_continuumEnergy, meanMass);
        for (double& value : m_continuumSpectrum.m_values) {
            value = perGram(value, meanMass);
        }
    }
    // Far back in time, or with data numbers near the end of the range of double, a line or a
    // spectrum bin can overflow to infinity (or infinity minus infinity to NaN); every total
    // and sampling list would carry it as if it were a result. Refused like an input without
    // weight. The intensities are never negative, so a finite total means finite terms.
    double bremTotal = 0.0;
    for (const double value : m_bremSpectrum.m_values) {
        bremTotal += value;
    }
    double promptTotal = m_promptPhotons;
    for (const double value : m_promptSpectrum.m_values) {
        promptTotal += value;
    }
    double continuumTotal = m_continuumPhotons + m_continuumEnergy;
    for (const double value : m_continuumSpectrum.m_values) {
        continuumTotal += value;
    }
    if (!std::isfinite(lineTotal) || !std::isfinite(bremTotal) || !std::isfinite(promptTotal) ||
        !std::isfinite(continuumTotal) || !std::isfinite(m_fissionNeutrons) ||
        !std::isfinite(lineTotal + bremTotal + promptTotal + continuumTotal)) {
        forgetGammas();
        throw COstrelException(kIntensityNotFinite);
    }
}

// The lines and spectrum contents of an earlier aging; the binnings themselves are kept.
void CPhotonComputer::forgetGammas() {
    m_guidesCurrent = false;
    m_selectedGammas.clear();
    m_gammaList.clear();
    m_lines.clear();
    m_origins = nullptr;
    m_binnedGammas.m_values.assign(m_binnedGammas.m_edges.size(), 0.0);
    m_bremSpectrum.m_values.assign(m_bremSpectrum.m_edges.size(), 0.0);
    m_promptSpectrum.m_values.assign(m_promptSpectrum.m_edges.size(), 0.0);
    m_continuumSpectrum.m_values.assign(m_continuumSpectrum.m_edges.size(), 0.0);
    m_continuumPhotons = 0.0;
    m_continuumEnergy = 0.0;
    m_fissionRate = 0.0;
    m_fissionNeutrons = 0.0;
    m_promptPhotons = 0.0;
    m_built = false;
}

// Per fission the model's photons above the cut; in each bin of the bremsstrahlung binning
// (value k between edges k-1 and k, value 0 below the first edge staying 0) its share.
void CPhotonComputer::addFission(const CIsotopeData& data, double amount) {
    const double fissions = data.getFissionRate() * amount;
    if (!(fissions > 0.0)) {
        return;
    }
    const SPromptFissionModel model =
        PromptFissionModel(data.getIsotope().getAtomicNumber(), data.getIsotope().getMassNumber(),
                           data.getNeutronsPerFission());
    m_fissionRate += fissions;
    m_fissionNeutrons += fissions * data.getNeutronsPerFission();
    m_promptPhotons += fissions * model.m_multiplicity;
    const std::vector<double>& edges = m_promptSpectrum.m_edges;
    for (std::size_t k = 1; k < edges.size() && k < m_promptSpectrum.m_values.size(); ++k) {
        m_promptSpectrum.m_values[k] += fissions * model.photonsBetween(edges[k - 1], edges[k]);
    }
}

// Activity times photons per decay: the whole spectrum in the totals, and each of its bins
// shared among the bins of the bremsstrahlung binning in proportion to their overlap (value k
// between edges k-1 and k; the photons are spread evenly inside a bin of the data). A nuclide
// without a half-life has no activity.
void CPhotonComputer::addGammaContinuum(const CIsotopeData& data, double amount) {
    if (!(data.getHalflife() > 0.0) || !(amount > 0.0)) {
        return;
    }
    const SGammaContinuum& spectrum = data.getGammaContinuum();
    const double decays = data.getDecayRate() * amount;
    m_continuumPhotons += decays * spectrum.totalPhotons();
    m_continuumEnergy += decays * spectrum.totalEnergy();
    AddOverlaps(spectrum.m_binEdges, spectrum.m_photons, decays, m_continuumSpectrum);
}

void CPhotonComputer::setBremMatrix(int atomicNumber) {
    if (atomicNumber != m_bremMatrix && m_built) {
        forgetGammas();
    }
    m_bremMatrix = atomicNumber;
}

// Mass fractions w = n M / sum n M over atomic weights A = M give sum(w Z^2 / A) /
// sum(w Z / A) = sum(n Z^2) / sum(n Z), n the atoms of each nuclide (its own mass cancels).
double CPhotonComputer::inputEffectiveZ() const {
    std::vector<SMaterialElement> elements;
    for (const auto& [isotope, amount] : m_decayComputer.getInputMixture()) {
        const CIsotopeData* data = m_decayComputer.getIsotopeData(isotope);
        const double mass = data != nullptr && data->getAtomicMass() > 0.0
                                ? data->getAtomicMass()
                                : static_cast<double>(isotope.getMassNumber());
        elements.push_back({isotope.getAtomicNumber(), mass, amount * mass});
    }
    const double z = ThickTargetEffectiveZ(elements);
    return std::isfinite(z) ? z : 0.0;
}

// The fold of one emitter's electrons is the same at every age and for every amount: it is
// kept for the next build in the same matrix on the same edges. Bin j of the fold, from edge
// j to edge j + 1, is value j + 1 of the spectrum (value 0 lies below the first edge). Kramers'
// spectrum goes as 1/k, so its photons below any energy are without bound: they are counted,
// like the converted spectrum's, from its first edge on (the edges below it raised to it).
void CPhotonComputer::addElectronBrem(const std::shared_ptr<const SElectronSpectrum>& electrons,
                                      const std::vector<double>& convertedEdges, double weight) {
    const std::vector<double>& edges = m_bremSpectrum.m_edges;
    std::vector<double>& target = m_bremSpectrum.m_values;
    if (!(weight > 0.0) || convertedEdges.empty()) {
        return;
    }
    ++m_electronEmitters;
    if (edges.size() < 2 || target.size() < edges.size()) {
        return;
    }
    // A binning far finer than the emitter's converted spectrum (a tally deck of many thousand
    // bins) gains nothing from a fold bin by bin, whose cost grows with the bins: the spectrum
    // is folded on the converted grid and shared out by overlap, which keeps every photon.
    const bool onConvertedGrid = edges.size() > kDirectFoldBinsAtMost + 1;
    auto fold = m_folds.find(electrons);
    if (fold == m_folds.end()) {
        const double lowest = convertedEdges.front();
        std::vector<double> counted = onConvertedGrid ? convertedEdges : edges;
        for (double& edge : counted) {
            edge = std::max(edge, lowest);
        }
        fold = m_folds
                   .emplace(electrons,
                            ThickTargetOfElectrons(*electrons, m_bremEffectiveZ, counted).photons)
                   .first;
    }
    if (onConvertedGrid) {
        AddOverlaps(convertedEdges, fold->second, weight, m_bremSpectrum);
    } else {
        for (std::size_t j = 0; j < fold->second.size() && j + 1 < target.size(); ++j) {
            target[j + 1] += weight * fold->second[j];
        }
    }
    AddOverlaps(electrons->internalEdges, electrons->internalPhotons, weight, m_bremSpectrum);
}

double CPhotonComputer::getBremIntensity() const {
    if (m_bremSpectrum.m_cumulative.empty() || !m_sampleBrem) {
        return 0.0;
    }
    return m_bremSpectrum.m_cumulative.back();
}

CPhotonComputer::CPhotonIterator CPhotonComputer::beginGammas() const {
    return CPhotonIterator(m_gammaList.begin(), m_gammaList.end(), &m_decayComputer);
}

CPhotonComputer::CPhotonIterator CPhotonComputer::endGammas() const {
    return CPhotonIterator();
}

CPhotonComputer::CPhotonIterator CPhotonComputer::beginSelectedGammas() const {
    return CPhotonIterator(m_selectedGammas.begin(), m_selectedGammas.end(), &m_decayComputer);
}

CPhotonComputer::CPhotonIterator CPhotonComputer::endSelectedGammas() const {
    return CPhotonIterator();
}

}  // namespace ostrel
