// Spontaneous fission of the data directory: branch, nu-bar and products of each fissioning
// nuclide, with the stand-ins for nuclides the yield sublibraries leave out.
#pragma once

#include <string>
#include <vector>

#include "data_directory_writer.h"
#include "endf_decay_reader.h"
#include "endf_yield_reader.h"
#include "evaluation_mapping.h"
#include "nuclide/isotope.h"

namespace ostrel::convert {

struct SPlannedProduct {
    CIsotope product;
    double yield = 0.0;  // independent yield, per fission
};

// The spontaneous fission of one nuclide.
struct SPlannedFission {
    CIsotope nuclide;
    double branch = 0.0;  // share of its decays that are spontaneous fissions
    double nubar = 0.0;   // total neutrons per fission (MT 452)
    std::string nubarSource;
    std::string yieldSource;  // the yield file and the set taken from it
    bool yieldStandIn = false;
    bool nubarStandIn = false;
    std::vector<SPlannedProduct> products;  // ascending nuclide order
    double summedYield = 0.0;               // of the whole set, before the cut
    double keptYield = 0.0;
    int productsNotInData = 0;  // no record in the decay data: counted as a descendant
    double yieldNotInData = 0.0;
    int productsLost = 0;  // not even a descendant has decay data
};

// Nu-bar of the decay files that give one (MF 1, MT 452), by nuclide.
struct SNubar {
    CIsotope isotope;
    double nubar = 0.0;
    std::string file;
};

// Reads nu-bar from the decay files of the nuclides that fission.
std::vector<SNubar> ReadFissionNubars(const SDataLibrary& library,
                                      const std::vector<SEndfDecayFile>& files);

// The fission of every nuclide of the library with a spontaneous fission branch: own yields
// (sfy) where the sublibrary has the nucleus; else the thermal-neutron yields of the same
// compound nucleus (nfy target Z, A - 1); else those of the nearest nucleus with spontaneous
// fission yields. Nu-bar from the nuclide's own decay file, else the nearest that gives one.
std::vector<SPlannedFission> MapFission(const SDataLibrary& library,
                                        const std::vector<SNubar>& nubars,
                                        const std::vector<SEndfYieldFile>& spontaneous,
                                        const std::vector<SEndfYieldFile>& induced);

// ID.SFY: the products and nu-bar of one fissioning nuclide.
SDataFile FissionYieldFile(const SPlannedFission& fission);
// The README's section on fission: model, files, stand-ins, cut and counts.
std::string FissionReadmeSection(const std::vector<SPlannedFission>& fissions);

}  // namespace ostrel::convert
