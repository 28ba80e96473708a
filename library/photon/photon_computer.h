// CPhotonComputer: the gamma-ray source of an aged mixture (lines, bremsstrahlung, sampling).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "decay/decay_computer.h"
#include "nuclide/decay_mode.h"
#include "nuclide/isotope.h"
#include "nuclide/photon.h"
#include "photon/guide_table.h"
#include "photon/uniform_deviate.h"

namespace ostrel {

// The reason computeGammas refuses intensities beyond the range of double.
constexpr const char* kIntensityNotFinite = "a gamma-ray intensity is not a finite number";

// Energies in keV; intensities in photons per second per gram of the input material.
class CPhotonComputer {
  public:
    // A fixed underlying type: a subject passed as any int (an older caller's code) is a value
    // of the type, and one other than BREM is the line binning.
    enum EBinSubject : int { BREM = 0, LINES = 1 };

    class CPhotonIterator;
    // The sets of decays the lines of one table share, and the origins of each set, worked
    // out when a line view first asks for them (photon/line_origins.h).
    class CLineOrigins;

    // What the emitters of a set of decays give every line of theirs: the emitters, the input
    // nuclides they descend from (as the decay engine's solutions record them) and the text
    // made of the two.
    struct SLineOrigin {
        std::set<CIsotope> m_parents;
        std::shared_ptr<const std::set<CIsotope>> m_chainParents;
        std::string m_description;
    };

    // One line of the line table.
    class CGammaEntryPrivate {
      public:
        static bool EnergyCompare(const CGammaEntryPrivate* a, const CGammaEntryPrivate* b);
        // Inline: the sort of a large table by intensity makes a million comparisons.
        static bool IntensityCompare(const CGammaEntryPrivate* a, const CGammaEntryPrivate* b) {
            return a->m_intensity > b->m_intensity;
        }

        // Every (emitter, daughter) decay that contributes photons to the line.
        const std::set<std::pair<CIsotope, CIsotope>>& decays() const;

        double m_energy = 0.0;
        double m_intensity = 0.0;
        // The kinds of the photons at this energy (gamma rays, X-rays, annihilation).
        PhotonKinds m_kinds = 0;
        // The line's set of decays among those its table keeps, shared by the lines of the
        // same decays, as are their origins.
        const CLineOrigins* m_origins = nullptr;
        std::uint32_t m_decaySet = 0;
    };

    // A binned spectrum. m_values has one entry per edge: entry 0 stands below the first
    // edge and stays 0, entry k >= 1 is the content of the bin from edge k-1 to edge k.
    class CBinnedData {
      public:
        // -1 below the first edge (or without edges), k for edge k-1 <= energy < edge k, and
        // the number of edges at or above the last edge.
        int findBin(double energy);

        int m_defined = 0;
        std::vector<double> m_edges;
        std::vector<double> m_values;
        std::vector<double> m_cumulative;  // 0, then running sums of m_values
        double m_total = 0.0;
    };

    // True for a line within m_width keV of m_energy.
    class CLineSelectionCmp {
      public:
        CLineSelectionCmp(double energy, double width) : m_energy(energy), m_width(width) {}
        bool operator()(const CGammaEntryPrivate& line) const;
        bool operator()(const std::pair<const double, CGammaEntryPrivate>& line) const;

        double m_energy;
        double m_width;
    };

    // A view of one line with the nuclides that emit it and the input nuclides they descend
    // from, as the decay engine's solutions give them when the view first asks for them after
    // moving to the line (the table keeps them for every view of the same aging). Views of one
    // table may be used in several threads at once, each view in one thread at a time.
    class CGammaEntry {
      public:
        void newPosition(const CGammaEntryPrivate* line);
        double getEnergy() const;
        double getIntensity() const;
        // Whether the line is a gamma ray, an X-ray or annihilation radiation (a set of
        // EPhotonKind bits: several where photons of several kinds share the energy).
        PhotonKinds getKinds() const;
        const std::set<std::pair<CIsotope, CIsotope>>& getDecays() const;
        const std::set<CIsotope>& getParentIsotopes() const;
        const std::set<CIsotope>& getChainParentIsotopes() const;
        // "[ chain parents ] emitter -> daughter, ...", e.g. "[ Th-228 ] Pb-212 -> Bi-212".
        const std::string& getParentDescription() const;

