// Thick-target bremsstrahlung: Koch-Motz yield, Kramers fold, effective Z, ID.ELE reader.
#include "photon/thick_target.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "nuclide/ostrel_exception.h"

namespace ostrel {

// Turns an electron spectrum into the bremsstrahlung photons its electrons give per energy bin.
// ReadElectronSpectrumFile walks the text file strictly from top to bottom through CLineReader,
// using the counts near the top to size each later block, and any mismatch ends in a
// CDataFileError. ThickTargetOfElectrons then changes the beta densities into weighted energy
// groups by quadrature, appends the discrete electrons and hands all of them to
// ThickTargetPhotons, which weights each group by RadiativeYield. The atomic number is the
// caller's to give; ThickTargetEffectiveZ works one out for a mixture. Nothing is kept between
// calls.
const char* const kElectronBetaEnergies = "Beta energies (keV)";
const char* const kElectronBetaDensities = "Betas per decay per keV";
const char* const kElectronDiscrete = "Discrete electrons: energy (keV), electrons per decay";
const char* const kElectronInternalEdges = "Internal bremsstrahlung bin boundaries (keV)";
const char* const kElectronInternalPhotons = "Internal bremsstrahlung photons per decay";
const char* const kElectronShapes =
    "Beta spectra: STYP, branches, first- and second-forbidden unique, ERAV, mean of the "
    "shapes, mean written (keV per decay), fitted slope b, tabulated (1)";

namespace {

constexpr double kYieldPerZMeV = 6e-4;  // Koch and Motz 1959, as quoted by Attix
constexpr double kKeVPerMeV = 1000.0;

// Four-point Gauss-Legendre rule on [-1, 1] (Abramowitz and Stegun, Table 25.4).
constexpr std::array<double, 4> kNodes = {-0.861136311594052575, -0.339981043584856265,
                                          0.339981043584856265, 0.861136311594052575};
// The weights sum to 2, the length of [-1, 1], so multiplying them by half a piece's width makes
// them sum to that width.
constexpr std::array<double, 4> kWeights = {0.347854845137453857, 0.652145154862546143,
                                            0.652145154862546143, 0.347854845137453857};

// A field of blanks around one finite decimal number (a leading '+' allowed, as strtod takes
// it), by std::from_chars: the same correctly rounded value as strtod, several times faster
// (a library holds some two thousand of these files).
std::optional<double> fieldNumber(std::string_view field) {
    // std::from_chars does not skip leading blanks, so they are passed over here; an empty or
    // all-blank field counts as no number, not as 0.
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const char* start = field.data() + first;
    const char* const end = field.data() + field.size();
    // std::from_chars refuses a leading '+', so it is stepped over. The test for '-' keeps "+-5"
    // from being read as -5.
    if (*start == '+' && start + 1 < end && *(start + 1) != '-') {
        ++start;
    }
    double value = 0.0;
    const auto [next, error] = std::from_chars(start, end, value);
    // std::from_chars also accepts "inf" and "nan", hence the finite test. Only blanks may follow
    // the number: "1.5  " passes and "1.5x" does not.
    if (error != std::errc() || !std::isfinite(value) ||
        std::any_of(next, end, [](char c) { return c != ' '; })) {
        return std::nullopt;
    }
    return value;
}

// Lines of one file, with the number of the line last read for messages.
class CLineReader {
  public:
    explicit CLineReader(const std::string& path) : m_path(path), m_in(path) {
        if (!m_in) {
            throw CDataFileError(path + ": cannot open the electron spectrum file");
        }
    }

