// Tests of loading on demand, the completeness mark and damaged files of daughters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "legacy/data_library_info.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_index_reader.h"
#include "legacy/record_cache.h"
#include "legacy_test_support.h"
#include "nuclide/database_builder.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::ReadText;
using test::ScratchDir;
using test::ShownText;

const std::string kBundled = std::string(OSTREL_SOURCE_DIR) + "/data";

CIsotope Nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The counts of a directory's files, as its README's mark states them.
SDataFileCounts CountFiles(const ScratchDir& dir, long indexIds) {
    SDataFileCounts counts;
    counts.m_decayDataFiles = 0;
    counts.m_bremFiles = 0;
    counts.m_fissionFiles = 0;
    counts.m_indexIds = indexIds;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string extension = entry.path().extension().string();
        counts.m_decayDataFiles += extension == ".GAM" ? 1 : 0;
        counts.m_bremFiles += extension == ".BRM" ? 1 : 0;
        counts.m_fissionFiles += extension == ".SFY" ? 1 : 0;
    }
    return counts;
}

// A small library cut out of the bundled data: the files of the given IDs (their fission yield
// files too) and every file their chains name. As the converter would write it (index header,
// README with its mark), or as a user's own directory (a plain index, no README).
void CopyBundled(const ScratchDir& dir, const std::vector<std::string>& ids, bool converterMade) {
    std::string index = converterMade ? std::string(kConverterIndexFirstLine) + "\n" : "";
    for (const std::string& id : ids) {
        dir.write(id + ".GAM", ReadText(kBundled + "/" + id + ".GAM"));
        if (Exists(kBundled + "/" + id + ".SFY")) {
            dir.write(id + ".SFY", ReadText(kBundled + "/" + id + ".SFY"));
        }
        index += id + "\n";
        CLegacyData data;
        ASSERT_TRUE(ReadLegacyDataFile(data, kBundled, id, true)) << id;
        for (const auto& chain : data.m_chains) {
            for (const auto& member : chain) {
                for (const char* name : {member.m_gammaFile, member.m_bremFile}) {
                    if (Exists(kBundled + "/" + name) && std::string(name) != "NO_FILE") {
                        dir.write(name, ReadText(kBundled + "/" + name));
                    }
                }
            }
        }
    }
    dir.write("Index", index);
    if (converterMade) {
        dir.write("README", std::string(kConverterReadmeFirstLine) + "\n" +
                                DataFilesLine(CountFiles(dir, static_cast<long>(ids.size()))) +
                                "\n");
    }
}

const std::vector<std::string> kIronSixty = {"FE60", "CO60M", "CO60", "NI60"};

void ExpectSameRecord(const CIsotopeData& whole, const CIsotopeData& lazy) {
    EXPECT_STREQ(lazy.getName(), whole.getName());
    EXPECT_EQ(lazy.getHalflife(), whole.getHalflife());
    EXPECT_EQ(lazy.getAtomicMass(), whole.getAtomicMass());
    ASSERT_EQ(lazy.getNDecayModes(), whole.getNDecayModes());
    for (auto w = whole.decaysBegin(), l = lazy.decaysBegin(); w != whole.decaysEnd(); ++w, ++l) {
        EXPECT_EQ(l->getDaughter(), w->getDaughter());
        EXPECT_EQ(l->getBranchFraction(), w->getBranchFraction());
        ASSERT_EQ(l->endPhotons() - l->beginPhotons(), w->endPhotons() - w->beginPhotons());
        for (auto wp = w->beginPhotons(), lp = l->beginPhotons(); wp != w->endPhotons();
             ++wp, ++lp) {
            EXPECT_EQ(lp->getEnergy(), wp->getEnergy());
            EXPECT_EQ(lp->getFraction(), wp->getFraction());
            EXPECT_EQ(CDatabaseBuilder::relError(*lp), CDatabaseBuilder::relError(*wp));
            EXPECT_EQ(lp->getKind(), wp->getKind());
        }
        const CDecayMode::CBrem* wb = CDatabaseBuilder::brem(*w);
        const CDecayMode::CBrem* lb = CDatabaseBuilder::brem(*l);
        ASSERT_EQ(lb == nullptr, wb == nullptr);
        if (wb != nullptr) {
            EXPECT_EQ(lb->m_binEdges, wb->m_binEdges);
            EXPECT_EQ(lb->m_binValues, wb->m_binValues);
        }
    }
    EXPECT_EQ(lazy.getGammaContinuum().m_binEdges, whole.getGammaContinuum().m_binEdges);
    EXPECT_EQ(lazy.getGammaContinuum().m_photons, whole.getGammaContinuum().m_photons);
    EXPECT_EQ(lazy.getFissionBranch(), whole.getFissionBranch());
    EXPECT_EQ(lazy.getNeutronsPerFission(), whole.getNeutronsPerFission());
    ASSERT_EQ(lazy.getNFissionProducts(), whole.getNFissionProducts());
    for (auto w = whole.fissionProductsBegin(), l = lazy.fissionProductsBegin();
         w != whole.fissionProductsEnd(); ++w, ++l) {
        EXPECT_EQ(l->getDaughter(), w->getDaughter());
        EXPECT_EQ(l->getBranchFraction(), w->getBranchFraction());
    }
}