      private:
        friend class CPhotonIterator;

        // That of the line shown, worked out on first use.
        const SLineOrigin* origin() const;

        const CDecayComputer* m_decayComputer = nullptr;
        const CGammaEntryPrivate* m_entry = nullptr;
        mutable std::shared_ptr<const SLineOrigin> m_origin;
    };

    class CPhotonIterator {
      public:
        using Position = std::vector<const CGammaEntryPrivate*>::const_iterator;

        CPhotonIterator() = default;
        CPhotonIterator(Position begin, Position end, const CDecayComputer* decayComputer);

        bool isValid() const;
        bool operator==(const CPhotonIterator& other) const;
        bool operator!=(const CPhotonIterator& other) const { return !(*this == other); }
        CPhotonIterator& operator++();
        const CGammaEntry& operator*() const { return m_entry; }
        const CGammaEntry* operator->() const { return &m_entry; }

      private:
        // Moves the entry to the line at the current position, or to no line.
        void showCurrentLine();

        CGammaEntry m_entry;
        Position m_position{};
        Position m_end{};
        const CDecayComputer* m_decayComputer = nullptr;
    };

    explicit CPhotonComputer(const CDecayComputer& decayComputer);
    ~CPhotonComputer();
    CPhotonComputer(const CPhotonComputer&) = delete;
    CPhotonComputer& operator=(const CPhotonComputer&) = delete;

    // Throws COstrelException, leaving no table, for an input that weighs nothing and for
    // intensities (a line, a spectrum bin or their totals) beyond the range of double (then
    // with kIntensityNotFinite as its reason).
    // Builds the line table on first use and again after each new aging of the decay engine
    // (a rebuild empties the selection and the binned spectra' contents and invalidates every
    // iterator and line view of the old table), then sorts it: 0 by energy, 1 by intensity.
    // The bremsstrahlung is added to its binning during each build: it counts (getBrem,
    // getBremIntensity, sampling) only when setBinning(BREM, ...) was called before the build,
    // and covers only the range of that binning's edges.
    void computeGammas(int sortOrder);
    int getNGammas() const { return static_cast<int>(m_gammaList.size()); }
    void setLinesRange(double low, double high);
    void getLinesRange(double& low, double& high) const;

    CPhotonIterator beginGammas() const;
    CPhotonIterator endGammas() const;
    CPhotonIterator beginSelectedGammas() const;
    CPhotonIterator endSelectedGammas() const;

    // BREM: before the first computeGammas (see there); LINES: before each selectGammas.
    void setBinning(EBinSubject subject, const std::vector<double>& edges);
    void setBinning(EBinSubject subject, const double* edges, int count);
    void selectGammas(const std::vector<double>& energies, double width);
    void selectGammas(const double* energies, int count, double width);
    template <typename Iterator>
    void selectGammas(Iterator first, Iterator last, double width);

    // The selection selectGammas would make, the engine left as it is: the lines within width
    // keV of any energy (each once, ascending energy), and every other line binned on the
    // gamma-line binning (its edges, contents from 0).
    void selectedLines(const std::vector<double>& energies, double width,
                       std::vector<const CGammaEntryPrivate*>& selected, CBinnedData& binned) const;
    // The lines of the table in its current order (computeGammas' sort order).
    const std::vector<const CGammaEntryPrivate*>& getGammaList() const { return m_gammaList; }

    const CBinnedData& getBinnedGammas() const { return m_binnedGammas; }
    const CBinnedData& getBrem() const { return m_bremSpectrum; }
    double getLineIntensity() const { return m_lineIntensity; }
    double getBremIntensity() const;

    // Spontaneous fission of the aged mixture, per second per gram of the input material:
    // fissions, neutrons (the evaluation's total nu-bar, MT 452, times fissions), and the prompt
    // photons above kPromptFissionCut (prompt_fission.h), the whole model spectrum whatever the
    // binning.
    double getFissionRate() const { return m_fissionRate; }
    double getFissionNeutrons() const { return m_fissionNeutrons; }
    double getPromptFissionIntensity() const { return m_promptPhotons; }
    // The prompt photons on the bremsstrahlung binning (edges and entry layout of getBrem),
    // a continuum of its own that sampling draws from like the bremsstrahlung; empty
    // without that binning.
    const CBinnedData& getPromptFission() const { return m_promptSpectrum; }

