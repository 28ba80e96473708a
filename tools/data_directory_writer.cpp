// Writer of a data directory in the fixed-column layouts the library's loader reads.
#include "data_directory_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "conversion_report.h"
#include "convert_error.h"
#include "electron_spectrum_file.h"
#include "fission_yields.h"
#include "fixed_columns.h"
#include "gamma_continuum.h"
#include "legacy/data_library_info.h"
#include "legacy/legacy_collection.h"
#include "legacy/legacy_columns.h"
#include "nuclide/elements.h"
#include "nuclide/emission_constants.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::convert {

const char* const kReadmeFirstLine = kConverterReadmeFirstLine;
const char* const kNoLinesId = "NOLINES";

namespace {

constexpr const char* kNoFile = "NO_FILE";
// Last members of chains without a daughter: no nuclide has these names, so they end the
// chain after its first member has given the half-life.
constexpr const char* kFissionMember = "fission";
constexpr const char* kNoDaughterMember = "none";
constexpr std::size_t kMaxIdLength = 8;  // 12-character file names with ".GAM"
constexpr std::size_t kNameWidth = 7;
constexpr double kLn2 = 0.693147180559945309;
constexpr double kPercent = 100.0;
// Mode letters: A, B, ... without M, which ends the IDs of isomers.
constexpr const char* kModeLetters = "ABCDEFGHIJKLNOPQRSTUVWXYZ";

// Columns of a decay data file (from 0), shared with the loader. A number written right
// after a field that may fill its width starts one column into its own field, so that the
// field's first column stays blank and ends the number before.
namespace columns = legacy_columns;
constexpr std::size_t kAfterFullField = 1;
constexpr std::size_t kNameColumn = columns::kName;
constexpr std::size_t kMassColumn = columns::kAtomicMass;
constexpr std::size_t kLineCountColumn = columns::kLineCount;
constexpr std::size_t kFlagColumn = columns::kIntensityFlag;
constexpr std::size_t kCommonErrorColumn = columns::kCommonError;
constexpr std::size_t kChainCountColumn = columns::kChainCount;
constexpr std::size_t kMemberCountColumn = columns::kMemberCount;
// Gamma line: energy, intensity and uncertainty, each followed by a blank column.
constexpr std::size_t kEnergyColumn = columns::kEnergy;
constexpr std::size_t kIntensityColumn = columns::kIntensity;
constexpr std::size_t kUncertaintyColumn = columns::kUncertainty + kAfterFullField;
constexpr std::size_t kTagColumn = columns::kTag;
constexpr std::size_t kLineNumberWidth = 11;
// Member line.
constexpr std::size_t kMemberNameColumn = columns::kMemberName;
constexpr std::size_t kGammaFileColumn = columns::kGammaFile;
constexpr std::size_t kBremFileColumn = columns::kBremFile;
constexpr std::size_t kFileNameWidth = 12;
constexpr std::size_t kHalflifeColumn = columns::kHalflife;
constexpr std::size_t kHalflifeWidth = 14;  // up to column 53; 54 stays blank
constexpr std::size_t kRtypColumn = columns::kAuxValue1 + kAfterFullField;
constexpr std::size_t kRtypWidth = 6;  // up to column 60
constexpr std::size_t kTypeColumn = columns::kType;
constexpr std::size_t kBranchColumn = columns::kBranch;
constexpr std::size_t kBranchWidth = 11;  // up to column 77; 78 stays blank
constexpr std::size_t kAuxColumn = columns::kAuxValue2 + kAfterFullField;
constexpr std::size_t kAuxWidth = 6;  // up to column 84
constexpr std::size_t kIncludeColumn = columns::kInclude;
// Bremsstrahlung file: seven numbers to a line, at columns 0, 11, 22, ...
constexpr std::size_t kBremPerLine = columns::kBremNumbersPerLine;
constexpr std::size_t kBremFieldWidth = columns::kBremFieldWidth;
// Ten characters hold five digits of a value like 1.2345e-12 and four of 1.234e-100: enough
// for a model spectrum, whose smallest values lie in its far tail.
constexpr int kBremDigits = 4;

std::string formatted(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// An atomic number as the integer it is ("90", never the shortest form "9e1"); a matrix Z
// given as an effective, non-integer value keeps six significant digits.
std::string atomicNumberText(double z) {
    if (z == std::floor(z) && std::fabs(z) < 1e9) {
        return std::to_string(static_cast<long>(z));
    }
    return formatted("%.6g", z);
}

std::string checkedId(std::string id) {
    if (id.size() > kMaxIdLength) {
        throw std::length_error("data file ID " + id + " longer than " +
                                std::to_string(kMaxIdLength) + " characters");
    }
    return id;
}

std::string line(const CFixedLine& fixed) {
    return fixed.str() + "\n";
}

std::string line(const std::string& text) {
    return text + "\n";
}

// One decay of a nuclide as the chain section names it.
std::string decayTitle(const SPlannedNuclide& nuclide, const SPlannedMode& mode) {
    std::string kinds;
    for (const double rtyp : mode.rtyps) {
        kinds += (kinds.empty() ? "" : " + ") + DescribeDecayMode(rtyp);
    }
    return nuclide.isotope.toString() + " -> " + mode.daughter.toString() + " (" + kinds + ")";
}

std::string gammaLine(const SPlannedPhoton& photon) {
    CFixedLine fixed;
    fixed.number(kEnergyColumn, photon.energy, kLineNumberWidth)
        .number(kIntensityColumn, photon.fraction * kPercent, kLineNumberWidth)
        .number(kUncertaintyColumn, photon.uncertainty * kPercent, kLineNumberWidth)
        .text(kTagColumn, photon.xray ? columns::kXrayTag : columns::kGammaTag, columns::kTagWidth);
    return line(fixed);
}

// The gamma section, which every decay data file has: title, name and mass, the lines.
// Lines not read by the loader stay short; the README explains the columns.
// The mean energy line of a nuclide's own file; blank where the nuclide has none.
std::string meanEnergyLine(const SPlannedNuclide* nuclide) {
    if (nuclide == nullptr || !nuclide->hasMeanEnergies) {
        return line("");
    }
    constexpr std::size_t kWidth = 17;  // to the column before the next field
    return line(CFixedLine()
                    .text(0, columns::kMeanEnergyLabel)
                    .number(columns::kMeanEnergyLP, nuclide->meanEnergies[0], kWidth)
                    .number(columns::kMeanEnergyEM, nuclide->meanEnergies[1], kWidth)
                    .number(columns::kMeanEnergyHP, nuclide->meanEnergies[2], kWidth));
}

std::string gammaSection(const std::string& title, const std::string& name, double mass,
                         const std::string& about, const std::vector<SPlannedPhoton>& photons,
                         const SPlannedNuclide* meanEnergiesOf = nullptr) {
    std::string text = line(title);
    text += line(CFixedLine()
                     .text(0, "Nuclide:")
                     .text(kNameColumn, name, kNameWidth)
                     .text(30, "Atomic mass (u):")
                     .text(kMassColumn, FormatNumber(mass, 20)));
    text += line(about);
    text += meanEnergyLine(meanEnergiesOf);
    text += line("");
    text += line("");
    text += line("");
    text += line(CFixedLine()
                     .text(0, "Number of lines:")
                     .count(kLineCountColumn, static_cast<long long>(photons.size()), 6));
    text += line("");
    text += line(CFixedLine().text(0, "Intensity unit:").character(kFlagColumn, '%'));
    text += line(CFixedLine()
                     .text(kEnergyColumn, "keV")
                     .text(kIntensityColumn, "%")
                     .text(kUncertaintyColumn, "+- %"));
    for (const SPlannedPhoton& photon : photons) {
        text += gammaLine(photon);
    }
    text += line("");
    text += line(CFixedLine().text(0, "Common uncertainty (%):").text(kCommonErrorColumn, "0"));
    return text;
}

struct SMember {
    std::string name;
    std::string gammaFile = kNoFile;
    std::string bremFile = kNoFile;
    double halflife = 0.0;
    double rtyp = 0.0;
    char type = 'S';
    double branch = 0.0;
    bool include = false;
};

std::string memberLine(const SMember& member) {
    CFixedLine fixed;
    fixed.text(kMemberNameColumn, member.name, kNameWidth)
        .text(kGammaFileColumn, member.gammaFile, kFileNameWidth)
        .text(kBremFileColumn, member.bremFile, kFileNameWidth)
        .number(kHalflifeColumn, member.halflife, kHalflifeWidth)
        .number(kRtypColumn, member.rtyp, kRtypWidth)
        .character(kTypeColumn, member.type)
        .number(kBranchColumn, member.branch, kBranchWidth)
        .number(kAuxColumn, 0.0, kAuxWidth)
        .character(kIncludeColumn, member.include ? 'Y' : 'N');
    return line(fixed);
}

std::string chain(const std::string& title, const std::vector<SMember>& members) {
    std::string text = line(title);
    text += line(CFixedLine()
                     .text(0, "Members:")
                     .count(kMemberCountColumn, static_cast<long long>(members.size()), 3));
    for (const SMember& member : members) {
        text += memberLine(member);
    }
    return text;
}

// Where the lines of each mode go: the first mode with lines uses the nuclide's own file,
// later ones a file of their own, modes without lines the shared empty file.
std::vector<std::string> gammaIds(const SPlannedNuclide& nuclide) {
    const std::string id = NuclideId(nuclide.isotope);
    std::vector<std::string> ids;
    bool ownFileUsed = false;
    for (std::size_t m = 0; m < nuclide.modes.size(); ++m) {
        if (nuclide.modes[m].photons.empty()) {
            ids.push_back(kNoLinesId);
        } else if (!ownFileUsed) {
            ids.push_back(id);
            ownFileUsed = true;
        } else {
            ids.push_back(ModeGammaId(id, m));
        }
    }
    return ids;
}

std::string chainSection(const SPlannedNuclide& nuclide, const std::vector<std::string>& ids) {
    const std::string id = NuclideId(nuclide.isotope);
    const std::string name = NuclideFieldName(nuclide.isotope);
    std::vector<std::string> chains;
    for (std::size_t m = 0; m < nuclide.modes.size(); ++m) {
        const SPlannedMode& mode = nuclide.modes[m];
        SMember parent;
        parent.name = name;
        parent.gammaFile = ids[m] + ".GAM";
        parent.bremFile = mode.carriesBrem ? id + ".BRM" : kNoFile;
        parent.halflife = nuclide.halflife;
        parent.rtyp = mode.rtyps.front();
        parent.type = mode.typeLetter;
        parent.branch = mode.branchFraction;
        parent.include = true;
        SMember daughter;
        daughter.name = NuclideFieldName(mode.daughter);
        chains.push_back(chain("Decay " + decayTitle(nuclide, mode), {parent, daughter}));
    }
    for (const SPlannedOpenMode& open : nuclide.openModes) {
        SMember parent;
        parent.name = name;
        parent.halflife = nuclide.halflife;
        parent.rtyp = open.rtyp;
        parent.branch = open.branchFraction;
        SMember end;
        end.name = open.fission ? kFissionMember : kNoDaughterMember;
        chains.push_back(chain(
            "Decay " + nuclide.isotope.toString() + " by " + DescribeDecayMode(open.rtyp) +
                (open.fission ? ": no single daughter" : ": no daughter name") + ", no decay mode",
            {parent, end}));
    }
    if (chains.empty()) {
        SMember self;
        self.name = name;
        chains.push_back(chain(
            nuclide.halflife > 0.0 ? "No decay mode with a daughter" : "Stable: no decay", {self}));
    }
    std::string text = line("Decay chains, one per decay mode: the nuclide, then its daughter");
    text += line("");
    text += line("");
    text += line("");
    text += line("");
    text += line(CFixedLine()
                     .text(0, "Number of decay chains:")
                     .count(kChainCountColumn, static_cast<long long>(chains.size()), 3));
    text += line(CFixedLine()
                     .text(kMemberNameColumn, "Member")
                     .text(kGammaFileColumn, "Gamma file")
                     .text(kBremFileColumn, "Brem file")
                     .text(kHalflifeColumn, "Half-life s")
                     .text(kRtypColumn, "RTYP")
                     .character(kTypeColumn, 'T')
                     .text(kBranchColumn, "Branch")
                     .text(kAuxColumn, "Aux")
                     .character(kIncludeColumn, 'Y'));
    text += line("");
    text += line("");
    text += line("");
    for (const std::string& c : chains) {
        text += c;
    }
    return text;
}

std::string halflifeText(const SPlannedNuclide& nuclide) {
    return nuclide.halflife > 0.0 ? "Half-life: " + FormatNumber(nuclide.halflife, 20) + " s"
                                  : "Half-life: none (stable)";
}

SDataFile nuclideFile(const SPlannedNuclide& nuclide, const std::vector<std::string>& ids) {
    const std::string id = NuclideId(nuclide.isotope);
    const std::string source =
        nuclide.sourceFile.empty() ? "no file of its own in the evaluation" : nuclide.sourceFile;
    std::vector<SPlannedPhoton> own;
    std::string about = halflifeText(nuclide) + "; atomic mass from " + nuclide.massSource;
    for (std::size_t m = 0; m < nuclide.modes.size(); ++m) {
        if (ids[m] == id) {
            own = nuclide.modes[m].photons;
            about += "; lines of the decay " + decayTitle(nuclide, nuclide.modes[m]);
        }
    }
    SDataFile file;
    file.name = id + ".GAM";
    file.text =
        gammaSection("Decay data of " + nuclide.isotope.toString() + " (" + source + ")",
                     NuclideFieldName(nuclide.isotope), nuclide.atomicMass, about, own, &nuclide) +
        chainSection(nuclide, ids);
    if (!nuclide.gammaContinuum.empty()) {
        file.text += GammaContinuumSection(nuclide.gammaContinuum);
    }
    return file;
}

SDataFile modeFile(const SPlannedNuclide& nuclide, const SPlannedMode& mode,
                   const std::string& id) {
    SDataFile file;
    file.name = id + ".GAM";
    file.text = gammaSection("Gamma lines of the decay " + decayTitle(nuclide, mode),
                             NuclideFieldName(nuclide.isotope), nuclide.atomicMass,
                             "Lines per decay of this mode only (" + nuclide.sourceFile + ")",
                             mode.photons);
    return file;
}

SDataFile noLinesFile() {
    SDataFile file;
    file.name = std::string(kNoLinesId) + ".GAM";
    file.text = gammaSection("No lines: the gamma file of every decay mode that emits none", "",
                             0.0, "Shared by all such modes", {});
    return file;
}

std::string numberRows(const std::vector<double>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); i += kBremPerLine) {
        CFixedLine fixed;
        for (std::size_t k = 0; k < kBremPerLine && i + k < values.size(); ++k) {
            fixed.number(k * kBremFieldWidth, values[i + k], kBremFieldWidth - 1, kBremDigits);
        }
        text += line(fixed);
    }
    return text;
}