TEST(OnDemand, EveryBundledRecordEqualsTheOneOfAWholeRead) {
    const auto whole = ConvertLegacyWhole(DatabaseId(0, kBundled));
    const auto lazy = ConvertLegacy(DatabaseId(0, kBundled));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(lazy, nullptr);
    // Looked up one by one, in nuclide order, as problems would reach them.
    for (auto it = whole->isotopesBegin(); it != whole->isotopesEnd(); ++it) {
        const CIsotopeData* record = lazy->getIsotopeData(it->first);
        ASSERT_NE(record, nullptr) << it->second->getName();
        ExpectSameRecord(*it->second, *record);
    }
    EXPECT_EQ(lazy->getNIsotopes(), whole->getNIsotopes());
    // The fissioning nuclides are among them, with every product.
    const CIsotopeData* californium = lazy->getIsotopeData(Nuclide("Cf-252"));
    ASSERT_NE(californium, nullptr);
    EXPECT_TRUE(californium->fissions());
    EXPECT_GT(californium->getNFissionProducts(), 100);
    // And all at once, as iterating reads them.
    const auto listed = ConvertLegacy(DatabaseId(0, kBundled));
    EXPECT_EQ(listed->getNIsotopes(), whole->getNIsotopes());
    for (auto it = listed->isotopesBegin(); it != listed->isotopesEnd(); ++it) {
        ExpectSameRecord(*whole->getIsotopeData(it->first), *it->second);
    }
}

TEST(RecordCache, ReadingEverythingTwiceGivesTheRecordsOfAWholeReadFromTheCache) {
    ScratchDir dir;
    CopyBundled(
        dir,
        {"CS137", "BA137M", "BA137", "FE60", "CO60M", "CO60", "NI60", "CF252", "TC108", "RU108"},
        true);
    const auto whole = ConvertLegacyWhole(DatabaseId(0, dir.str()));
    ASSERT_TRUE(whole->getIsotopeData(Nuclide("Cf-252"))->fissions());
    // Tc-108's continuous gamma spectrum: 764 bins holding 3.061282 photons per decay.
    const SGammaContinuum& continuum =
        whole->getIsotopeData(Nuclide("Tc-108"))->getGammaContinuum();
    ASSERT_EQ(continuum.m_photons.size(), 764u);
    EXPECT_NEAR(continuum.totalPhotons(), 3.061282, 1e-6);
    // Ba-137m's lines keep the spectrum of their data file through the cache: 661.657 keV of
    // the gamma spectrum, its 32 keV K X-rays.
    std::map<double, EPhotonKind> kinds;
    const CIsotopeData* barium = whole->getIsotopeData(Nuclide("Ba-137m"));
    for (auto mode = barium->decaysBegin(); mode != barium->decaysEnd(); ++mode) {
        for (auto photon = mode->beginPhotons(); photon != mode->endPhotons(); ++photon) {
            kinds[photon->getEnergy()] = photon->getKind();
        }
    }
    EXPECT_EQ(kinds.at(661.657), EPhotonKind::kGamma);
    EXPECT_EQ(kinds.at(32.194), EPhotonKind::kXRay);
    const std::string cache = RecordCachePath(dir.str());
    ASSERT_FALSE(Exists(cache));
    const auto first = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_EQ(first->getNIsotopes(), whole->getNIsotopes());
    ASSERT_TRUE(Exists(cache));
    // The second read takes every record from the cache, which is therefore not written again
    // (its time, put back by an hour, stays).
    const auto written = std::filesystem::last_write_time(cache) - std::chrono::hours(1);
    std::filesystem::last_write_time(cache, written);
    const auto second = ConvertLegacy(DatabaseId(0, dir.str()));
    // A lookup first: Fe-60's file is read and Co-60m's record made, empty, as its daughter;
    // the cache must still fill it in.
    ASSERT_NE(second->getIsotopeData(Nuclide("Fe-60")), nullptr);
    ASSERT_EQ(second->getNIsotopes(), whole->getNIsotopes());
    for (auto it = whole->isotopesBegin(); it != whole->isotopesEnd(); ++it) {
        ExpectSameRecord(*it->second, *second->getIsotopeData(it->first));
    }
    EXPECT_EQ(std::filesystem::last_write_time(cache), written);
}

TEST(RecordCache, IsNeverUsedStaleOrWhenBroken) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    const CIsotope cobalt60 = Nuclide("Co-60");
    ASSERT_GT(ConvertLegacy(DatabaseId(0, dir.str()))->getNIsotopes(), 0);
    const std::string cache = RecordCachePath(dir.str());
    ASSERT_TRUE(Exists(cache));
    // A changed file (its modification time moves on) makes the cache stale.
    const std::string path = dir.str() + "/CO60.GAM";
    std::string text = ReadText(path);
    const std::size_t mass = text.find("59.933815536");
    ASSERT_NE(mass, std::string::npos);
    text.replace(mass, 12, "59.000000000");
    const auto modified = std::filesystem::last_write_time(path);
    dir.write("CO60.GAM", text);
    std::filesystem::last_write_time(path, modified + std::chrono::seconds(1));
    const auto changed = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_GT(changed->getNIsotopes(), 0);
    EXPECT_DOUBLE_EQ(changed->getIsotopeData(cobalt60)->getAtomicMass(), 59.0);
    // A cache cut short or of other bytes is read as no cache and written anew.
    for (const std::string& broken : {ReadText(cache).substr(0, 1000), std::string("garbage")}) {
        test::WriteText(cache, broken);
        const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
        EXPECT_GT(database->getNIsotopes(), 0);
        EXPECT_DOUBLE_EQ(database->getIsotopeData(cobalt60)->getAtomicMass(), 59.0);
        EXPECT_GT(ReadText(cache).size(), 1000u);
    }
    // Nor is a named pipe in its place: it is never opened, which would wait for a writer.
    std::filesystem::remove(cache);
    ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
    const auto besidePipe = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_DOUBLE_EQ(besidePipe->getIsotopeData(cobalt60)->getAtomicMass(), 59.0);
}

