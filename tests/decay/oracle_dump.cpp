// Writes the decay data, the decay paths and the library's aged amounts for the Bateman oracle.
//
// Usage: decay_oracle_dump [--data DIR|--synthetic SEED] [--plain] [--ages Y1,Y2,...]
//                          [--heads N1,N2,...|--all]
//   --data DIR  the database of data directory DIR (default: the in-code ENDF/B-VIII.1 chains)
//   --synthetic SEED  random hard chains instead (see AddSyntheticChains), their heads as heads
//   --chains N  the number of random chains (default 60)
//   --plain     age with the textbook Bateman sum instead of the library's evaluation
//   --ages      ages in years (default 1e-6,1e-3,1,10,1e3,1e6,1e9)
//   --heads     input nuclides, each aged alone at amount 1 (default: the in-code chain heads)
//   --all       every nuclide of the database as a head
//
// Output lines (numbers with 17 significant digits, so every double is read back exactly):
//   nuclide NAME RATE MODES       total decay rate per second (0 for stable), number of modes
//   mode PARENT DAUGHTER FRACTION one decay mode as the database holds it
//   fission PARENT BRANCH         the share of the parent's decays that are fissions
//   product PARENT PRODUCT YIELD  one fission product, its independent yield per fission
//   case HEAD YEARS SECONDS       one aging of HEAD alone at amount 1
//   member AMOUNT N NAME1 ... NAMEN  the library's amount of the last member of that path
//   aged NAME AMOUNT              the aged mixture of the case
//   end
// Other lines (the engine's own messages) are to be ignored by the reader.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "decay/decay_computer.h"
#include "decay/path_amount.h"
#include "endf_chains.h"
#include "legacy/database_manager.h"
#include "nuclide/database_builder.h"
#include "reference_aging.h"

namespace {

using ostrel::CDecayComputer;
using ostrel::CIsotope;
using ostrel::CIsotopeData;
using ostrel::CIsotopeDatabase;

struct SOptions {
    std::string m_dataDirectory;
    bool m_synthetic = false;
    unsigned m_seed = 0;
    int m_chains = 60;
    bool m_plain = false;
    bool m_allHeads = false;
    std::vector<double> m_ages = {1e-6, 1e-3, 1.0, 10.0, 1e3, 1e6, 1e9};
    std::vector<std::string> m_heads;
};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

SOptions ParseOptions(int argc, char** argv) {
    SOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--data" && hasValue) {
            options.m_dataDirectory = argv[++i];
        } else if (argument == "--synthetic" && hasValue) {
            options.m_synthetic = true;
            options.m_seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--chains" && hasValue) {
            options.m_chains = std::atoi(argv[++i]);
        } else if (argument == "--plain") {
            options.m_plain = true;
        } else if (argument == "--all") {
            options.m_allHeads = true;
        } else if (argument == "--ages" && hasValue) {
            options.m_ages.clear();
            for (const std::string& age : SplitList(argv[++i])) {
                options.m_ages.push_back(std::strtod(age.c_str(), nullptr));
            }
        } else if (argument == "--heads" && hasValue) {
            options.m_heads = SplitList(argv[++i]);
        } else {
            std::cerr << "decay_oracle_dump: unknown argument " << argument << "\n";
            std::exit(2);
        }
    }
    return options;
}

// Chains built to be hard for a Bateman evaluation: chain c (at most 999) has members (Z = j + 1, A
// = c + 1), j = 0 ... n-1, n from 2 to 30, each member decaying to the next and every sixth one
// also, by a second mode, to the member after the next (so paths of different lengths meet). The
// rates of a chain are drawn from one of four kinds: spread log-uniformly over 25 orders of
// magnitude (stiff), clustered within a factor of 2-20 about a base rate, nearly equal (relative
// differences of 1e-15 to 1e-3), or with exact repeats. Base rates lie between 1e-12 and 1e-2
// per second, so that the ages 1e-6 ... 1e9 years meet every regime.
std::vector<CIsotope> AddSyntheticChains(CIsotopeDatabase& database, unsigned seed, int chains) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<CIsotope> heads;
    for (int c = 0; c < chains && c < 999; ++c) {
        const int length = 2 + static_cast<int>(unit(random) * 29.0);
        const int kind = c % 4;
        const double base = std::pow(10.0, -12.0 + 10.0 * unit(random));
        const double cluster = 2.0 + 18.0 * unit(random);
        std::vector<double> rates(length);
        for (int j = 0; j < length; ++j) {
            switch (kind) {
                case 0:
                    rates[j] = base * std::pow(10.0, 25.0 * unit(random) - 12.0);
                    break;
                case 1:
                    rates[j] = base * std::pow(cluster, unit(random));
                    break;
                case 2:
                    rates[j] = base * (1.0 + std::pow(10.0, -15.0 + 12.0 * unit(random)));
                    break;
                default:
                    rates[j] = unit(random) < 0.4 && j > 0 ? rates[j - 1]
                                                           : base * std::pow(cluster, unit(random));
                    break;
            }
        }
        rates[length - 1] = c % 3 == 0 ? rates[length - 1] : 0.0;  // most chains end stable
        for (int j = 0; j < length; ++j) {
            const CIsotope member(j + 1, c + 1);
            CIsotopeData& record = *database.accessIsotopeData(member);
            ostrel::CDatabaseBuilder::setIsotope(record, member);
            if (j + 1 == length) {
                if (rates[j] == 0.0) {
                    continue;
                }
                // A radioactive last member decays to a stable nuclide of its own.
                const CIsotope end(j + 2, c + 1);
                ostrel::CDatabaseBuilder::setIsotope(*database.accessIsotopeData(end), end);
                ostrel::CDatabaseBuilder::setHalflife(record, std::log(2.0) / rates[j]);
                ostrel::CDatabaseBuilder::addDecayMode(record, end, 1.0);
                continue;
            }
            ostrel::CDatabaseBuilder::setHalflife(record, std::log(2.0) / rates[j]);
            const bool branches = j % 6 == 5 && j + 2 < length;
            const double fraction = branches ? 0.3 + 0.6 * unit(random) : 1.0;
            ostrel::CDatabaseBuilder::addDecayMode(record, CIsotope(j + 2, c + 1), fraction);
            if (branches) {
                ostrel::CDatabaseBuilder::addDecayMode(record, CIsotope(j + 3, c + 1),
                                                       1.0 - fraction);
            }
        }
        heads.push_back(CIsotope(1, c + 1));
    }
    return heads;
}