SDataFile bremFile(const SPlannedNuclide& nuclide) {
    const SBremSpectrum& brem = nuclide.brem;
    // The photon engine weighs each spectrum with amount / half-life x 1.4e17: this factor
    // makes weight x value photons per second per gram of a material of the nuclide.
    const double scale = kLn2 * kAvogadro / (kBremWeightScale * nuclide.atomicMass);
    std::vector<double> values;
    for (const double photons : brem.photons) {
        values.push_back(photons * scale);
    }
    std::string text = line(
        "Bremsstrahlung of " + nuclide.isotope.toString() + " (" + nuclide.sourceFile +
        "): thick target, matrix Z = " + atomicNumberText(nuclide.bremMatrixZ) + ", " +
        formatted("%.6g", brem.radiatedEnergy + brem.internalEnergy) + " keV radiated per decay");
    text += line(
        "Model: beta shapes fitted to ERAV or the tabulated spectra, discrete electrons, "
        "Koch-Motz yield, Kramers spectrum, internal bremsstrahlung (README, " +
        ElectronSpectrumFileName(nuclide) + ")");
    text += line("Values: photons per decay in the bin x ln 2 x 6.023e23 / (1.4e17 x " +
                 FormatNumber(nuclide.atomicMass, 20) + " u)");
    text +=
        line(CFixedLine().text(0, std::to_string(brem.photons.size())).text(12, "Number of bins"));
    text += line(CFixedLine().text(0, "1").text(12, "Number of spectra"));
    text += line("");
    text += line("Bin boundaries (keV)");
    text += numberRows(brem.edges);
    text += line("");
    for (int k = 0; k < 6; ++k) {
        text += line("");
    }
    text += line("Bin values");
    text += numberRows(values);
    SDataFile file;
    file.name = NuclideId(nuclide.isotope) + ".BRM";
    file.text = text;
    return file;
}