    // The continuous gamma spectra of the aged emitters (the evaluation's STYP 0 continua:
    // activity times photons per decay), per second per gram of the input material: the photons
    // and their energy (keV) of the whole spectra whatever the binning, and on the
    // bremsstrahlung binning (edges and entry layout of getBrem) a continuum of its own that
    // sampling draws from like the prompt fission photons; empty without that binning.
    double getGammaContinuumIntensity() const { return m_continuumPhotons; }
    double getGammaContinuumEnergy() const { return m_continuumEnergy; }
    const CBinnedData& getGammaContinuum() const { return m_continuumSpectrum; }

    // The matrix the emitters' electrons stop in, for the thick-target part of their
    // bremsstrahlung: an element's atomic number, or 0 (the default) for the input material
    // itself through its effective atomic number (ThickTargetEffectiveZ, stable nuclides
    // included). An emitter whose data carry no electron spectrum (ID.ELE) keeps its converted
    // spectrum whatever the matrix. A new matrix empties a built table, like a new aging.
    void setBremMatrix(int atomicNumber);
    int getBremMatrix() const { return m_bremMatrix; }
    // The effective atomic number the last build stopped the electrons in, and the number of
    // emitters whose bremsstrahlung it computed from their electrons (0: every spectrum is as
    // converted).
    double getBremEffectiveZ() const { return m_bremEffectiveZ; }
    int getElectronEmitters() const { return m_electronEmitters; }

    double getTotalIntensity() const {
        return getLineIntensity() + getBremIntensity() + getPromptFissionIntensity() +
               getGammaContinuumIntensity();
    }
    void sampleBrem(bool on) { m_sampleBrem = on; }
    bool sampleBrem() const { return m_sampleBrem; }

    // A photon energy drawn from the source: with the bremsstrahlung switch on, a spectrum
    // photon with probability B / (L + B + P + C), a prompt fission photon (binned, P) with
    // probability P / (L + B + P + C), a photon of the continuous gamma spectra (binned, C)
    // with probability C / (L + B + P + C), else a line chosen in proportion to its intensity.
    // The result is NaN when the branch drawn has nothing to emit (no line, or no line and no
    // bremsstrahlung, of positive intensity).
    // The generator is any uniform random bit generator (std::mt19937_64, or one of the
    // caller's own), taken by reference as the standard library's distributions take it; each
    // deviate is UniformDeviate(generator). Sampling reads the source only: threads may sample
    // one built source at once, each with a generator of its own.
    template <class URBG, class = std::enable_if_t<IsUniformRandomBitGenerator<URBG>::value>>
    double getPhoton(URBG& generator) const {
        return drawPhoton([&generator] { return UniformDeviate(generator); });
    }
    // Energy, then the momentum E (sin t cos p, sin t sin p, cos t), isotropic.
    template <class URBG, class = std::enable_if_t<IsUniformRandomBitGenerator<URBG>::value>>
    void getFourVector(double* vector, URBG& generator) const {
        drawFourVector(vector, [&generator] { return UniformDeviate(generator); });
    }
    // The same from a function that gives the deviates themselves, uniform on [0, 1): a
    // scripted sequence, or a single-precision source (its deviates are used as floats).
    double getPhoton(double (*random)()) const;
    double getPhoton(float (*random)()) const;
    void getFourVector(double* vector, double (*random)()) const;
    void getFourVector(double* vector, float (*random)()) const;

  private:
    using LineSet = std::set<const CGammaEntryPrivate*>;