TEST(RecordCache, IsNotWrittenWhenAFileCannotBeRead) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    dir.write("CO60.GAM", "not a decay data file\n");
    CerrCapture errors;
    for (int run = 0; run < 2; ++run) {
        const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
        EXPECT_GT(database->getNIsotopes(), 0);
        // Each run names the file again: the refusal does not hide in a cache.
        EXPECT_NE(ShownText(database->getDiagnostics()).find("CO60.GAM"), std::string::npos) << run;
    }
    EXPECT_FALSE(Exists(RecordCachePath(dir.str())));
    EXPECT_EQ(errors.text(), "");
}

TEST(OnDemand, ALookupReadsOnlyTheFilesItsChainsReach) {
    ScratchDir dir;
    CopyBundled(dir, {"CS137", "BA137M", "BA137", "FE60", "CO60M", "CO60", "NI60"}, true);
    // Co-60's file is damaged, but a Cs-137 problem never reaches it: nothing is said.
    dir.write("CO60.GAM", "not a decay data file\n");
    CerrCapture errors;
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* cs137 = database->getIsotopeData(Nuclide("Cs-137"));
    ASSERT_NE(cs137, nullptr);
    EXPECT_EQ(cs137->getNDecayModes(), 2);
    EXPECT_NE(database->getIsotopeData(Nuclide("Ba-137m")), nullptr);
    EXPECT_TRUE(database->getDiagnostics().empty());
    // Reaching it is another matter.
    EXPECT_EQ(database->getIsotopeData(Nuclide("Co-60")), nullptr);
    EXPECT_NE(ShownText(database->getDiagnostics()).find("CO60.GAM"), std::string::npos);
    EXPECT_EQ(errors.text(), "");
}

// How a daughter's file gets damaged.
struct SDamage {
    const char* name;
    void (*apply)(const ScratchDir& dir);
};

// The case as its test's name shows it.
void PrintTo(const SDamage& c, std::ostream* os) {
    *os << c.name;
}

const SDamage kDamages[] = {
    {"CutShort",
     [](const ScratchDir& dir) {
         dir.write("CO60.GAM", ReadText(kBundled + "/CO60.GAM").substr(0, 26));
     }},
    {"Garbage", [](const ScratchDir& dir) { dir.write("CO60.GAM", "\x01\x02 garbage\n\n\n"); }},
    {"Directory",
     [](const ScratchDir& dir) {
         std::filesystem::remove(dir.path() / "CO60.GAM");
         std::filesystem::create_directory(dir.path() / "CO60.GAM");
     }},
    {"Missing", [](const ScratchDir& dir) { std::filesystem::remove(dir.path() / "CO60.GAM"); }},
    // A stray byte before the count of decay chains read as 0 chains: Co-60 passed for stable.
    {"ChainCountNotANumber",
     [](const ScratchDir& dir) {
         std::string text = ReadText(kBundled + "/CO60.GAM");
         const std::string count = "Number of decay chains:     1";
         const std::size_t at = text.find(count);
         ASSERT_NE(at, std::string::npos);
         text[at + count.size() - 2] = '\x1a';
         dir.write("CO60.GAM", text);
     }},
};

class DamagedDaughter
    : public ::testing::TestWithParam<std::tuple<SDamage, bool /* converter made */>> {};

TEST_P(DamagedDaughter, NeverPassesForAStableNuclide) {
    const auto& [damage, converterMade] = GetParam();
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, converterMade);
    damage.apply(dir);
    if (converterMade) {
        // The mark counts what the converter wrote; a missing file is a torn directory.
        dir.write("README", std::string(kConverterReadmeFirstLine) + "\n" +
                                DataFilesLine(CountFiles(dir, 4)) + "\n");
    }
    CerrCapture errors;
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* cobalt60m = database->getIsotopeData(Nuclide("Co-60m"));
    ASSERT_NE(cobalt60m, nullptr);
    EXPECT_TRUE(
        std::any_of(cobalt60m->decaysBegin(), cobalt60m->decaysEnd(),
                    [](const CDecayMode& mode) { return mode.getDaughter() == Nuclide("Co-60"); }));
    // No record, so the aging of Fe-60 or Co-60 is refused, and the message names the file.
    EXPECT_EQ(database->getIsotopeData(Nuclide("Co-60")), nullptr);
    const std::string said = ShownText(database->getDiagnostics());
    EXPECT_NE(
        said.find((dir.path() / "CO60.GAM").string() + ": the decay data of Co-60 cannot be read"),
        std::string::npos)
        << said;
    EXPECT_EQ(errors.text(), "");
    // Its daughter is still there: only the unreadable record is left out.
    EXPECT_NE(database->getIsotopeData(Nuclide("Ni-60")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDaughter,
                         ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DamagedDaughter::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OnDemand" : "WholeRead");
                         });

// An isomer whose ground state's file cannot be read, reached only as a daughter (Fe-60's),
// without a file of its own in the index, beside a decay mode's file of its element and mass
// (CO60MB.GAM, named by no chain read): a whole read finds no atomic mass for it, and the
// on-demand load read one from that file.
class DamagedGroundState : public ::testing::TestWithParam<SDamage> {};

