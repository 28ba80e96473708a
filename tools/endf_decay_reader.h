// Reader of the decay data (MF 8, MT 457) of an ENDF-6 radioactive decay file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::convert {

// One decay mode: RTYP (decay mode, a sequence read digit by digit after the point), RFS
// (isomeric state of the daughter), Q and its uncertainty (eV), BR and its uncertainty.
struct SEndfDecayMode {
    double rtyp = 0.0;
    double rfs = 0.0;
    double q = 0.0;
    double dq = 0.0;
    double br = 0.0;
    double dbr = 0.0;
};

// One discrete entry of a radiation spectrum: a line (gamma, X-ray, electron) or, for beta
// spectra, a branch whose ER is its endpoint (STYP 1) or its decay energy (STYP 2).
struct SEndfDiscreteEntry {
    double energy = 0.0;   // ER, eV
    double dEnergy = 0.0;  // uncertainty of ER, eV
    double rtyp = 0.0;     // the decay mode that emits it
    double type = 0.0;     // transition type (beta spectra) or multipolarity class
    double ri = 0.0;       // relative intensity; times FD gives the intensity per decay
    double dri = 0.0;
    double ris = 0.0;  // STYP 2: positron intensity of the branch, same scale as RI
    double dris = 0.0;
    int line = 0;  // line of the entry in its file, for messages
};

// A continuous spectrum (TAB1): probability density per eV, normalised to 1 over the table;
// times FC it is the intensity per decay.
struct SEndfContinuum {
    double rtyp = 0.0;
    std::vector<long> rangeEnds;     // NBT: last point (from 1) of each interpolation range
    std::vector<int> interpolation;  // INT of each range: 1 histogram, 2 lin-lin, 3 lin-log,
                                     // 4 log-lin, 5 log-log (x-y)
    std::vector<double> energy;      // eV, ascending
    std::vector<double> density;     // per eV
};

// One radiation spectrum of the decay section.
struct SEndfSpectrum {
    int styp = 0;     // 0 gamma, 1 beta-, 2 EC/beta+, 4 alpha, 5 n, 6 SF, 7 p, 8 e-, 9 X-rays
    int lcon = 0;     // 0 discrete only, 1 continuous only, 2 both
    double fd = 0.0;  // discrete normalisation
    double dfd = 0.0;
    double erav = 0.0;  // average energy, eV
    double derav = 0.0;
    double fc = 0.0;  // continuum normalisation
    double dfc = 0.0;
    std::vector<SEndfDiscreteEntry> discrete;
    std::optional<SEndfContinuum> continuum;
};

// The decay section of one file.
struct SEndfDecayFile {
    std::string path;
    std::string label;  // text of the file's first line (the library's tape label)
    int mat = 0;
    int za = 0;             // 1000 Z + A
    double awr = 0.0;       // mass in neutron masses
    int lis = 0;            // level number
    int liso = 0;           // isomeric state: 0 ground, 1 first isomer, ...
    int nst = 0;            // 1 for a stable nuclide
    double halflife = 0.0;  // s; 0 when the evaluation gives none
    double dHalflife = 0.0;
    // The mean decay energies that follow the half-life, eV per decay: E_LP, dE_LP, E_EM, dE_EM,
    // E_HP, dE_HP, ... (NPL = 2 NC numbers, NC 3 or 17); empty when the file gives none.
    std::vector<double> meanEnergies;
    std::vector<SEndfDecayMode> modes;
    std::vector<SEndfSpectrum> spectra;
    // Lines whose fields were out of their columns and were read by the blanks between them.
    int lenientLines = 0;

    int atomicNumber() const { return za / 1000; }
    int massNumber() const { return za % 1000; }
};

// An ENDF-6 number field: "1.663442+8", "-1.00000+0", " 9.985000-1", "1.5E+3", an integer,
// or blanks (0). Nothing else; nullopt for a field that is not a number.
std::optional<double> ParseEndfNumber(std::string_view field);

// Reads the MF 8 / MT 457 section of a file. Lines whose control columns (MAT, MF, MT) are out
// of place but that end in the file's MAT and "8457" are read leniently: their numbers are
// taken by the blanks between them, and a number whose last exponent digit slipped past a
// blank into the next field is mended. Throws CConvertError naming the file and line for a
// file that cannot be opened, has no decay section, or whose records do not fit together.
SEndfDecayFile ReadEndfDecayFile(const std::string& path);

// The decay files (*.endf) of a directory, sorted by name. Throws CConvertError when the
// directory cannot be listed.
std::vector<std::string> ListEndfDecayFiles(const std::string& directory);

}  // namespace ostrel::convert