SDataFile indexFile(const SDataLibrary& library, const SDirectoryInfo& info) {
    std::string text = std::string(kConverterIndexFirstLine) + "\n";
    text += "# (ID.GAM), whose decay chains are read. From " + info.evaluation +
            " by ostrel-convert " + info.version + "; see README.\n";
    for (const SPlannedNuclide& nuclide : library.nuclides) {
        text += NuclideId(nuclide.isotope) + "\n";
    }
    SDataFile file;
    file.name = "Index";
    file.text = text;
    return file;
}

SDataFile readmeFile(const SDataLibrary& library, const SDirectoryInfo& info,
                     const SDataFileCounts& counts, const std::vector<SPlannedFission>& fissions,
                     const SAttenuationFiles& attenuation) {
    std::ostringstream out;
    out << kReadmeFirstLine << "\n"
        << "Generated files: do not edit them, run the converter again.\n\n"
        << "Evaluation:   " << info.evaluation << " radioactive decay sublibrary (ENDF-6, MF 8,\n"
        << "              MT 457), National Nuclear Data Center, Brookhaven; the decay data of\n"
        << "              ENDF/B-VIII.0 (D.A. Brown et al., Nuclear Data Sheets 148 (2018) 1).\n"
        << "Mass table:   AME2020 (W.J. Huang et al., Chinese Physics C45 (2021) 030002;\n"
        << "              M. Wang et al., C45 (2021) 030003), atomic masses of ground states.\n"
        << "Converter:    ostrel-convert " << info.version << "\n"
        << "Command:      " << info.command << "\n"
        << DataFilesLine(counts) << "\n\n"
        << "Summary\n"
        << SummaryCounts(library.summary) << "\n"
        << R"(Contents
- Index: the ID of every nuclide's decay data file, in nuclide order.
- ID.GAM, one per nuclide (IDs: upper-case symbol, mass number, M or M<n> for isomers, e.g.
  CS137, BA137M, TA180M2): name and atomic mass, the lines of its first decay mode that emits
  any, and one decay chain per decay mode of the evaluation: the nuclide, then its daughter,
  with the evaluation's half-life and branch fraction (not rescaled), the mode's RTYP and
  type letter (A alpha, B beta or electron capture, I isomeric transition, S other).
  Line columns: energy (keV), photons per 100 decays of the decay mode, its absolute
  uncertainty in the same unit, and the spectrum the line comes from (gamma: STYP 0; xray:
  STYP 9, X-rays and annihilation radiation).
  The fourth line of a nuclide with a half-life, "Mean energies (eV):", holds the
  evaluation's mean energies per decay (MF 8 MT 457, the first LIST after the half-life:
  E_LP light particles from column 22, E_EM electromagnetic radiation from column 40, E_HP
  heavy particles from column 58; their uncertainties and the further NC = 17 components are
  not kept; the neutrino energy is not among them). A file whose fourth line is blank (older
  directories, or an evaluation without them) gives no decay power for its nuclide.
