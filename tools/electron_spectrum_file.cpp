// Writer of the electron spectrum files (ID.ELE) and the README's words on them.
#include "electron_spectrum_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data_directory_writer.h"
#include "fixed_columns.h"
#include "photon/thick_target.h"

namespace ostrel::convert {

namespace {

// The README text at the end of this file states the same layout in words (seven numbers to a
// line, fields of 11 columns, counts in columns 1-11), so a change to these widths has to be made
// there too.
constexpr std::size_t kPerLine = kElectronNumbersPerLine;
constexpr std::size_t kFieldWidth = kElectronFieldWidth;
constexpr int kDigits = 5;
constexpr std::size_t kCountWidth = kElectronCountWidth;
// Offsets in a line count from 0, so the words start in the 13th column, clear of the count.
constexpr std::size_t kCountTitleColumn = 12;

std::string line(const CFixedLine& fixed) {
    return fixed.str() + "\n";
}

std::string line(const std::string& text) {
    return text + "\n";
}

// The pattern must take exactly one double. snprintf cuts longer text off at 63 characters;
// "%.6g", used for the totals, stays far below that.
std::string formatted(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Puts perLine values on a row and the remainder on a shorter last row: 16 values at 7 to a line
// give rows of 7, 7 and 2. No values give no text, so a section can consist of its title alone.
// perLine must not be 0, because i would then never advance.
std::string rowsOf(const std::vector<double>& values, std::size_t perLine) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); i += perLine) {
        CFixedLine fixed;
        for (std::size_t k = 0; k < perLine && i + k < values.size(); ++k) {
            // Each number is given one column less than its field, which keeps neighbours apart:
            // with fields of 11, numbers start at offsets 0, 11, 22 and get 10 columns each.
            fixed.number(k * kFieldWidth, values[i + k], kFieldWidth - 1, kDigits);
        }
        text += line(fixed);
    }
    return text;
}

std::string countLine(std::size_t count, const char* what) {
    return line(
        CFixedLine().text(0, std::to_string(count), kCountWidth).text(kCountTitleColumn, what));
}

// Copies only the branches and tables, so that a conversion electron or a capture with more energy
// than the highest beta has no say in where the beta grid ends.
double betaTop(const SElectronSources& sources) {
    SElectronSources betas;
    betas.branches = sources.branches;
    betas.tables = sources.tables;
    return CBremsstrahlungModel::TopEnergy(betas);
}

// The grid of the folded beta spectrum: 0, the source bin edges below the highest beta
// energy, that energy and every branch's endpoint, where the spectrum has a kink; between
// them the spectrum is smooth and its square root nearly linear.
std::vector<double> betaGrid(const SPlannedNuclide& nuclide) {
    const SElectronSources& sources = nuclide.electrons.sources;
    const double top = betaTop(sources);
    std::vector<double> grid;
    // Without betas the grid stays empty: the file then gives 0 beta spectrum points and no rows
    // of energies. The negated test also catches a NaN.
    if (!(top > 0.0)) {
        return grid;
    }
    grid.push_back(0.0);
    for (const double edge : CBremsstrahlungModel::SourceBinEdges(top)) {
        // Strictly below, because the top itself is added once after the loop.
        if (edge < top) {
            grid.push_back(edge);
        }
    }
    grid.push_back(top);
    for (const SBetaBranch& branch : sources.branches) {
        // Takes the same branches as carry betas, those with positive intensity and endpoint. With
        // endpoints of 300 and 1000 keV and a top of 1000, only 300 is added here.
        if (branch.intensity > 0.0 && branch.endpoint > 0.0 && branch.endpoint < top) {
            grid.push_back(branch.endpoint);
        }
    }
    // Endpoints were appended after the top and may coincide with a bin edge. Sorting has to come
    // first, since unique drops only equal neighbours.
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    return grid;
}

// All nine values share one row, wider than the other sections' rows, in the order the README
// gives. A spectrum of STYP 1 with three branches, one of them first-forbidden unique, begins 1,
// 3, 1, 0. A tabulated spectrum has 0 branches and slope 0, and its last field is 1.
std::string fitRow(const SBetaSpectrumFit& fit) {
    const std::vector<double> values = {static_cast<double>(fit.styp),
                                        static_cast<double>(fit.branches),
                                        static_cast<double>(fit.uniqueBranches[0]),
                                        static_cast<double>(fit.uniqueBranches[1]),
                                        fit.evaluatedMean,
                                        fit.shapeMean,
                                        fit.fittedMean,
                                        fit.slope,
                                        fit.tabulated ? 1.0 : 0.0};
    return rowsOf(values, values.size());
}

}  // namespace

std::string ElectronSpectrumFileName(const SPlannedNuclide& nuclide) {
    return NuclideId(nuclide.isotope) + ".ELE";
}

