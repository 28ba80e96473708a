// The bundled attenuation tables against the photo-atomic evaluation they were made from: every
// element within 0.1 % on the evaluation's own grid, and counted in the completeness mark.
#include <gtest/gtest.h>

#include <string>

#include "attenuation_table.h"
#include "endf_decay_reader.h"
#include "endf_photoatomic_reader.h"
#include "legacy/data_library_info.h"

namespace ostrel::convert {
namespace {

const std::string kPhotoAtomic = OSTREL_SHARED_DIR "/nuclear-data/endfb-viii.1-photoat";
const std::string kBundled = OSTREL_SOURCE_DIR "/data";

// The evaluation must be there: without it nothing is checked, which must not pass.
TEST(BundledAttenuation, EveryTableMeetsTheEvaluationOnItsOwnGrid) {
    const std::vector<std::string> paths = ListEndfDecayFiles(kPhotoAtomic);
    ASSERT_EQ(paths.size(), 100u) << "the photo-atomic evaluation is not at " << kPhotoAtomic;
    double largest = 0.0;
    for (const std::string& path : paths) {
        const SEndfPhotoAtomicFile file = ReadEndfPhotoAtomicFile(path);
        SAttenuationTable table;
        ASSERT_TRUE(ReadAttenuationTable(table, kBundled, file.z)) << "no table of Z " << file.z;
        const double deviation = LargestDeviation(table, file.total);
        EXPECT_LE(deviation, kAttenuationTolerance) << path;
        EXPECT_NEAR(table.m_atomicWeight, file.awr * kNeutronMassU, 1e-6) << path;
        largest = std::max(largest, deviation);
    }
    RecordProperty("largest_deviation", std::to_string(largest));
    EXPECT_EQ(ReadDataLibraryInfo(kBundled).m_counts.m_attenuationFiles, 100);
}

}  // namespace
}  // namespace ostrel::convert