    std::string next(const char* expected) {
        std::string line;
        // A failed read leaves m_line alone, so the message names the last line that was really
        // read.
        if (!std::getline(m_in, line)) {
            fail(std::string("the file ends where ") + expected + " should follow");
        }
        ++m_line;
        // Files with CR LF line ends can keep the '\r' after getline; left in place, it would
        // break the exact title comparison and the last field of a line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }

    void title(const char* title) {
        const std::string line = next(title);
        if (line != title) {
            fail("expected the line \"" + std::string(title) + "\", found \"" + line + "\"");
        }
    }

    long count(const char* what) {
        const std::string line = next(what);
        const std::string field = line.substr(0, kElectronCountWidth);
        char* end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        // Refuses a field without digits, a negative count and anything but blanks after the
        // digits: "12.5" stops at the point and fails.
        if (end == field.c_str() || value < 0 ||
            field.find_first_not_of(' ', static_cast<std::size_t>(end - field.c_str())) !=
                std::string::npos) {
            fail(std::string("the count of ") + what + " is not a number of 0 or more: \"" + field +
                 "\"");
        }
        return value;
    }

    // count numbers, perLine to a line in fields of kElectronFieldWidth columns.
    std::vector<double> numbers(long count, int perLine, const char* what) {
        std::vector<double> values;
        // A count of 0 reads no line, so the next title must follow at once. With 10 numbers at 7
        // to a line, two lines are read and the second gives 3; whatever stands after the last
        // wanted field is ignored.
        while (static_cast<long>(values.size()) < count) {
            const std::string line = next(what);
            for (int k = 0; k < perLine && static_cast<long>(values.size()) < count; ++k) {
                const std::size_t column = static_cast<std::size_t>(k * kElectronFieldWidth);
                // substr throws when its start lies past the end, so a line that is too short
                // gives an empty field instead, which fieldNumber refuses and fail reports with
                // its position.
                const std::string_view field =
                    column < line.size()
                        ? std::string_view(line).substr(column, kElectronFieldWidth)
                        : std::string_view();
                const std::optional<double> value = fieldNumber(field);
                if (!value) {
                    fail(std::string(what) + ": field " + std::to_string(k + 1) +
                         " is not a number: \"" + std::string(field) + "\"");
                }
                values.push_back(*value);
            }
        }
        return values;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw CDataFileError(m_path + ":" + std::to_string(m_line) + ": " + what);
    }

  private:
    std::string m_path;
    std::ifstream m_in;
    int m_line = 0;
};

void checkAscending(const CLineReader& reader, const std::vector<double>& values,
                    const char* what) {
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Equal neighbours are refused too: addBetaGroups divides by the distance between
        // neighbouring beta energies. The reported line is the last one of the block, not
        // necessarily the one holding the value.
        if (!(values[i] > values[i - 1])) {
            reader.fail(std::string(what) + " not ascending: " + std::to_string(values[i - 1]) +
                        " then " + std::to_string(values[i]));
        }
    }
}

// Gauss nodes of the beta spectrum, its square root linear between its points (which follows
// the (E0 - T)^2 fall at each endpoint, a point of the grid), on pieces split at the bin
// edges (the photons of a bin have a kink in T at each edge).
void addBetaGroups(std::vector<SElectronGroup>& groups, const SElectronSpectrum& spectrum,
                   const std::vector<double>& edges) {
    const std::vector<double>& x = spectrum.betaEnergies;
    const std::vector<double>& y = spectrum.betaDensities;
    // Writing the test as i + 1 < size keeps an empty grid from wrapping around; fewer than two
    // points give no groups. The densities must be as many as the energies, which the file reader
    // ensures by using one count for both.
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        std::vector<double> cuts = {x[i]};
        // Only edges strictly inside the interval become cuts, so no piece has zero width. Points
        // 100 and 200 with edges 50, 100, 150, 200 give the cuts 100, 150, 200.
        for (auto edge = std::upper_bound(edges.begin(), edges.end(), x[i]);
             edge != edges.end() && *edge < x[i + 1]; ++edge) {
            cuts.push_back(*edge);
        }
        cuts.push_back(x[i + 1]);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double middle = 0.5 * (cuts[c] + cuts[c + 1]);
            const double half = 0.5 * (cuts[c + 1] - cuts[c]);
            for (std::size_t k = 0; k < kNodes.size(); ++k) {
                const double energy = middle + half * kNodes[k];
                // t is measured over the whole grid interval, not the piece, so cutting at bin
                // edges leaves the interpolated density unchanged.
                const double t = (energy - x[i]) / (x[i + 1] - x[i]);
                const double low = std::sqrt(std::max(0.0, y[i]));
                // Interpolates the root and squares it afterwards: densities 4 and 16 give the
                // root 3 and the density 9 halfway, where a straight line would give 10. Negative
                // densities count as 0, which keeps NaN out of the square root.
                const double root = low + t * (std::sqrt(std::max(0.0, y[i + 1])) - low);
                const double density = root * root;
                // The weight is density times energy width, thus electrons per decay, the same
                // unit the discrete electrons carry.
                groups.push_back({energy, half * kWeights[k] * density});
            }
        }
    }
}

}  // namespace