TEST_P(DamagedGroundState, GivesTheIsomerTheMassOfAWholeRead) {
    ScratchDir dir;
    CopyBundled(dir, {"FE60", "CO60", "NI60"}, true);
    dir.write("CO60MB.GAM", ReadText(kBundled + "/CO60MB.GAM"));
    GetParam().apply(dir);
    dir.write("README", std::string(kConverterReadmeFirstLine) + "\n" +
                            DataFilesLine(CountFiles(dir, 3)) + "\n");
    CerrCapture errors;
    const auto whole = ConvertLegacyWhole(DatabaseId(0, dir.str()));
    ASSERT_NE(whole, nullptr);
    const CIsotopeData* expected = whole->getIsotopeData(Nuclide("Co-60m"));
    ASSERT_NE(expected, nullptr);
    for (const char* first : {"Co-60", "Fe-60", "Co-60m"}) {
        SCOPED_TRACE(std::string("looked up first: ") + first);
        const auto lazy = ConvertLegacy(DatabaseId(0, dir.str()));
        ASSERT_NE(lazy, nullptr);
        lazy->getIsotopeData(Nuclide(first));
        lazy->getIsotopeData(Nuclide("Fe-60"));
        const CIsotopeData* got = lazy->getIsotopeData(Nuclide("Co-60m"));
        ASSERT_NE(got, nullptr);
        ExpectSameRecord(*expected, *got);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedGroundState, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<SDamage>& info) {
                             return std::string(info.param.name);
                         });

// How a fission file gets damaged: it is there, but cannot be read.
const SDamage kFissionDamages[] = {
    {"CutShort",
     [](const ScratchDir& dir) {
         dir.write("CF252.SFY", ReadText(kBundled + "/CF252.SFY").substr(0, 200));
     }},
    {"Garbage", [](const ScratchDir& dir) { dir.write("CF252.SFY", "\x01\x02 garbage\n\n\n"); }},
    {"Directory",
     [](const ScratchDir& dir) {
         std::filesystem::remove(dir.path() / "CF252.SFY");
         std::filesystem::create_directory(dir.path() / "CF252.SFY");
     }},
};

class DamagedFissionFile
    : public ::testing::TestWithParam<std::tuple<SDamage, bool /* converter made */>> {};

// Without its products and prompt photons Cf-252 would pass for a plain alpha emitter.
TEST_P(DamagedFissionFile, LeavesTheNuclideOutInsteadOfItsFission) {
    const auto& [damage, converterMade] = GetParam();
    ScratchDir dir;
    CopyBundled(dir, {"CF252", "CM248"}, converterMade);
    damage.apply(dir);
    CerrCapture errors;
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->getIsotopeData(Nuclide("Cf-252")), nullptr);
    const std::string said = ShownText(database->getDiagnostics());
    EXPECT_NE(said.find((dir.path() / "CF252.SFY").string() +
                        ": the fission products of Cf-252 cannot be read"),
              std::string::npos)
        << said;
    EXPECT_EQ(errors.text(), "");
    EXPECT_NE(database->getIsotopeData(Nuclide("Cm-248")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFissionFile,
                         ::testing::Combine(::testing::ValuesIn(kFissionDamages),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DamagedFissionFile::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OnDemand" : "WholeRead");
                         });

// How a converter-made directory gets torn, and what the refusal says.
struct STear {
    const char* name;
    void (*apply)(const ScratchDir& dir);
    const char* says;
};

// The case as its test's name shows it.
void PrintTo(const STear& c, std::ostream* os) {
    *os << c.name;
}

const STear kTears[] = {
    {"NoReadme", [](const ScratchDir& dir) { std::filesystem::remove(dir.path() / "README"); },
     "its README is missing"},
    {"NoMark",
     [](const ScratchDir& dir) {
         dir.write("README", std::string(kConverterReadmeFirstLine) + "\n");
     },
     "no \"Files:\" line"},
    {"DecayDataFileMissing",
     [](const ScratchDir& dir) { std::filesystem::remove(dir.path() / "NI60.GAM"); },
     "counts 6 decay data files (.GAM), 5 are there"},
    {"SpectrumMissing",
     [](const ScratchDir& dir) { std::filesystem::remove(dir.path() / "CO60.BRM"); },
     "bremsstrahlung files (.BRM)"},
    {"IndexCutShort",
     [](const ScratchDir& dir) {
         dir.write("Index", std::string(kConverterIndexFirstLine) + "\nFE60\nCO60M\n");
     },
     "counts 4 IDs in Index, 2 are there"},
};

class TornDirectory : public ::testing::TestWithParam<STear> {};

// The reason ConvertLegacy refuses the directory with (empty when it does not).
std::string RefusalOf(const ScratchDir& dir) {
    try {
        ConvertLegacy(DatabaseId(0, dir.str()));
    } catch (const COstrelException& refusal) {
        return refusal.what();
    }
    return std::string();
}

TEST_P(TornDirectory, IsRefusedByName) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    ASSERT_NE(ConvertLegacy(DatabaseId(0, dir.str())), nullptr);
    GetParam().apply(dir);
    CerrCapture errors;
    const std::string refusal = RefusalOf(dir);
    EXPECT_EQ(refusal.rfind(dir.str() + ": incomplete data directory: ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(GetParam().says), std::string::npos) << refusal;
    // The manager answers with no database, keeps the reason and tries again next time.
    delete CDatabaseManager::getDatabaseManager();
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, dir.str()), nullptr);
    EXPECT_EQ(CDatabaseManager::getLoadError(0, dir.str()), refusal);
    EXPECT_EQ(CDatabaseManager::getDatabaseManager()->getNDatabases(), 0);
    EXPECT_EQ(errors.text(), "");
    delete CDatabaseManager::getDatabaseManager();
}