- ID<letter>.GAM (e.g. K40B): the lines of a further decay mode of nuclide ID; the letter is
  the mode's place among the nuclide's chains (A, B, ... without M).
- NOLINES.GAM: the file of every decay mode without lines.
- ID.BRM: the bremsstrahlung spectrum of a beta emitter, on one of its decay modes.
- ID.ELE: the electrons behind ID.BRM and its internal bremsstrahlung (Electrons and beta
  shapes, below).
)" << kGammaContinuumReadme
        << R"(
Mapping
- Every nuclide of the evaluation is a record, isomers included (state = LISO). Names are the
  printed form (Cs-137, Ba-137m), without the hyphen where 7 characters are too few (Ta180m2).
- Atomic mass: AME2020 for (Z, A); an isomer takes its ground state's mass; a nuclide the
  table lacks takes AWR x 1.00866491595 u.
- Decay modes: every mode with a single daughter (RTYP read digit by digit: beta-, EC/beta+,
  IT, alpha, n, p and their sequences), daughter state from RFS, branch fraction BR. Modes of
  one nuclide with the same daughter are merged, their branches added. Spontaneous fission has
  no single daughter: its chain ends in the member 'fission', which keeps the half-life but
  makes no decay mode ('none' likewise for a daughter outside the element table). A nuclide
  without a half-life in the evaluation is written as stable.