    void buildGammas();
    void forgetGammas();
    // m_gammaList in computeGammas' sort orders 0 and 1.
    void listByEnergy();
    void listByIntensity();
    void addBrem(const CDecayMode::CBrem* spectrum, double weight);
    // The thick-target spectrum of an emitter's electrons in the build's matrix above the
    // lowest photon energy (keV) of its converted spectrum (whose edges are given), and their
    // internal bremsstrahlung, times the weight (decays per second per gram of the input).
    void addElectronBrem(const std::shared_ptr<const SElectronSpectrum>& electrons,
                         const std::vector<double>& convertedEdges, double weight);
    // Binnings of up to this many bins get each emitter's thick-target spectrum folded bin by
    // bin; finer ones get it folded on the emitter's converted grid and shared out by overlap.
    static constexpr std::size_t kDirectFoldBinsAtMost = 2000;
    // The effective atomic number of the input material (0 when nothing in it weighs).
    double inputEffectiveZ() const;
    // Fissions, neutrons and prompt photons of one aged nuclide (per second per atom of the
    // input, turned into per gram at the end of the build).
    void addFission(const CIsotopeData& data, double amount);
    // The continuous gamma spectrum of one aged nuclide (per second per atom of the input, like
    // addFission).
    void addGammaContinuum(const CIsotopeData& data, double amount);
    void computeCumulatives();

    // The steps of selectGammas: collect the lines near each requested energy, bin every line
    // that was not collected, then keep the collected lines as the selection.
    void collectLinesNear(double energy, double width, LineSet& chosen) const;
    void binUnselectedLines(const LineSet& chosen, CBinnedData& binned) const;
    void takeSelection(const LineSet& chosen);

    // Sampling from a function giving deviates, double or float (defined below the class).
    template <typename Random>
    double drawPhoton(Random random) const;
    // A photon from a binned continuum, uniform inside the bin its content chose.
    template <typename Random>
    double drawBinned(const CBinnedData& spectrum, const CGuideTable& guide, Random random) const;
    template <typename Random>
    void drawFourVector(double* vector, Random random) const;
    // The entry the inverse-distribution search chose, when it is one of the entries
    // [first, end) that stand for something to emit.
    static int emittingEntry(int chosen, int first, int end, const CGuideTable& guide);

