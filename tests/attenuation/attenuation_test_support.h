// Helpers of the attenuation tests: the bundled data's attenuation tables, loaded once.
#pragma once

#include <string>

#include "attenuation/attenuation_data.h"

namespace ostrel {

inline const std::string kBundledDataDir = OSTREL_SOURCE_DIR "/data";

// The bundled data directory's tables (read once: they never change during a test run).
inline const CAttenuationData& BundledAttenuation() {
    static const CAttenuationData data = CAttenuationData::Load(kBundledDataDir);
    return data;
}

}  // namespace ostrel