- Lines: every discrete line of the gamma spectrum (STYP 0) and of the X-ray and annihilation
  spectrum (STYP 9), energy ER, FD x RI photons per decay of the nuclide, attached to the mode
  of its RTYP (the largest branch among several) and written per decay of that mode,
  FD x RI / BR, so partial decay rate x photons per decay of the mode is the evaluation's
  emission rate; absolute uncertainty from those of FD and RI. The loader leaves out lines of
  intensity 0 and lines whose uncertainty is not below their intensity.
- A daughter without a file of its own is a stable record with its AME2020 mass.

Bremsstrahlung model
- Electrons (STYP 1) and positrons (STYP 2, endpoint = ER - 2 m_e c^2, intensity FD x RIS) of
  each branch with the shapes of the next section, normalised to FD x RI; the tabulated
  spectrum (FC x RP(E)) where the evaluation gives one; the conversion and Auger electrons.
- Each beta stops in a matrix of atomic number Z (the emitter's own element unless the
  converter was told another; here: )"
        << info.matrix << R"(). Radiative yield
  Y(T) = 6e-4 Z T / (1 + 6e-4 Z T), T in MeV (H.W. Koch and J.W. Motz, Rev. Mod. Phys. 31
  (1959) 920, in the form of F.H. Attix, Introduction to Radiological Physics and Radiation
  Dosimetry, 1986); photon spectrum of one electron from Kramers' law,
  dN/dk = 2 Y(T) (T - k) / (T k), 0 < k < T, radiating Y(T) T in all. For allowed spectra
  this radiates 15 to 25 % less than Evans' rule of thumb, 3.5e-4 Z E0 (MeV) of the beta
  energy. The internal bremsstrahlung of the decays is added.