    std::vector<const CGammaEntryPrivate*> m_gammaList;
    int m_gammaOrder = 0;  // the sort order m_gammaList is in (computeGammas' codes)
    // The sampling guides and cumulative sums were built from the lists as they are.
    bool m_guidesCurrent = false;
    std::vector<const CGammaEntryPrivate*> m_selectedGammas;
    CBinnedData m_binnedGammas;
    CBinnedData m_bremSpectrum;
    CBinnedData m_promptSpectrum;
    double m_fissionRate = 0.0;
    double m_fissionNeutrons = 0.0;
    double m_promptPhotons = 0.0;
    CBinnedData m_continuumSpectrum;
    // The bremsstrahlung matrix (setBremMatrix), the effective Z a build used, the emitters it
    // folded, and the folds of each emitter's electrons on the bremsstrahlung edges in that Z
    // (kept across new agings; emptied with a new Z or binning).
    int m_bremMatrix = 0;
    double m_bremEffectiveZ = 0.0;
    int m_electronEmitters = 0;
    double m_foldsZ = 0.0;
    std::map<std::shared_ptr<const SElectronSpectrum>, std::vector<double>> m_folds;
    double m_continuumPhotons = 0.0;
    double m_continuumEnergy = 0.0;  // keV
    const CDecayComputer& m_decayComputer;
    // The line table, one line per energy in ascending energy, and the sets of decays its
    // lines share.
    std::vector<CGammaEntryPrivate> m_lines;
    std::unique_ptr<CLineOrigins> m_origins;
    std::vector<double> m_lineCumulative;
    double m_lineIntensity = 0.0;
    bool m_sampleBrem = true;
    double m_linesLow = 0.0;
    double m_linesHigh = 0.0;
    // The table is built once an aged mixture with entries has been seen, from the decay
    // engine's aging number m_builtFromAging.
    bool m_built = false;
    std::uint64_t m_builtFromAging = 0;
    // Fast inverse-distribution lookup over m_lineCumulative and the spectrum's cumulative
    // list, rebuilt with them in computeCumulatives.
    CGuideTable m_lineGuide;
    CGuideTable m_bremGuide;
    CGuideTable m_promptGuide;
    CGuideTable m_continuumGuide;
    // The energies of m_gammaList in list order, side by side for sampling.
    std::vector<double> m_lineEnergies;
};

// Bins every line on the gamma-line binning, then moves the lines within width keV of any
// requested energy out of the bins into the selection (each line once), ascending energy.
template <typename Iterator>
void CPhotonComputer::selectGammas(Iterator first, Iterator last, double width) {
    m_selectedGammas.clear();
    LineSet chosen;
    for (; first != last; ++first) {
        collectLinesNear(static_cast<double>(*first), width, chosen);
    }
    binUnselectedLines(chosen, m_binnedGammas);
    takeSelection(chosen);
}

// A search outside the cumulative range (a deviate of 1, or below 0, against the generator's
// contract) yields the last, or the first, entry of positive intensity instead of a position
// past the list; -1 when the list has no such entry.
inline int CPhotonComputer::emittingEntry(int chosen, int first, int end,
                                          const CGuideTable& guide) {
    if (chosen >= first && chosen < end) {
        return chosen;
    }
    const int nearest = chosen < first ? guide.firstRising() : guide.lastRising();
    return (nearest >= first && nearest < end) ? nearest : -1;
}

// Inverse-distribution sampling (e.g. L. Devroye, "Non-Uniform Random Variate Generation",
// Springer 1986, section 2.2): one deviate picks lines or bremsstrahlung in proportion to L and
// B, a second picks the line or bin from its cumulative list, and a third places a
// bremsstrahlung photon uniformly inside its bin. The guide tables find the same entry as a
// scan of the cumulative list from its beginning, in constant expected time.
template <typename Random>
double CPhotonComputer::drawPhoton(Random random) const {
    const double u1 = random();
    const double lines = m_lineIntensity;
    const double brem = m_sampleBrem ? m_bremSpectrum.m_total : 0.0;
    const double prompt = m_promptSpectrum.m_total;
    const double continuum = m_continuumSpectrum.m_total;
    const double r = u1 * (lines + brem + prompt + continuum);

    // The continuous gamma spectra come last, drawn only when they have content, so a source
    // without them samples as before.
    if (continuum > 0.0 && r >= lines + brem + prompt) {
        return drawBinned(m_continuumSpectrum, m_continuumGuide, random);
    }

    // The prompt fission continuum follows the lines and the bremsstrahlung; it is drawn only
    // when it has content, so a source without fission samples as before.
    if (prompt > 0.0 && r >= lines + brem) {
        return drawBinned(m_promptSpectrum, m_promptGuide, random);
    }
    // A spectrum without content has nothing to emit, so the bremsstrahlung branch needs B > 0
    // (otherwise reached only by u1 = 1 or an empty source).
    if (r < lines || !m_sampleBrem || !(brem > 0.0)) {
        const double u2 = random();
        const int chosen = m_lineGuide.find(u2 * lines);
        const int line =
            emittingEntry(chosen, 0, static_cast<int>(m_lineEnergies.size()), m_lineGuide);
        return line < 0 ? std::numeric_limits<double>::quiet_NaN()
                        : m_lineEnergies[static_cast<std::size_t>(line)];
    }

    return drawBinned(m_bremSpectrum, m_bremGuide, random);
}

// Value i of a spectrum is the content of the bin from edge i-1 to edge i; value 0 stands
// below the first edge and is never drawn.
template <typename Random>
double CPhotonComputer::drawBinned(const CBinnedData& spectrum, const CGuideTable& guide,
                                   Random random) const {
    const double u2 = random();
    const std::vector<double>& edges = spectrum.m_edges;
    const int chosen = guide.find(u2 * spectrum.m_total);
    const int bin = emittingEntry(chosen, 1, static_cast<int>(edges.size()), guide);
    const double u3 = random();
    if (bin < 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double low = edges[static_cast<std::size_t>(bin) - 1];
    const double high = edges[static_cast<std::size_t>(bin)];
    return low + u3 * (high - low);
}

// Isotropic direction: cos(theta) uniform on (-1, 1], phi uniform on [0, 2 pi).
template <typename Random>
void CPhotonComputer::drawFourVector(double* vector, Random random) const {
    const double pi = 4.0 * std::atan(1.0);
    vector[0] = drawPhoton(random);
    const auto u = random();
    // For a float generator 2u is formed in float, where doubling is exact.
    vector[3] = 1.0 - 2 * u;
    const double phi = (2.0 * pi) * random();
    const double transverse = vector[0] * std::sqrt(1.0 - vector[3] * vector[3]);
    vector[1] = transverse * std::cos(phi);
    vector[2] = transverse * std::sin(phi);
    vector[3] = vector[3] * vector[0];
}

}  // namespace ostrel