std::string ElectronSpectrumFileText(const SPlannedNuclide& nuclide) {
    const SBremSpectrum& brem = nuclide.brem;
    const SElectronSources& sources = nuclide.electrons.sources;
    const std::vector<double> grid = betaGrid(nuclide);
    // Evaluated on the very grid that is written, so that energies and densities pair up by
    // position under the one count.
    const std::vector<double> density = CBremsstrahlungModel::BetaDensity(sources, grid);
    std::string text =
        line("Electrons of " + nuclide.isotope.toString() + " (" + nuclide.sourceFile +
             ") per decay, for the thick-target " + "bremsstrahlung in any matrix (README)");
    text +=
        line("Betas " + formatted("%.6g", brem.betas) + " per decay, " +
             formatted("%.6g", brem.betaEnergy) + " keV; discrete electrons " +
             formatted("%.6g", brem.electrons) + ", " + formatted("%.6g", brem.electronEnergy) +
             " keV; internal bremsstrahlung " + formatted("%.6g", brem.internalEnergy) + " keV");
    text += countLine(grid.size(), "Beta spectrum points");
    text += countLine(sources.electrons.size(), "Discrete electron energies");
    text += countLine(brem.internalPhotons.size(), "Internal bremsstrahlung bins");
    text += countLine(nuclide.electrons.fits.size(), "Beta spectra");
    text += line(kElectronBetaEnergies);
    text += rowsOf(grid, kPerLine);
    text += line(kElectronBetaDensities);
    text += rowsOf(density, kPerLine);
    text += line(kElectronDiscrete);
    for (const SDiscreteElectrons& electrons : sources.electrons) {
        text += rowsOf({electrons.energy, electrons.intensity}, 2);
    }
    text += line(kElectronInternalEdges);
    // The boundaries are written only when there are bins, so that a count of 0 goes with two
    // empty sections; otherwise there is one boundary more than the count says.
    text += rowsOf(brem.internalPhotons.empty() ? std::vector<double>() : brem.edges, kPerLine);
    text += line(kElectronInternalPhotons);
    text += rowsOf(brem.internalPhotons, kPerLine);
    text += line(kElectronShapes);
    // A beta spectrum without a usable branch has no row here, because addBetaSpectrum returns
    // before it records a fit.
    for (const SBetaSpectrumFit& fit : nuclide.electrons.fits) {
        text += fitRow(fit);
    }
    return text;
}

// The text is fixed and does not follow the code: the 0.5 % restates kMeanTolerance, the limits of
// b restate kMaxShapeSlope, and the section order restates ElectronSpectrumFileText. Change them
// together.
std::string ElectronSpectrumReadmeSection() {
    return R"(Electrons and beta shapes
- Beta shapes: N(W) ~ F(Z', W) p W (W0 - W)^2 C(W), W the total energy in m_e c^2. F is the
  relativistic Fermi function F0 of a point nucleus at the nuclear radius R = 1.2 A^(1/3) fm,
  4 (2pR)^(2(gamma-1)) exp(pi y) |Gamma(gamma + i y)|^2 / Gamma(2 gamma + 1)^2, times the
  finite-size correction L0 (D.H. Wilkinson, Nucl. Instrum. Meth. A290 (1990) 509) and
  Rose's screening shift V0 = 1.45 alpha^2 Z'^(4/3) (M.E. Rose, Phys. Rev. 49 (1936) 727);
  H. Behrens and W. Buehring, Electron Radial Wave Functions and Nuclear Beta-decay (Oxford
  1982). C(W) from the branch's TYPE in the evaluation (the ENSDF forbiddenness 1U, 2U): TYPE
  2, first-forbidden unique, C = q^2 + lambda_2 p^2; TYPE 3, second-forbidden unique,
  C = q^4 + 10/3 lambda_2 q^2 p^2 + lambda_3 p^4, q = W0 - W, lambda_k = F_(k-1) / F0 from
  the Coulomb functions (E.J. Konopinski, The Theory of Beta Radioactivity, Oxford 1966);
  TYPE 1 (allowed, or forbidden non-unique, which the evaluation gives no factor for): C = 1.
- Where the branches of a spectrum (STYP 1 or 2) then miss its evaluated mean energy ERAV
  (per decay: FD x RI, or FD x RIS for positrons, times each branch's mean) by more than
  0.5 %, its TYPE 1 branches (all of them, when all are unique) take an empirical factor
  exp(b T / E0), one b for the spectrum fitted to ERAV within -4 <= b <= 4. A tabulated
  spectrum is used as given.
- Discrete electrons: every conversion and Auger electron of STYP 8, FD x RI per decay,
  slowing down in the matrix like a beta of that energy.
- Internal bremsstrahlung, added to ID.BRM whatever the matrix: of every beta and positron
  (J.K. Knipp and G.E. Uhlenbeck, Physica 3 (1936) 425; F. Bloch, Phys. Rev. 50 (1936) 272),
  Phi(W, k) = alpha p' / (pi p k) [(W^2 + W'^2) / (W p') ln(W' + p') - 2], W' = W - k,
  folded over the beta spectrum; of electron capture, FD x (RI - RIS) of each STYP 2 branch,
  all counted as 1s captures (P. Morrison and L.I. Schiff, Phys. Rev. 58 (1940) 24),
  dN/dk = alpha k (k0 - k)^2 / (pi m_e^2 k0^2), k0 the decay energy less the K binding
  (13.6 eV (Z' - 1)^2).
- ID.ELE, one per nuclide with an ID.BRM: the electrons behind it, per decay of the nuclide,
  for a thick-target spectrum in another matrix. Line 1 names the nuclide, line 2 its totals;
  lines 3 to 6 are counts (columns 1-11) of the beta spectrum points n, the discrete electron
  energies m, the internal bremsstrahlung bins b and the beta spectra s. Then, each after its
  title line: the n beta energies (keV, from 0 to the highest endpoint: the bin edges of
  ID.BRM and every branch's endpoint) and the n densities of the folded beta spectrum (betas
  per decay per keV; between the points its square root is linear, which follows the
  (E0 - T)^2 fall at an endpoint), seven
  numbers to a line in fields of 11 columns; m lines of energy (keV) and electrons per decay;
  b + 1 bin boundaries (keV) and b values of the internal bremsstrahlung (photons per decay in
  the bin, not scaled like ID.BRM); s lines of shape choices: STYP, branches, first- and
  second-forbidden unique branches, ERAV, the shapes' mean, the mean written (keV per decay),
  b, and 1 for a tabulated spectrum. ID.BRM = thick-target spectrum of these electrons in the
  matrix + the internal bremsstrahlung, scaled as its header says.
)";
}

}  // namespace ostrel::convert