- Source bins from 1 keV (or an eighth of the top energy) to the highest beta energy, each
  8 % wider than the one below. Values: photons per decay in the bin x ln 2 x 6.023e23 /
  (1.4e17 x atomic mass), so that the photon engine's weight, amount / half-life x 1.4e17,
  gives photons per second per gram of a material made of the nuclide.

)" << ElectronSpectrumReadmeSection()
        << "\n"
        << (fissions.empty() ? std::string() : FissionReadmeSection(fissions) + "\n")
        << (attenuation.files.empty() ? std::string() : attenuation.readmeSection + "\n")
        << SummaryDetails(library.summary);
    SDataFile file;
    file.name = "README";
    file.text = out.str();
    return file;
}

bool isOwnedName(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::string extension = path.extension().string();
    // The loader's record cache (and its temporary files) belongs to the directory as well.
    return name == "Index" || name == "README" || extension == ".GAM" || extension == ".BRM" ||
           extension == ".ELE" || extension == ".SFY" || extension == ".ATN" ||
           name.compare(0, std::strlen(kRecordCacheName), kRecordCacheName) == 0;
}

bool writtenByConverter(const std::filesystem::path& directory) {
    std::ifstream in(directory / "README");
    std::string first;
    return in && std::getline(in, first) && first == kReadmeFirstLine;
}

namespace fs = std::filesystem;

// The entries of an existing output directory that the converter did not write; such a
// directory is not replaced, so nothing of the user's is lost.
std::vector<std::string> foreignEntries(const fs::path& directory) {
    std::vector<std::string> foreign;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (!entry.is_regular_file() || !isOwnedName(entry.path())) {
            foreign.push_back(entry.path().filename().string());
        }
    }
    return foreign;
}