INSTANTIATE_TEST_SUITE_P(Tears, TornDirectory, ::testing::ValuesIn(kTears),
                         [](const ::testing::TestParamInfo<STear>& info) {
                             return std::string(info.param.name);
                         });

TEST(TornDirectory, AMissingFissionYieldFileIsRefusedByName) {
    ScratchDir dir;
    CopyBundled(dir, {"CF252"}, true);
    ASSERT_NE(ConvertLegacy(DatabaseId(0, dir.str())), nullptr);
    std::filesystem::remove(dir.path() / "CF252.SFY");
    CerrCapture errors;
    const std::string refusal = RefusalOf(dir);
    EXPECT_NE(refusal.find(dir.str() + ": incomplete data directory: its README counts 1 "
                                       "fission yield files (.SFY), 0 are there"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(errors.text(), "");
    delete CDatabaseManager::getDatabaseManager();
}

// A mark written before the converter wrote fission yield files counts none of them: such a
// directory is checked for the other files only.
TEST(OnDemand, AMarkWithoutFissionYieldFilesIsAnOlderConvertersAndStillChecked) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    SDataFileCounts counts = CountFiles(dir, static_cast<long>(kIronSixty.size()));
    counts.m_fissionFiles = -1;
    const std::string line = DataFilesLine(counts);
    EXPECT_EQ(line.find(".SFY"), std::string::npos) << line;
    dir.write("README", std::string(kConverterReadmeFirstLine) + "\n" + line + "\n");
    dir.write("STRAY.SFY", "not counted by an older mark\n");
    EXPECT_EQ(CheckDataDirectoryComplete(dir.str(), kIronSixty.size()), "");
    EXPECT_EQ(ReadDataLibraryInfo(dir.str()).m_counts.m_fissionFiles, -1);
    std::filesystem::remove(dir.path() / "NI60.GAM");
    EXPECT_NE(CheckDataDirectoryComplete(dir.str(), kIronSixty.size()), "");
}

TEST(OnDemand, TheBundledDataCarryAMarkThatFitsThem) {
    EXPECT_TRUE(IsConverterDirectory(kBundled));
    std::vector<std::string> ids;
    ReadLegacyIndex(kBundled, ids);
    EXPECT_EQ(CheckDataDirectoryComplete(kBundled, ids.size()), "");
    const SDataLibraryInfo info = ReadDataLibraryInfo(kBundled);
    EXPECT_EQ(info.m_counts.m_indexIds, static_cast<long>(ids.size()));
    EXPECT_GT(info.m_counts.m_fissionFiles, 0);
    EXPECT_EQ(info.m_counts.m_electronFiles, info.m_counts.m_bremFiles);
}

// The electron spectrum files (ID.ELE) are counted by the mark like every other kind: one
// missing is refused by name; the loader reads none of them, so the records are the same.
TEST(OnDemand, AMarkCountsTheElectronSpectrumFiles) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    dir.write("CO60.ELE", ReadText(kBundled + "/CO60.ELE"));
    SDataFileCounts counts = CountFiles(dir, static_cast<long>(kIronSixty.size()));
    counts.m_electronFiles = 1;
    const std::string line = DataFilesLine(counts);
    EXPECT_NE(line.find("1 electron spectrum files (.ELE)"), std::string::npos) << line;
    dir.write("README", std::string(kConverterReadmeFirstLine) + "\n" + line + "\n");
    EXPECT_EQ(ReadDataLibraryInfo(dir.str()).m_counts.m_electronFiles, 1);
    EXPECT_EQ(CheckDataDirectoryComplete(dir.str(), kIronSixty.size()), "");
    std::filesystem::remove(dir.path() / "CO60.ELE");
    EXPECT_EQ(CheckDataDirectoryComplete(dir.str(), kIronSixty.size()),
              dir.str() +
                  ": incomplete data directory: its README counts 1 electron spectrum files "
                  "(.ELE), 0 are there; write it again with ostrel-convert");
}

TEST(OnDemand, FileIdsOfNuclidesAndBack) {
    for (const char* name : {"Cs-137", "Ba-137m", "Ta-180m2", "H-3", "Uun-279m"}) {
        const CIsotope isotope = Nuclide(name);
        EXPECT_EQ(NuclideOfFileId(NuclideFileId(isotope)), isotope) << name;
    }
    EXPECT_EQ(NuclideFileId(Nuclide("Ba-137m")), "BA137M");
    EXPECT_EQ(NuclideFileId(Nuclide("Ta-180m2")), "TA180M2");
    // Files of further decay modes and shared files are no nuclide's own.
    for (const char* id : {"K40B", "NOLINES", "CS137A", "cs137", ""}) {
        EXPECT_FALSE(NuclideOfFileId(id).isValid()) << id;
    }
}