std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

void WriteDecayData(const CIsotopeDatabase& database) {
    for (auto entry = database.isotopesBegin(); entry != database.isotopesEnd(); ++entry) {
        const CIsotopeData& data = *entry->second;
        const int modes = data.getNDecayModes();
        const double rate = data.decays() ? data.getDecayRate() : 0.0;
        std::cout << "nuclide " << entry->first.toString() << " " << Number(rate) << " " << modes
                  << "\n";
        for (auto mode = data.decaysBegin(); mode != data.decaysEnd(); ++mode) {
            std::cout << "mode " << entry->first.toString() << " " << mode->getDaughter().toString()
                      << " " << Number(mode->getBranchFraction()) << "\n";
        }
        if (data.fissions()) {
            std::cout << "fission " << entry->first.toString() << " "
                      << Number(data.getFissionBranch()) << "\n";
        }
        for (auto product = data.fissionProductsBegin(); product != data.fissionProductsEnd();
             ++product) {
            std::cout << "product " << entry->first.toString() << " "
                      << product->getDaughter().toString() << " "
                      << Number(product->getBranchFraction()) << "\n";
        }
    }
}

// Walks every chain of the head the way the engine walks its paths, and writes the amount of
// every distinct path prefix as the engine's Bateman step computes it.
void WriteMembers(const CDecayComputer& computer, const CIsotope& head, double time, bool plain) {
    std::unordered_set<std::string> written;
    ostrel::CPathChainAmount evaluator;  // one for all paths, as in the engine
    for (const CDecayComputer::DecayChain& chain : computer.computeDecayChains(head)) {
        std::vector<CDecayComputer::CPathInfo> path;
        std::string names;
        for (std::size_t j = 0; j < chain.size(); ++j) {
            const CIsotopeData& data = *computer.getIsotopeData(chain[j].m_isotope);
            const double rate = data.decays() ? data.getDecayRate() : 0.0;
            path.emplace_back();
            path.back().setInfo(chain[j].m_isotope, rate, 0.0);
            if (j > 0) {
                const CDecayComputer::CDecay& parent = chain[j - 1];
                const CIsotopeData& parentData = *computer.getIsotopeData(parent.m_isotope);
                path[j - 1].m_branchFraction =
                    ostrel::PathBranchFraction(parentData, *parent.m_decayMode);
            }
            const double amount = plain ? ostrel::PlainPathAmount(time, path)
                                        : ostrel::AccuratePathAmount(time, path, evaluator);
            names += " " + chain[j].m_isotope.toString();
            if (written.insert(names).second) {
                std::cout << "member " << Number(amount) << " " << j + 1 << names << "\n";
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const SOptions options = ParseOptions(argc, argv);
    CIsotopeDatabase builtIn;
    const CIsotopeDatabase* database = &builtIn;
    std::vector<CIsotope> syntheticHeads;
    if (options.m_synthetic) {
        syntheticHeads = AddSyntheticChains(builtIn, options.m_seed, options.m_chains);
    } else if (options.m_dataDirectory.empty()) {
        ostrel::testing::AddEndfChains(builtIn);
    } else {
        database = ostrel::CDatabaseManager::getIsotopeDatabase(0, options.m_dataDirectory);
        if (database == nullptr) {
            std::cerr << "decay_oracle_dump: no database in " << options.m_dataDirectory << "\n";
            return 2;
        }
    }
    std::vector<CIsotope> heads;
    if (options.m_allHeads) {
        for (auto entry = database->isotopesBegin(); entry != database->isotopesEnd(); ++entry) {
            heads.push_back(entry->first);
        }
    } else if (!options.m_heads.empty()) {
        for (const std::string& name : options.m_heads) {
            heads.push_back(CIsotope().fromString(name));
        }
    } else if (options.m_synthetic) {
        heads = syntheticHeads;
    } else {
        heads = ostrel::testing::EndfChainHeads();
    }

    std::cout.sync_with_stdio(false);
    WriteDecayData(*database);
    CDecayComputer computer;
    computer.initialize(database);
    for (const CIsotope& head : heads) {
        for (const double years : options.m_ages) {
            computer.clear();
            computer.addInputItem(head, 1.0);
            // The textbook sum, when asked for, in place of the engine's aging.
            ostrel::SPlainAging plain;
            if (options.m_plain) {
                plain = ostrel::PlainSumAging(*database, computer.getInputMixture(), years);
            }
            const ostrel::CIsotopeMixture& aged =
                options.m_plain ? plain.m_aged : computer.ageMixture(years);
            const double time = options.m_plain ? plain.m_age : computer.getAge();
            std::cout << "case " << head.toString() << " " << Number(years) << " " << Number(time)
                      << "\n";
            WriteMembers(computer, head, time, options.m_plain);
            for (const auto& entry : aged) {
                std::cout << "aged " << entry.first.toString() << " " << Number(entry.second)
                          << "\n";
            }
            std::cout << "end\n";
        }
    }
    return 0;
}