double RadiativeYield(double atomicNumber, double kineticEnergy) {
    // The constant is per MeV while energies are in keV. For Z = 82 and 1000 keV, y is 0.0492 and
    // the yield 0.0492 / 1.0492 = 0.0469; the denominator keeps the fraction below 1 however large
    // y grows.
    const double y = kYieldPerZMeV * atomicNumber * kineticEnergy / kKeVPerMeV;
    return y / (1.0 + y);
}

SThickTargetPhotons ThickTargetPhotons(const std::vector<SElectronGroup>& electrons,
                                       double atomicNumber, const std::vector<double>& edges) {
    SThickTargetPhotons result;
    if (edges.size() < 2) {
        return result;
    }
    // Photons of one electron in the bin [a, b]: the integral of 2 Y (T - k) / (T k) over
    // k from a to min(b, T), that is (2 Y / T) (T ln(min(b, T) / a) - (min(b, T) - a)). For
    // the bins wholly below T this is 2 Y ln(b / a) - (2 Y / T)(b - a); those terms are summed
    // per bin of T and added to the lower bins afterwards, so the fold stays linear.
    const std::size_t bins = edges.size() - 1;
    result.photons.assign(bins, 0.0);
    std::vector<double> logTerm(bins, 0.0);
    std::vector<double> linearTerm(bins, 0.0);
    for (const SElectronGroup& group : electrons) {
        if (group.weight <= 0.0) {
            continue;
        }
        const double energy = group.energy;
        const double yield = RadiativeYield(atomicNumber, energy);
        // Added before the test against the first edge, so that electrons too slow to reach any
        // bin still count in the radiated energy.
        result.radiatedEnergy += group.weight * yield * energy;
        // Such an electron gives no photon above the first edge. Leaving here also protects the
        // index below, whose subtraction would go negative for an energy under that edge.
        if (energy <= edges.front()) {
            continue;
        }
        const std::size_t bin = std::min<std::size_t>(
            bins - 1,
            static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), energy) -
                                     edges.begin() - 1));
        const double low = edges[bin];
        const double factor = 2.0 * group.weight * yield;
        result.photons[bin] += factor / energy * (energy * std::log(energy / low) - (energy - low));
        // Kept for the bins below this one, which the electron covers in full. Storing the two
        // coefficients here saves a loop over all lower bins for each group.
        logTerm[bin] += factor;
        linearTerm[bin] += factor / energy;
    }
    double logSum = 0.0;
    double linearSum = 0.0;
    // Runs from the top bin down, and a bin's own terms join the sums only after it has been
    // filled. Bin j thus receives full-bin photons just from groups placed above it; adding first
    // would count its own groups twice. The logarithm needs edges above 0.
    for (std::size_t j = bins; j-- > 0;) {
        result.photons[j] +=
            logSum * std::log(edges[j + 1] / edges[j]) - linearSum * (edges[j + 1] - edges[j]);
        logSum += logTerm[j];
        linearSum += linearTerm[j];
    }
    for (double& photons : result.photons) {
        // The logarithmic and linear terms nearly cancel when an electron lies just above an edge,
        // and rounding can leave a tiny negative number.
        photons = std::max(photons, 0.0);
    }
    return result;
}

