// Spontaneous fission of the data directory: stand-ins, the yields, ID.SFY and its README.
#include "fission_yields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "fixed_columns.h"
#include "legacy/legacy_columns.h"

namespace ostrel::convert {

namespace {

// The digit for fission among the steps DecayModeSteps returns; fissioningNucleus stops there,
// because the steps before it decide which nucleus splits.
constexpr int kFissionStep = 6;

// Columns of a fission yield file (from 0).
using legacy_columns::kFissionProduct;
using legacy_columns::kFissionValue;
using legacy_columns::kFissionYield;
// Widths of the right-hand fields written by FissionYieldFile. They belong with the start columns
// shared through legacy_columns, so a change here has to agree with whatever reads ID.SFY.
constexpr std::size_t kCountWidth = 8;
// Seven characters fill columns 6 to 12 counted from 1, the range that the README text below
// states for the product name.
constexpr std::size_t kNameWidth = 7;
constexpr std::size_t kYieldWidth = 14;

// Formats one double, so the pattern must hold exactly one floating-point conversion. snprintf
// cuts a result off after 63 characters, far more than the %g patterns used here need.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Drops the directories, which lets a reader's path be matched with SPlannedNuclide::sourceFile
// and keeps local paths out of the written files.
std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The nucleus that fissions: the nuclide itself, or for a delayed fission (EC/beta+,SF:
// RTYP 2.6) the nucleus its first steps lead to.
CIsotope fissioningNucleus(const CIsotope& parent, double rtyp) {
    int z = parent.getAtomicNumber();
    int a = parent.getMassNumber();
    // For RTYP 2.6 the steps are 2 and 6: a parent with Z 99 and A 250 goes to Z 98, A 250, and
    // the loop then ends. For plain fission (6) it ends at once and the parent's own Z and A
    // remain.
    for (const int step : DecayModeSteps(rtyp)) {
        if (step == kFissionStep) {
            break;
        }
        switch (step) {
            case 1:
                ++z;
                break;
            case 2:
                --z;
                break;
            case 4:
                z -= 2;
                a -= 4;
                break;
            case 5:
                --a;
                break;
            case 7:
                --z;
                --a;
                break;
            default:
                break;
        }
    }
    // The parent's excitation state is kept only when Z and A are unchanged. After a step into
    // another nucleus it would no longer describe that nucleus, so the ground state is taken.
    return CIsotope(
        z, a, z == parent.getAtomicNumber() && a == parent.getMassNumber() ? parent.getState() : 0);
}

// Distance between two nuclei for the choice of a stand-in: |dZ| + |dA|.
int distance(int z1, int a1, int z2, int a2) {
    // The excitation state does not count, so two states of one nuclide are 0 apart.
    return std::abs(z1 - z2) + std::abs(a1 - a2);
}

const SEndfYieldFile* ownYields(const CIsotope& nucleus,
                                const std::vector<SEndfYieldFile>& spontaneous) {
    for (const SEndfYieldFile& file : spontaneous) {
        if (file.atomicNumber() == nucleus.getAtomicNumber() &&
            file.massNumber() == nucleus.getMassNumber() && file.liso == nucleus.getState()) {
            return &file;
        }
    }
    return nullptr;
}

// The target of ground state (Z, A - 1): neutron capture on it makes the compound nucleus.
const SEndfYieldFile* compoundYields(const CIsotope& nucleus,
                                     const std::vector<SEndfYieldFile>& induced) {
    for (const SEndfYieldFile& file : induced) {
        // For a nucleus with Z 94 and A 240 the target is Z 94, A 239, since 239 + 1 = 240. The
        // nucleus's own state is not compared, because only the target must be in its ground
        // state. Files without an independent yield set are passed over, as the caller reads the
        // first set.
        if (file.atomicNumber() == nucleus.getAtomicNumber() &&
            file.massNumber() + 1 == nucleus.getMassNumber() && file.liso == 0 &&
            !file.independent.empty()) {
            return &file;
        }
    }
    return nullptr;
}

// Nearest by |dZ| + |dA|; among equals the lighter, then the earlier file.
const SEndfYieldFile* nearestYields(const CIsotope& nucleus,
                                    const std::vector<SEndfYieldFile>& spontaneous) {
    const SEndfYieldFile* best = nullptr;
    int bestDistance = 0;
    for (const SEndfYieldFile& file : spontaneous) {
        const int d = distance(nucleus.getAtomicNumber(), nucleus.getMassNumber(),
                               file.atomicNumber(), file.massNumber());
        // The null test has to come first: it accepts the first file whatever its distance and
        // guards best->za. For Z 98, A 250, files with za 98252 and 98248 are both 2 away, and
        // 98248 wins whichever was read first.
        if (best == nullptr || d < bestDistance || (d == bestDistance && file.za < best->za)) {
            best = &file;
            bestDistance = d;
        }
    }
    return best;
}

std::string nucleusName(const SEndfYieldFile& file) {
    return CIsotope(file.atomicNumber(), file.massNumber(), file.liso).toString();
}

// The nuclide that stands for a product: itself when the decay data know it; else, for an
// isomer, its ground state; else its beta- daughter (Z + 1, same A), repeatedly. The products
// the decay sublibrary lacks are the most neutron-rich, beta- emitters of milliseconds, so
// their yield reaches that daughter long before any age a source term is asked for. Invalid
// when no such nuclide is known within kMaxBetaSteps.
constexpr int kMaxBetaSteps = 8;

CIsotope knownProduct(const CIsotope& product, const std::map<CIsotope, bool>& known) {
    if (known.count(product) != 0) {
        return product;
    }
    // Step 0 tries the product's own ground state, which is how an isomer falls back on it; steps
    // 1 to 8 raise Z at constant A. For an unknown Z 50, A 140 the search covers Z 50 to 58 and
    // returns the first known nuclide, so the nearest descendant wins.
    for (int step = 0; step <= kMaxBetaSteps; ++step) {
        const CIsotope ground(product.getAtomicNumber() + step, product.getMassNumber(), 0);
        if (known.count(ground) != 0) {
            return ground;
        }
    }
    // A default isotope marks failure, and takeProducts tests for it with isValid().
    return CIsotope();
}

// Products of one yield set: merged per nuclide (those without decay data on the nuclide that
// stands for them).
void takeProducts(const SEndfYieldSet& set, const std::map<CIsotope, bool>& known,
                  SPlannedFission& fission) {
    // Collected in a map first, because several listed products can end on the same nuclide. A
    // known ground state with 0.003 and its unknown isomer with 0.001 give a single row of 0.004.
    // The map also fixes the row order to ascending nuclides.
    std::map<CIsotope, double> products;
    for (const SEndfYield& yield : set.products) {
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // yields; isfinite then removes infinity. Rejected entries do not enter summedYield.
        if (!(yield.yield > 0.0) || !std::isfinite(yield.yield)) {
            continue;
        }
        // Added before the lookup, so that summedYield minus keptYield is the yield of the lost
        // products. With 0.010 placed on a descendant and 0.002 lost, the sums are 0.012 and
        // 0.010.
        fission.summedYield += yield.yield;
        const CIsotope listed(yield.atomicNumber(), yield.massNumber(), yield.state);
        const CIsotope product = knownProduct(listed, known);
        if (!(product == listed)) {
            ++fission.productsNotInData;
            fission.yieldNotInData += yield.yield;
        }
        if (!product.isValid()) {
            ++fission.productsLost;
            continue;
        }
        products[product] += yield.yield;
    }
    // Every product is kept, however small its yield: a product formed directly, such as
    // Ba-137m (9.1e-6 per fission of Cf-252), can carry a strong line of a young source.
    for (const auto& [product, yield] : products) {
        fission.products.push_back({product, yield});
        fission.keptYield += yield;
    }
}

// Tries three sources from best to worst and stops at the first hit: the nucleus's own spontaneous
// yields, thermal fission of the same compound nucleus, then the nearest spontaneous fissioner. If
// none is found, products and yieldSource stay as they were and yieldStandIn is still set.
void chooseYields(const CIsotope& nucleus, const std::vector<SEndfYieldFile>& spontaneous,
                  const std::vector<SEndfYieldFile>& induced, const std::map<CIsotope, bool>& known,
                  SPlannedFission& fission) {
    if (const SEndfYieldFile* own = ownYields(nucleus, spontaneous)) {
        fission.yieldSource = baseName(own->path) + ", spontaneous fission";
        // Only the first independent yield set is used, here and in both fallbacks; for the
        // neutron-induced files that is the lowest listed energy, which the README names as 0.0253
        // eV.
        takeProducts(own->independent.front(), known, fission);
        return;
    }
    fission.yieldStandIn = true;
    if (const SEndfYieldFile* compound = compoundYields(nucleus, induced)) {
        fission.yieldSource = baseName(compound->path) + ", thermal neutrons (" +
                              nucleusName(*compound) + " + n), stand-in";
        takeProducts(compound->independent.front(), known, fission);
        return;
    }
    if (const SEndfYieldFile* nearest = nearestYields(nucleus, spontaneous)) {
        fission.yieldSource = baseName(nearest->path) + ", spontaneous fission of " +
                              nucleusName(*nearest) + " (nearest nucleus), stand-in";
        takeProducts(nearest->independent.front(), known, fission);
    }
}

// The nuclide's own nu-bar, else that of the nearest nucleus giving one (same order as for
// yields).
void chooseNubar(const CIsotope& nuclide, const CIsotope& nucleus,
                 const std::vector<SNubar>& nubars, SPlannedFission& fission) {
    const SNubar* best = nullptr;
    int bestDistance = 0;
    for (const SNubar& nubar : nubars) {
        // Compared with the nuclide, not the fissioning nucleus, because nu-bar comes from the
        // nuclide's own decay file. The distance below is measured from the nucleus instead, so
        // the two differ for a delayed fission. Finding the own value returns at once, and a
        // candidate held in best is simply dropped.
        if (nubar.isotope == nuclide) {
            fission.nubar = nubar.nubar;
            fission.nubarSource = nubar.file + ", MF 1 MT 452";
            return;
        }
        const int d = distance(nucleus.getAtomicNumber(), nucleus.getMassNumber(),
                               nubar.isotope.getAtomicNumber(), nubar.isotope.getMassNumber());
        if (best == nullptr || d < bestDistance) {
            best = &nubar;
            bestDistance = d;
        }
    }
    // Null only when nubars is empty; nubar and its source then keep their defaults.
    if (best != nullptr) {
        fission.nubar = best->nubar;
        fission.nubarSource =
            "stand-in: that of " + best->isotope.toString() + " (" + best->file + ")";
        fission.nubarStandIn = true;
    }
}

}  // namespace

std::vector<SNubar> ReadFissionNubars(const SDataLibrary& library,
                                      const std::vector<SEndfDecayFile>& files) {
    // Links a decay file's base name to the nuclide mapped from it. Only nuclides with a fission
    // mode are entered, so no other decay file is opened again for nu-bar.
    std::map<std::string, CIsotope> fissioning;
    for (const SPlannedNuclide& nuclide : library.nuclides) {
        for (const SPlannedOpenMode& mode : nuclide.openModes) {
            if (mode.fission) {
                fissioning[nuclide.sourceFile] = nuclide.isotope;
            }
        }
    }
    std::vector<SNubar> nubars;
    for (const SEndfDecayFile& file : files) {
        const auto found = fissioning.find(baseName(file.path));
        if (found == fissioning.end()) {
            continue;
        }
        const auto nubar = ReadEndfNubar(file.path);
        if (nubar && *nubar > 0.0 && std::isfinite(*nubar)) {
            nubars.push_back({found->second, *nubar, found->first});
        }
    }
    return nubars;
}

std::vector<SPlannedFission> MapFission(const SDataLibrary& library,
                                        const std::vector<SNubar>& nubars,
                                        const std::vector<SEndfYieldFile>& spontaneous,
                                        const std::vector<SEndfYieldFile>& induced) {
    // Must be complete before the main loop, as a product may be any nuclide of the library,
    // including stable daughters without a file. Only the presence of a key is tested, never the
    // bool.
    std::map<CIsotope, bool> known;
    for (const SPlannedNuclide& nuclide : library.nuclides) {
        known[nuclide.isotope] = true;
    }
    std::vector<SPlannedFission> fissions;
    for (const SPlannedNuclide& nuclide : library.nuclides) {
        SPlannedFission fission;
        fission.nuclide = nuclide.isotope;
        CIsotope nucleus = nuclide.isotope;
        for (const SPlannedOpenMode& mode : nuclide.openModes) {
            if (mode.fission) {
                // Branches of several fission modes add up, for example 0.03 and 0.0001 to 0.0301,
                // and the nuclide gets one record.
                fission.branch += mode.branchFraction;
                nucleus = fissioningNucleus(nuclide.isotope, mode.rtyp);
            }
        }
        // Skips nuclides without a fission mode, whose branch stays 0, as well as a zero or NaN
        // sum. The records that remain follow the library's ascending order.
        if (!(fission.branch > 0.0)) {
            continue;
        }
        chooseYields(nucleus, spontaneous, induced, known, fission);
        chooseNubar(nuclide.isotope, nucleus, nubars, fission);
        fissions.push_back(std::move(fission));
    }
    return fissions;
}

// Writes the text of one ID.SFY with header lines first and one row per product after them. Fields
// go through CFixedLine because they are located by column, not by separators.
SDataFile FissionYieldFile(const SPlannedFission& fission) {
    const std::string name = NuclideFieldName(fission.nuclide);
    std::ostringstream out;
    out << "Spontaneous fission of " << name << ": prompt neutrons and independent yields\n";
    out << CFixedLine().text(0, "Nuclide:").text(kFissionValue, name, kNameWidth).str() << "\n";
    out << CFixedLine()
               .text(0, "Neutrons per fission:")
               .number(kFissionValue, fission.nubar, kYieldWidth)
               .text(kFissionValue + kYieldWidth + 1, "(" + fission.nubarSource + ")")
               .str()
        << "\n";
    // This label and the next are padded by hand to 22 characters, so their values line up.
    out << "Yields from:          " << fission.yieldSource << " (MT 454)\n";
    out << "Cut:                  none, every product kept; yields "
        << format("%.6g", fission.keptYield) << " of " << format("%.6g", fission.summedYield)
        << "\n";
    // The count precedes the rows and comes from the same vector, so it always equals the number
    // of rows written.
    out << CFixedLine()
               .text(0, "Number of products:")
               .count(kFissionValue, static_cast<long long>(fission.products.size()), kCountWidth)
               .str()
        << "\n";
    // Five blanks, the seven letters of Product and three blanks put the second heading at column
    // 16, above the yields.
    out << "     Product   Yield per fission\n";
    for (const SPlannedProduct& product : fission.products) {
        out << CFixedLine()
                   .text(kFissionProduct, NuclideFieldName(product.product), kNameWidth)
                   .number(kFissionYield, product.yield, kYieldWidth)
                   .str()
            << "\n";
    }
    SDataFile file;
    file.name = NuclideId(fission.nuclide) + ".SFY";
    file.text = out.str();
    return file;
}

// Builds the README section from the same records as the files, so its totals match them. The
// descriptive text is fixed: a change to the columns, the order of fallbacks or the selection of
// products has to be repeated here by hand.
std::string FissionReadmeSection(const std::vector<SPlannedFission>& fissions) {
    std::size_t own = 0;
    std::size_t products = 0;
    for (const SPlannedFission& fission : fissions) {
        own += fission.yieldStandIn ? 0 : 1;
        products += fission.products.size();
    }
    std::ostringstream out;
    out << "Spontaneous fission\n"
        << "- ID.SFY, one per nuclide with a spontaneous fission branch (" << fissions.size()
        << " files, " << own << " with yields of their own, " << products
        << " products in all): its name, nu-bar (total neutrons per fission, MF 1 MT 452 of\n"
        << "  its decay file), where the yields come from, the cut, the number of products,\n"
        << "  then one row per product: name (columns 6-12), independent yield per fission\n"
        << "  (MT 454, from column 16). The branch is the fission chain's of ID.GAM. The\n"
        << "  loader makes each product a branch of the fission with share branch x yield;\n"
        << "  the yields add up to about 2 per fission and are never rescaled.\n"
        << "- Yields: ENDF/B-VIII.1 spontaneous fission yields (England and Rider, ENDF-349)\n"
        << "  where the sublibrary has the nucleus; otherwise a stand-in: the thermal-neutron\n"
        << "  yields (first energy, 0.0253 eV) of the same compound nucleus from the\n"
        << "  neutron-induced sublibrary (target Z, A - 1: Pu-239 + n for Pu-240); otherwise\n"
        << "  the spontaneous fission yields of the nearest nucleus (least |dZ| + |dA|).\n"
        << "  A delayed fission (EC/beta+,SF) is that of its EC daughter.\n"
        << "- Cut: none; every product with an independent yield above 0 is kept (the\n"
        << "  smallest carry the direct productions of isomers such as Ba-137m).\n"
        << "- A product without decay data of its own (the most neutron-rich, beta- emitters of\n"
        << "  milliseconds) is counted as its ground state, else as its first beta- descendant\n"
        << "  (Z + 1, same A, repeatedly) that has decay data.\n"
        << "- Nu-bar: the nuclide's own where its decay file gives one, else a stand-in, the\n"
        << "  nu-bar of the nearest nucleus that has one (least |dZ| + |dA|).\n"
        << "Fissioning nuclides (" << fissions.size()
        << "): branch, nu-bar, products kept, kept / summed yield, yields\n";
    for (const SPlannedFission& fission : fissions) {
        out << "  " << fission.nuclide.toString() << ": branch " << format("%.7g", fission.branch)
            << ", nu-bar " << format("%.6g", fission.nubar)
            << (fission.nubarStandIn ? " (" + fission.nubarSource + ")" : std::string()) << ", "
            << fission.products.size() << " products, " << format("%.6g", fission.keptYield)
            << " / " << format("%.6g", fission.summedYield);
        // Shown only when some products were moved or lost. The count and the yield in the bracket
        // include the lost ones, which are then named separately.
        if (fission.productsNotInData > 0) {
            out << " (" << fission.productsNotInData << " without decay data, yield "
                << format("%.3g", fission.yieldNotInData) << ", counted as a descendant";
            if (fission.productsLost > 0) {
                out << "; " << fission.productsLost << " lost";
            }
            out << ")";
        }
        out << "; " << fission.yieldSource << "\n";
    }
    return out.str();
}

}  // namespace ostrel::convert