// Whether the output directory may be replaced: absent, empty, or wholly the converter's.
// Throws CConvertError otherwise.
void checkTarget(const fs::path& directory) {
    std::error_code error;
    if (!fs::exists(directory, error)) {
        return;
    }
    if (!fs::is_directory(directory, error)) {
        throw CConvertError(directory.string(), "the output path exists and is not a directory");
    }
    if (fs::is_empty(directory, error)) {
        return;
    }
    if (!writtenByConverter(directory)) {
        throw CConvertError(directory.string(),
                            "the output directory is not empty and was not written by "
                            "ostrel-convert (no README of its own); choose an empty one");
    }
    const std::vector<std::string> foreign = foreignEntries(directory);
    if (!foreign.empty()) {
        throw CConvertError(directory.string(),
                            "the output directory holds " + foreign.front() +
                                ", which ostrel-convert did not write; move it away first");
    }
}

// Forces a file's or directory's contents to the disk (POSIX fsync), so the rename that
// publishes them never exposes data still in flight.
void syncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw CConvertError(path.string(), "cannot flush to disk");
    }
    ::close(fd);
}

void writeFile(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        throw CConvertError(path.string(), "cannot create the file");
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) {
            ::close(fd);
            throw CConvertError(path.string(), "cannot write the file (disk full?)");
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        throw CConvertError(path.string(), "cannot write the file (disk full?)");
    }
}

// The prefix of the staging directories of a target: ".data.partial-" for "data".
std::string stagingPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".partial-";
}

// Removes what killed runs left beside the target: staging directories whose process is gone.
void removeAbandonedStaging(const fs::path& target) {
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = stagingPrefix(target);
    std::error_code error;
    std::vector<fs::path> abandoned;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !entry.is_directory()) {
            continue;
        }
        // The name goes on with the writer's process id.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            abandoned.push_back(entry.path());
        }
    }
    for (const fs::path& path : abandoned) {
        fs::remove_all(path, error);
    }
}

// A new directory beside the target (same file system, so renaming it is atomic), removed with
// its contents unless released.
class CStagingDirectory {
  public:
    explicit CStagingDirectory(const fs::path& target) {
        const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        const std::string stem =
            "." + target.filename().string() + ".partial-" + std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const fs::path candidate = parent / (stem + std::to_string(attempt));
            if (::mkdir(candidate.c_str(), 0755) == 0) {
                m_path = candidate;
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        throw CConvertError(parent.string(), "cannot create a directory to write into");
    }
    ~CStagingDirectory() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    CStagingDirectory(const CStagingDirectory&) = delete;
    CStagingDirectory& operator=(const CStagingDirectory&) = delete;

    const fs::path& path() const { return m_path; }
    // Points the guard at another path to remove (the old directory after the swap).
    void reset(const fs::path& path) { m_path = path; }

  private:
    fs::path m_path;
};

// Puts the staged directory in the target's place. An absent or empty target is replaced by
// one rename; a full one is swapped with the staged directory in one step (Linux renameat2
// with RENAME_EXCHANGE), so at every moment the target is either the old directory or the new.
void publish(CStagingDirectory& staged, const fs::path& target) {
    std::error_code error;
    if (!fs::exists(target, error) || fs::is_empty(target, error)) {
        if (std::rename(staged.path().c_str(), target.c_str()) != 0) {
            throw CConvertError(target.string(), "cannot move the new directory into place");
        }
        staged.reset(fs::path());
        return;
    }
    if (::renameat2(AT_FDCWD, staged.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) !=
        0) {
        throw CConvertError(target.string(), "cannot swap the new directory into place");
    }
    // The staged path now holds the old directory; the guard removes it.
}

}  // namespace

std::string NuclideId(const CIsotope& isotope) {
    const char* symbol = ElementSymbol(isotope.getAtomicNumber());
    if (symbol == nullptr) {
        throw std::length_error("no element symbol for Z = " +
                                std::to_string(isotope.getAtomicNumber()));
    }
    return checkedId(NuclideFileId(isotope));
}