TEST(Collection, AnIndexRepeatingOneIdTwoMillionTimesReadsItOnce) {
    // Each repetition used to read and parse the file again: 18 s for 2 million entries.
    ScratchDir dir;
    dir.copyFixture("uranium", "U238.GAM");
    dir.copyFixture("uranium", "TH234.GAM");
    std::string index;
    for (int i = 0; i < 2000000; ++i) {
        index += "U238\n";
    }
    dir.write("Index", index);
    CLegacyCollection repeated;
    repeated.Read(DatabaseId(0, dir.str()));
    dir.write("Index", "U238\n");
    CLegacyCollection once;
    once.Read(DatabaseId(0, dir.str()));
    ASSERT_EQ(repeated.m_data.size(), once.m_data.size());
    EXPECT_EQ(repeated.m_data.at("U238").m_chains.size(), once.m_data.at("U238").m_chains.size());
    EXPECT_TRUE(repeated.m_unreadable.empty());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

const std::vector<std::string> kCaesiumAndIron = {"CS137", "BA137M", "BA137", "FE60",
                                                  "CO60M", "CO60",   "NI60"};

// The bytes of a number as the cache holds it.
std::string BytesOf(double value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A cache's records with the number `from` (its first occurrence) replaced by `to`, sealed
// again for the directory as it is: only the check of the values can refuse it.
std::string ResealedWith(const ScratchDir& dir, const std::string& cache, double from, double to) {
    std::string records = cache.substr(RecordCacheText(0, "").size());
    const std::size_t at = records.find(BytesOf(from));
    EXPECT_NE(at, std::string::npos);
    records.replace(at, sizeof(double), BytesOf(to));
    return RecordCacheText(DataDirectoryContentKey(dir.str()), records);
}

// Values of the records a whole read of the directory gives.
double Cs137HalfLife(const ScratchDir& dir) {
    return ConvertLegacyWhole(DatabaseId(0, dir.str()))
        ->getIsotopeData(Nuclide("Cs-137"))
        ->getHalflife();
}

double FirstLineEnergy(const ScratchDir& dir) {
    const auto whole = ConvertLegacyWhole(DatabaseId(0, dir.str()));
    for (auto it = whole->isotopesBegin(); it != whole->isotopesEnd(); ++it) {
        for (auto mode = it->second->decaysBegin(); mode != it->second->decaysEnd(); ++mode) {
            if (mode->beginPhotons() != mode->endPhotons()) {
                return mode->beginPhotons()->getEnergy();
            }
        }
    }
    return 0.0;
}

// How a record cache gets damaged: the new text of the cache file, given the directory and the
// cache the loader wrote.
struct SCacheDamage {
    const char* name;
    std::string (*apply)(const ScratchDir& dir, const std::string& cache);
};

// The case as its test's name shows it.
void PrintTo(const SCacheDamage& c, std::ostream* os) {
    *os << c.name;
}

const SCacheDamage kCacheDamages[] = {
    // The lowest bit of the exponent of Cs-137's half-life: twice or half the value.
    {"FlippedBit",
     [](const ScratchDir& dir, const std::string& cache) {
         std::string text = cache;
         const std::size_t at = text.find(BytesOf(Cs137HalfLife(dir)));
         EXPECT_NE(at, std::string::npos);
         text[at + 6] = static_cast<char>(text[at + 6] ^ 0x10);
         return text;
     }},
    {"NaNHalfLife",
     [](const ScratchDir& dir, const std::string& cache) {
         return ResealedWith(dir, cache, Cs137HalfLife(dir), std::nan(""));
     }},
    {"ZeroHalfLife",
     [](const ScratchDir& dir, const std::string& cache) {
         return ResealedWith(dir, cache, Cs137HalfLife(dir), 0.0);
     }},
    {"NegativeHalfLife",
     [](const ScratchDir& dir, const std::string& cache) {
         return ResealedWith(dir, cache, Cs137HalfLife(dir), -Cs137HalfLife(dir));
     }},
    {"InfiniteHalfLife",
     [](const ScratchDir& dir, const std::string& cache) {
         return ResealedWith(dir, cache, Cs137HalfLife(dir), HUGE_VAL);
     }},
    {"NaNLineEnergy",
     [](const ScratchDir& dir, const std::string& cache) {
         return ResealedWith(dir, cache, FirstLineEnergy(dir), std::nan(""));
     }},
    {"WrittenForOtherFiles",
     [](const ScratchDir& dir, const std::string& cache) {
         const std::string records = cache.substr(RecordCacheText(0, "").size());
         return RecordCacheText(DataDirectoryContentKey(dir.str()) + 1, records);
     }},
};

class DamagedRecordCache : public ::testing::TestWithParam<SCacheDamage> {};

// Whatever the cache holds, every record is the one the files give, and the cache is written
// anew from them.
TEST_P(DamagedRecordCache, NeverGivesAnAnswerTheFilesWouldNot) {
    ScratchDir dir;
    CopyBundled(dir, kCaesiumAndIron, true);
    const std::string cache = RecordCachePath(dir.str());
    ASSERT_GT(ConvertLegacy(DatabaseId(0, dir.str()))->getNIsotopes(), 0);
    test::WriteText(cache, GetParam().apply(dir, ReadText(cache)));
    const auto whole = ConvertLegacyWhole(DatabaseId(0, dir.str()));
    const auto fromCache = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_EQ(fromCache->getNIsotopes(), whole->getNIsotopes());
    for (auto it = whole->isotopesBegin(); it != whole->isotopesEnd(); ++it) {
        ExpectSameRecord(*it->second, *fromCache->getIsotopeData(it->first));
    }
    CIsotopeDatabase again;
    EXPECT_TRUE(DecodeRecordCache(ReadText(cache), DataDirectoryContentKey(dir.str()), again,
                                  [](const CIsotope&) { return true; }));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecordCache, ::testing::ValuesIn(kCacheDamages),
                         [](const ::testing::TestParamInfo<SCacheDamage>& info) {
                             return std::string(info.param.name);
                         });

// Replaces every `from` in a data file by a text of the same length, its time put back, as a
// hand edit that keeps the time or an archive extracted with fixed times leaves it.
void EditKeepingTime(const ScratchDir& dir, const std::string& name, const std::string& from,
                     const std::string& to) {
    const std::string path = dir.str() + "/" + name;
    const auto modified = std::filesystem::last_write_time(path);
    std::string text = ReadText(path);
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
    }
    dir.write(name, text);
    std::filesystem::last_write_time(path, modified);
}

TEST(RecordCache, AFileEditedWithItsTimeKeptIsReadAgain) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    ASSERT_GT(ConvertLegacy(DatabaseId(0, dir.str()))->getNIsotopes(), 0);
    EditKeepingTime(dir, "CO60.GAM", "59.933815536", "59.000000000");
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_GT(database->getNIsotopes(), 0);
    EXPECT_DOUBLE_EQ(database->getIsotopeData(Nuclide("Co-60"))->getAtomicMass(), 59.0);
}

