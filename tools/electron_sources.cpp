// The electrons of a decay: beta branches and their shapes, discrete electrons, captures.
#include "electron_sources.h"

#include <algorithm>
#include <cmath>

namespace ostrel::convert {

namespace {

constexpr double kKeVPerEV = 1e-3;
constexpr double kAnnihilationThreshold = 1021.99790;  // 2 m_e c^2, keV (CODATA 2018)
// K binding of the daughter, hydrogen-like with the screened charge Z - 1 (Moseley):
// 13.6057 eV (Z - 1)^2, within 20 % of the measured value, a few keV against the decay
// energies that radiate.
constexpr double kRydbergKeV = 13.6057e-3;
constexpr int kStypBetaMinus = 1;
constexpr int kStypPositron = 2;
constexpr int kStypElectrons = 8;
constexpr int kBisectionSteps = 60;

int uniqueOrderOf(double type) {
    // TYPE 2 and 3 are the unique first- and second-forbidden transitions.
    const long rounded = std::lround(type);
    return rounded >= 2 && rounded <= 3 ? static_cast<int>(rounded - 1) : 0;
}

double perDecayMean(const std::vector<SBetaBranch>& branches) {
    double intensity = 0.0;
    for (const SBetaBranch& branch : branches) {
        intensity += branch.intensity;
    }
    return CBremsstrahlungModel::MeanBetaEnergy(branches) * intensity;
}

// The factor goes on the branches whose shape the evaluation leaves open (allowed or
// non-unique forbidden), the unique ones keeping theirs; on all when every one is unique.
std::vector<SBetaBranch> withSlope(std::vector<SBetaBranch> branches, double slope) {
    const bool anyOpen = std::any_of(branches.begin(), branches.end(),
                                     [](const SBetaBranch& b) { return b.shape.uniqueOrder == 0; });
    for (SBetaBranch& branch : branches) {
        if (!anyOpen || branch.shape.uniqueOrder == 0) {
            branch.shape.slope = slope;
        }
    }
    return branches;
}

// The slope whose mean is the evaluated one, by bisection (the mean rises with the slope),
// clamped to the bounds when even they do not reach it.
double fittedSlope(const std::vector<SBetaBranch>& branches, double target) {
    double low = -kMaxShapeSlope;
    double high = kMaxShapeSlope;
    if (perDecayMean(withSlope(branches, low)) >= target) {
        return low;
    }
    if (perDecayMean(withSlope(branches, high)) <= target) {
        return high;
    }
    for (int step = 0; step < kBisectionSteps && high - low > 1e-6; ++step) {
        const double middle = 0.5 * (low + high);
        (perDecayMean(withSlope(branches, middle)) < target ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

STabulatedBeta tableOf(const SEndfSpectrum& spectrum) {
    // A tabulated spectrum, normalised to 1; times FC it is per decay.
    STabulatedBeta table;
    for (std::size_t i = 0; i < spectrum.continuum->energy.size(); ++i) {
        table.energy.push_back(spectrum.continuum->energy[i] * kKeVPerEV);
        table.density.push_back(spectrum.continuum->density[i] * spectrum.fc / kKeVPerEV);
    }
    table.rangeEnds = spectrum.continuum->rangeEnds;
    table.interpolation = spectrum.continuum->interpolation;
    return table;
}

double tableMean(const STabulatedBeta& table) {
    SElectronSources sources;
    sources.tables.push_back(table);
    const SBremSpectrum spectrum = CBremsstrahlungModel(1.0).compute(sources);
    return spectrum.betaEnergy;
}

void addBetaSpectrum(const SEndfDecayFile& file, const SEndfSpectrum& spectrum,
                     SNuclideElectrons& out) {
    const bool positron = spectrum.styp == kStypPositron;
    const int z = file.atomicNumber();
    SBetaSpectrumFit fit;
    fit.styp = spectrum.styp;
    fit.evaluatedMean = spectrum.erav * kKeVPerEV;
    if (spectrum.continuum && !positron) {
        const STabulatedBeta table = tableOf(spectrum);
        fit.tabulated = true;
        fit.shapeMean = fit.fittedMean = tableMean(table);
        out.sources.tables.push_back(table);
        out.fits.push_back(fit);
        return;
    }
    std::vector<SBetaBranch> branches;
    for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
        SBetaBranch branch;
        branch.positron = positron;
        branch.massNumber = file.massNumber();
        branch.shape.uniqueOrder = uniqueOrderOf(entry.type);
        if (positron) {
            // ER of an EC/beta+ branch is its decay energy and RIS its positrons (ENDF-6
            // Formats Manual, 8.4); a positron gets what is left after the rest energy of
            // the positron and the electron shed by the daughter atom.
            branch.endpoint = entry.energy * kKeVPerEV - kAnnihilationThreshold;
            branch.intensity = spectrum.fd * entry.ris;
            branch.daughterZ = z - 1;
            const double captures = spectrum.fd * (entry.ri - entry.ris);
            const double bindingK = kRydbergKeV * (z - 2) * (z - 2);
            const double photonTop = entry.energy * kKeVPerEV - bindingK;
            if (captures > 0.0 && photonTop > 0.0) {
                out.sources.captures.push_back({photonTop, captures});
            }
        } else {
            branch.endpoint = entry.energy * kKeVPerEV;
            branch.intensity = spectrum.fd * entry.ri;
            branch.daughterZ = z + 1;
        }
        if (branch.endpoint > 0.0 && branch.intensity > 0.0) {
            ++fit.branches;
            if (branch.shape.uniqueOrder > 0) {
                ++fit.uniqueBranches[branch.shape.uniqueOrder - 1];
            }
            branches.push_back(branch);
        }
    }
    if (branches.empty()) {
        return;
    }
    fit.shapeMean = fit.fittedMean = perDecayMean(branches);
    if (fit.evaluatedMean > 0.0 &&
        std::abs(fit.shapeMean / fit.evaluatedMean - 1.0) > kMeanTolerance) {
        fit.slope = fittedSlope(branches, fit.evaluatedMean);
        branches = withSlope(branches, fit.slope);
        fit.fittedMean = perDecayMean(branches);
    }
    out.sources.branches.insert(out.sources.branches.end(), branches.begin(), branches.end());
    out.fits.push_back(fit);
}

}  // namespace

SNuclideElectrons CollectElectrons(const SEndfDecayFile& file) {
    SNuclideElectrons out;
    for (const SEndfSpectrum& spectrum : file.spectra) {
        if (spectrum.styp == kStypBetaMinus || spectrum.styp == kStypPositron) {
            addBetaSpectrum(file, spectrum, out);
        } else if (spectrum.styp == kStypElectrons) {
            for (const SEndfDiscreteEntry& entry : spectrum.discrete) {
                const double intensity = spectrum.fd * entry.ri;
                const double energy = entry.energy * kKeVPerEV;
                if (intensity > 0.0 && energy > 0.0) {
                    out.sources.electrons.push_back({energy, intensity});
                }
            }
        }
    }
    return out;
}

}  // namespace ostrel::convert
