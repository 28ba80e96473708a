// Reader of ENDF-6 photo-atomic files: the MF 23 cross sections of one element.
#pragma once

#include <string>
#include <vector>

namespace ostrel::convert {

// One tabulated reaction (MF 23, a TAB1 record): energies (eV, ascending, an energy twice where
// the cross section steps at an absorption edge) and cross sections (barns per atom).
struct SEndfCrossSection {
    int mt = 0;
    std::vector<double> energy;
    std::vector<double> sigma;
    // Interpolation regions: the last point (from 1) of each and its law (INT: 1 constant,
    // 2 linear-linear, 3 linear in ln E, 4 ln sigma linear in E, 5 log-log).
    std::vector<int> regionEnd;
    std::vector<int> law;
};

// The reaction's cross section at an energy by its own interpolation laws; 0 outside its
// range; at a step's own energy the value above it.
double EndfCrossSectionAt(const SEndfCrossSection& reaction, double energy);

// What the attenuation table needs of an element's photo-atomic file.
struct SEndfPhotoAtomicFile {
    std::string path;
    std::string label;  // the tape's first line, naming its library (ENDF/B-VIII.1)
    int z = 0;
    double awr = 0.0;         // atomic weight in neutron masses (HEAD record of MF 23)
    SEndfCrossSection total;  // MT 501, coherent scattering included
    // MT 502 coherent, 504 incoherent, 516 pair production (both fields), 522 photoelectric:
    // the parts whose sum the total is.
    std::vector<SEndfCrossSection> parts;
    int totalFirstLine = 0;  // file line (from 1) of the total's first pair, for messages
};

// The MT of the total and of the parts the reader keeps.
constexpr int kEndfTotalMt = 501;
extern const int kEndfPartMts[4];

// Reads the MF 23 sections of an ENDF-6 photo-atomic file. Throws CConvertError naming the
// file and line when it cannot be opened, lacks the total or a part, or when a record is cut
// short, holds a field that is no number, energies that descend or a total that is not
// positive.
SEndfPhotoAtomicFile ReadEndfPhotoAtomicFile(const std::string& path);

}  // namespace ostrel::convert