std::string ModeGammaId(const std::string& nuclideId, std::size_t modeIndex) {
    const std::string letters = kModeLetters;
    if (modeIndex >= letters.size()) {
        throw std::length_error("more decay modes than mode letters for " + nuclideId);
    }
    return checkedId(nuclideId + letters[modeIndex]);
}

std::string NuclideFieldName(const CIsotope& isotope) {
    std::string name = isotope.toString();
    if (name.size() > kNameWidth) {
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    }
    if (name.size() > kNameWidth) {
        throw std::length_error("nuclide name " + name + " longer than 7 characters");
    }
    return name;
}

std::vector<SDataFile> DataDirectoryFiles(const SDataLibrary& library, const SDirectoryInfo& info) {
    return DataDirectoryFiles(library, info, {});
}

std::vector<SDataFile> DataDirectoryFiles(const SDataLibrary& library, const SDirectoryInfo& info,
                                          const std::vector<SPlannedFission>& fissions,
                                          const SAttenuationFiles& attenuation) {
    std::vector<SDataFile> files = attenuation.files;
    for (const SPlannedFission& fission : fissions) {
        files.push_back(FissionYieldFile(fission));
    }
    for (const SPlannedNuclide& nuclide : library.nuclides) {
        const std::vector<std::string> ids = gammaIds(nuclide);
        files.push_back(nuclideFile(nuclide, ids));
        const std::string id = NuclideId(nuclide.isotope);
        for (std::size_t m = 0; m < nuclide.modes.size(); ++m) {
            if (ids[m] != id && ids[m] != kNoLinesId) {
                files.push_back(modeFile(nuclide, nuclide.modes[m], ids[m]));
            }
        }
        if (!nuclide.brem.empty() &&
            std::any_of(nuclide.modes.begin(), nuclide.modes.end(),
                        [](const SPlannedMode& mode) { return mode.carriesBrem; })) {
            files.push_back(bremFile(nuclide));
            files.push_back({ElectronSpectrumFileName(nuclide), ElectronSpectrumFileText(nuclide)});
        }
    }
    files.push_back(noLinesFile());
    files.push_back(indexFile(library, info));
    // The completeness mark the loader checks: the README counts every other file.
    SDataFileCounts counts;
    counts.m_decayDataFiles =
        static_cast<long>(std::count_if(files.begin(), files.end(), [](const SDataFile& f) {
            return std::filesystem::path(f.name).extension() == ".GAM";
        }));
    counts.m_bremFiles =
        static_cast<long>(std::count_if(files.begin(), files.end(), [](const SDataFile& f) {
            return std::filesystem::path(f.name).extension() == ".BRM";
        }));
    counts.m_electronFiles =
        static_cast<long>(std::count_if(files.begin(), files.end(), [](const SDataFile& f) {
            return std::filesystem::path(f.name).extension() == ".ELE";
        }));
    counts.m_fissionFiles = static_cast<long>(fissions.size());
    counts.m_indexIds = static_cast<long>(library.nuclides.size());
    if (!attenuation.files.empty()) {
        counts.m_attenuationFiles = static_cast<long>(attenuation.files.size());
    }
    files.push_back(readmeFile(library, info, counts, fissions, attenuation));
    std::sort(files.begin(), files.end(),
              [](const SDataFile& a, const SDataFile& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].name == files[i - 1].name) {
            throw std::logic_error("two data files named " + files[i].name);
        }
    }
    return files;
}

void WriteDataDirectory(const std::vector<SDataFile>& files, const std::string& directory) {
    const fs::path target = fs::path(directory).lexically_normal();
    checkTarget(target);
    removeAbandonedStaging(target);
    CStagingDirectory staged(target);
    // The README, which carries the completeness mark, goes last.
    const SDataFile* readme = nullptr;
    for (const SDataFile& file : files) {
        if (file.name == "README") {
            readme = &file;
        } else {
            writeFile(staged.path() / file.name, file.text);
        }
    }
    if (readme != nullptr) {
        writeFile(staged.path() / readme->name, readme->text);
    }
    syncPath(staged.path(), true);
    publish(staged, target);
    syncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path(), true);
}

}  // namespace ostrel::convert