// A process that read Cs-137 before its file changed writes the cache from the files as they
// are, never from the record it holds.
TEST(RecordCache, IsWrittenFromTheFilesItDescribesOnly) {
    ScratchDir dir;
    CopyBundled(dir, kCaesiumAndIron, true);
    const auto early = ConvertLegacy(DatabaseId(0, dir.str()));
    const double before = early->getIsotopeData(Nuclide("Cs-137"))->getHalflife();
    EditKeepingTime(dir, "CS137.GAM", "9.492526e8", "1.898505e9");
    ASSERT_GT(early->getNIsotopes(), 0);
    ASSERT_TRUE(Exists(RecordCachePath(dir.str())));
    const auto later = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_GT(later->getNIsotopes(), 0);
    const double after = later->getIsotopeData(Nuclide("Cs-137"))->getHalflife();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, ConvertLegacyWhole(DatabaseId(0, dir.str()))
                         ->getIsotopeData(Nuclide("Cs-137"))
                         ->getHalflife());
}

// A spectrum of no bins (one edge, no contents) is a valid .BRM; the cache keeps it as it is.
TEST(RecordCache, KeepsASpectrumOfNoBins) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    CLegacyBrem none;
    CDiagnostics notes;
    dir.write("CO60.BRM", ReadText(std::string(OSTREL_SOURCE_DIR) + "/fuzz/corpus/brem/BREM0.BRM"));
    ASSERT_TRUE(ReadLegacyBrem(none, dir.str(), "CO60", notes));
    ASSERT_EQ(none.m_nBins, 0);
    ASSERT_GT(ConvertLegacy(DatabaseId(0, dir.str()))->getNIsotopes(), 0);
    CIsotopeDatabase cached;
    EXPECT_TRUE(DecodeRecordCache(ReadText(RecordCachePath(dir.str())),
                                  DataDirectoryContentKey(dir.str()), cached,
                                  [](const CIsotope&) { return true; }));
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    const auto whole = ConvertLegacyWhole(DatabaseId(0, dir.str()));
    ASSERT_EQ(database->getNIsotopes(), whole->getNIsotopes());
    ExpectSameRecord(*whole->getIsotopeData(Nuclide("Co-60")),
                     *database->getIsotopeData(Nuclide("Co-60")));
}

// The order of lookups and walks after Co-60's file was found cut short; whatever it is,
// Co-60 stays refused.
struct SLaterPath {
    const char* name;
    void (*walk)(const ScratchDir& dir, const CIsotopeDatabase& database);
};

// The case as its test's name shows it.
void PrintTo(const SLaterPath& c, std::ostream* os) {
    *os << c.name;
}

const SLaterPath kLaterPaths[] = {
    {"IsomerAbove",
     [](const ScratchDir&, const CIsotopeDatabase& database) {
         EXPECT_NE(database.getIsotopeData(Nuclide("Co-60m")), nullptr);
     }},
    {"ParentAboveTheIsomer",
     [](const ScratchDir&, const CIsotopeDatabase& database) {
         EXPECT_NE(database.getIsotopeData(Nuclide("Co-60m")), nullptr);
         EXPECT_NE(database.getIsotopeData(Nuclide("Fe-60")), nullptr);
     }},
    {"EveryRecord",
     [](const ScratchDir&, const CIsotopeDatabase& database) {
         for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
             EXPECT_NE(it->first, Nuclide("Co-60"));
         }
     }},
    // The file mended behind the process's back: the cache written now holds Co-60, this
    // process still refuses it.
    {"CacheAfterTheFileIsMended",
     [](const ScratchDir& dir, const CIsotopeDatabase& database) {
         dir.write("CO60.GAM", ReadText(kBundled + "/CO60.GAM"));
         EXPECT_GT(database.getNIsotopes(), 0);
         EXPECT_TRUE(Exists(RecordCachePath(dir.str())));
     }},
};

class RefusedNuclide : public ::testing::TestWithParam<SLaterPath> {};