double ThickTargetEffectiveZ(const std::vector<SMaterialElement>& elements) {
    double radiative = 0.0;
    double collision = 0.0;
    for (const SMaterialElement& element : elements) {
        // The negated comparisons also drop NaN, and a weight of 0 never reaches the division
        // below.
        if (element.atomicNumber <= 0 || !(element.atomicWeight > 0.0) ||
            !(element.massFraction > 0.0)) {
            continue;
        }
        // For water, hydrogen gives 0.1119 x 1 / 1.008 = 0.111 and oxygen 0.8881 x 8 / 15.999 =
        // 0.444; the result is (0.111 + 3.553) / 0.555 = 6.6. A common scale of the mass fractions
        // cancels in the ratio.
        const double perMass = element.massFraction * element.atomicNumber / element.atomicWeight;
        radiative += perMass * element.atomicNumber;
        collision += perMass;
    }
    // Without a usable element the result is 0, for which RadiativeYield is 0 as well.
    return collision > 0.0 ? radiative / collision : 0.0;
}

SElectronSpectrum ReadElectronSpectrumFile(const std::string& path) {
    CLineReader reader(path);
    reader.next("the title line");
    reader.next("the line of totals");
    // The four counts must be taken in this order, as the file tells them apart by position alone.
    const long points = reader.count("beta spectrum points");
    const long discrete = reader.count("discrete electron energies");
    const long bins = reader.count("internal bremsstrahlung bins");
    const long spectra = reader.count("beta spectra");
    SElectronSpectrum spectrum;
    reader.title(kElectronBetaEnergies);
    spectrum.betaEnergies = reader.numbers(points, kElectronNumbersPerLine, "beta energies");
    checkAscending(reader, spectrum.betaEnergies, "beta energies");
    reader.title(kElectronBetaDensities);
    spectrum.betaDensities = reader.numbers(points, kElectronNumbersPerLine, "beta densities");
    reader.title(kElectronDiscrete);
    for (long i = 0; i < discrete; ++i) {
        // Two numbers at two to a line make each pair take up a line of its own.
        const std::vector<double> pair = reader.numbers(2, 2, "discrete electrons");
        spectrum.discrete.push_back({pair[0], pair[1]});
    }
    reader.title(kElectronInternalEdges);
    // b bins have b + 1 edges, but 0 bins have none; asking for one edge then would swallow the
    // following title line.
    spectrum.internalEdges =
        reader.numbers(bins > 0 ? bins + 1 : 0, kElectronNumbersPerLine, "internal edges");
    checkAscending(reader, spectrum.internalEdges, "internal bremsstrahlung edges");
    reader.title(kElectronInternalPhotons);
    spectrum.internalPhotons = reader.numbers(bins, kElectronNumbersPerLine, "internal photons");
    reader.title(kElectronShapes);
    // These lines are read past without a look at their content, yet a file that ends before the
    // last of them is refused.
    for (long i = 0; i < spectra; ++i) {
        reader.next("a line of beta spectrum shapes");
    }
    return spectrum;
}

SThickTargetPhotons ThickTargetOfElectrons(const SElectronSpectrum& spectrum, double atomicNumber,
                                           const std::vector<double>& edges) {
    std::vector<SElectronGroup> groups;
    // The same edges must go to the quadrature and to the fold, since the pieces are cut where the
    // photon bins begin and end.
    addBetaGroups(groups, spectrum, edges);
    groups.insert(groups.end(), spectrum.discrete.begin(), spectrum.discrete.end());
    return ThickTargetPhotons(groups, atomicNumber, edges);
}

}  // namespace ostrel
