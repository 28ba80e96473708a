// Reader of ENDF-6 fission yields (MF 8, MT 454 and 459) and of nu-bar (MF 1, MT 452).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::convert {

// One fission product: ZAFP (1000 Z + A), FPS (isomeric state), Y (per fission) and DY.
struct SEndfYield {
    int za = 0;
    int state = 0;
    double yield = 0.0;
    double dYield = 0.0;

    int atomicNumber() const { return za / 1000; }
    int massNumber() const { return za % 1000; }
};

// The yields of one incident energy (0 for spontaneous fission, 0.0253 eV for thermal).
struct SEndfYieldSet {
    double energy = 0.0;  // eV
    std::vector<SEndfYield> products;
};

// The yield sections of one file: independent (MT 454) and cumulative (MT 459), each with
// one set per incident energy in file order.
struct SEndfYieldFile {
    std::string path;
    int za = 0;  // the fissioning nuclide (spontaneous) or the target (neutron-induced)
    int liso = 0;
    std::vector<SEndfYieldSet> independent;
    std::vector<SEndfYieldSet> cumulative;

    int atomicNumber() const { return za / 1000; }
    int massNumber() const { return za % 1000; }
};

// Reads MT 454 and MT 459 of MF 8 (ENDF-6 Formats Manual, section 8.3). Throws CConvertError
// naming the file and line for a file that cannot be opened, has no independent yields, or
// whose records do not fit together (a product count beyond its numbers).
SEndfYieldFile ReadEndfYieldFile(const std::string& path);

// The mean number of neutrons per fission, prompt and delayed, as a polynomial (MF 1, MT 452,
// LNU = 1; its constant term), or nullopt when the file has no such section.
std::optional<double> ReadEndfNubar(const std::string& path);

}  // namespace ostrel::convert