TEST_P(RefusedNuclide, StaysRefusedByEveryLaterPath) {
    ScratchDir dir;
    CopyBundled(dir, kIronSixty, true);
    dir.write("CO60.GAM", ReadText(kBundled + "/CO60.GAM").substr(0, 26));
    CerrCapture errors;
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_EQ(database->getIsotopeData(Nuclide("Co-60")), nullptr);
    GetParam().walk(dir, *database);
    EXPECT_EQ(database->getIsotopeData(Nuclide("Co-60")), nullptr);
    EXPECT_NE(database->getIsotopeData(Nuclide("Ni-60")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedNuclide, ::testing::ValuesIn(kLaterPaths),
                         [](const ::testing::TestParamInfo<SLaterPath>& info) {
                             return std::string(info.param.name);
                         });

// Rewrites the README as a re-conversion does: the same text, a later time.
void Reconvert(const ScratchDir& dir) {
    const std::string readme = dir.str() + "/README";
    const auto written = std::filesystem::last_write_time(readme);
    dir.write("README", ReadText(readme));
    std::filesystem::last_write_time(readme, written + std::chrono::seconds(5));
}

TEST(ChangedDirectory, RefusesToReadMoreIntoTheDatabaseOfTheOldState) {
    ScratchDir dir;
    CopyBundled(dir, kCaesiumAndIron, true);
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database->getIsotopeData(Nuclide("Co-60")), nullptr);
    Reconvert(dir);
    try {
        database->getIsotopeData(Nuclide("Cs-137"));
        ADD_FAILURE() << "Cs-137 read from the changed directory";
    } catch (const CDataDirectoryChanged& changed) {
        EXPECT_EQ(std::string(changed.what()).rfind(dir.str() + ": the data directory changed", 0),
                  0u)
            << changed.what();
    }
    EXPECT_THROW(database->getNIsotopes(), CDataDirectoryChanged);
    // What was read before stays, from the one state it was read in.
    EXPECT_NE(database->getIsotopeData(Nuclide("Co-60")), nullptr);
}

TEST(ChangedDirectory, TheManagerLoadsTheNewStateForTheNextRequest) {
    ScratchDir dir;
    CopyBundled(dir, kCaesiumAndIron, true);
    delete CDatabaseManager::getDatabaseManager();
    const CIsotopeDatabase* before = CDatabaseManager::getIsotopeDatabase(0, dir.str());
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->getIsotopeData(Nuclide("Co-60")), nullptr);
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, dir.str()), before);
    EditKeepingTime(dir, "CS137.GAM", "9.492526e8", "1.898505e9");
    Reconvert(dir);
    const CIsotopeDatabase* after = CDatabaseManager::getIsotopeDatabase(0, dir.str());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after->getIsotopeData(Nuclide("Cs-137"))->getHalflife(), 1.898505e9);
    EXPECT_NE(before->getIsotopeData(Nuclide("Co-60")), nullptr);
    EXPECT_EQ(CDatabaseManager::getDatabaseManager()->getNDatabases(), 1);
    delete CDatabaseManager::getDatabaseManager();
}

// Goes to a directory and back when it goes out of scope.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& path)
        : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_old); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  private:
    std::filesystem::path m_old;
};

TEST(RelativeDataDirectory, IsTheDirectoryOfItsFirstUseForTheRestOfTheProcess) {
    ScratchDir first;
    ScratchDir other;
    ScratchDir nowhere;
    const std::string relative = "relative-data";
    for (const ScratchDir* project : {&first, &other}) {
        ScratchDir data;
        CopyBundled(data, kCaesiumAndIron, true);
        std::filesystem::copy(data.path(), project->path() / relative,
                              std::filesystem::copy_options::recursive);
    }
    test::WriteText(other.path() / relative / "CS137.GAM",
                    ReadText(kBundled + "/CS137.GAM").substr(0, 26));
    delete CDatabaseManager::getDatabaseManager();
    const CIsotopeDatabase* database = nullptr;
    {
        const ScopedWorkingDirectory inFirst(first.path());
        database = CDatabaseManager::getIsotopeDatabase(0, relative);
        ASSERT_NE(database, nullptr);
    }
    CerrCapture errors;
    for (const ScratchDir* elsewhere : {&other, &nowhere}) {
        const ScopedWorkingDirectory moved(elsewhere->path());
        DatabaseId id(0, relative);
        CanonicalizeId(id);
        EXPECT_EQ(id.second, (first.path() / relative).string());
        EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, relative), database);
    }
    {
        const ScopedWorkingDirectory moved(other.path());
        EXPECT_NE(database->getIsotopeData(Nuclide("Cs-137")), nullptr) << errors.text();
    }
    delete CDatabaseManager::getDatabaseManager();
}

TEST(StrayFile, BesideTheConvertersFilesIsNamedNotCounted) {
    ScratchDir dir;
    CopyBundled(dir, kCaesiumAndIron, true);
    dir.write("CS137-backup.GAM", ReadText(dir.str() + "/CS137.GAM"));
    dir.write("old.BRM", "a spectrum of another day\n");
    EXPECT_EQ(CheckDataDirectoryComplete(dir.str(), kCaesiumAndIron.size()), "");
    EXPECT_EQ(StrayDataFiles(dir.str()), (std::vector<std::string>{"CS137-backup.GAM", "old.BRM"}));
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    EXPECT_NE(database->getIsotopeData(Nuclide("Cs-137")), nullptr);
    // The converter's own names, files of further modes and the shared file included, are none.
    EXPECT_TRUE(StrayDataFiles(kBundled).empty());
}

}  // namespace
}  // namespace ostrel
