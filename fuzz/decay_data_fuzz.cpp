// Fuzz target: the decay data reader (ReadLegacyData) on one generated .GAM file, read both as
// an indexed file (with its chain section) and as a file named only by a chain member; an
// accepted file holds no negative, NaN or infinite quantity.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_records.h"

using ostrel_fuzz::Require;

namespace {

template <std::size_t N>
bool isTerminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}

// Whatever a reader stores, successful or not, is a well-formed record: texts end within their
// buffers and nothing holds more entries than the file has lines.
void checkRecord(const ostrel::CLegacyData& data, std::size_t size) {
    Require(isTerminated(data.m_name));
    Require(data.m_gammas.size() <= size);
    for (const auto& gamma : data.m_gammas) {
        Require(isTerminated(gamma.m_tag));
    }
    Require(data.m_chains.size() <= size);
    for (const auto& chain : data.m_chains) {
        Require(chain.size() <= size);
        for (const auto& member : chain) {
            Require(isTerminated(member.m_name) && isTerminated(member.m_gammaFile) &&
                    isTerminated(member.m_bremFile));
            Require(member.m_type >= 0 && member.m_type <= 3);
        }
    }
}

// A number no nuclide can have: negative, NaN or infinite. The reader refuses a file holding
// one where it reads a half-life, branch fraction, atomic mass, line energy, intensity or
// uncertainty, so an accepted record holds none.
bool isQuantity(double value) {
    return std::isfinite(value) && value >= 0.0;
}

void checkAcceptedGammas(const ostrel::CLegacyData& data) {
    Require(isQuantity(data.m_atomicMass));
    Require(isQuantity(data.m_commonRelError));
    for (const auto& gamma : data.m_gammas) {
        Require(isQuantity(gamma.m_energy));
        Require(isQuantity(gamma.m_intensity));
        Require(isQuantity(gamma.m_intensityError));
    }
}

void checkAcceptedChains(const ostrel::CLegacyData& data) {
    for (const auto& chain : data.m_chains) {
        for (const auto& member : chain) {
            Require(isQuantity(member.m_halflife));
            Require(isQuantity(member.m_branchFraction));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/FUZZ.GAM", data, size);
    const std::vector<std::string> indexed = {"OTHER", "FUZZ"};
    const std::vector<std::string> notIndexed = {"OTHER"};

    ostrel::CLegacyData withChains;
    const bool chainsRead =
        ostrel::ReadLegacyData(withChains, ostrel_fuzz::Scratch().path(), "FUZZ", indexed);
    checkRecord(withChains, size);

    ostrel::CLegacyData gammasOnly;
    const bool gammasRead =
        ostrel::ReadLegacyData(gammasOnly, ostrel_fuzz::Scratch().path(), "FUZZ", notIndexed);
    checkRecord(gammasOnly, size);
    Require(gammasOnly.m_chains.empty());
    // The chain section follows the gamma section: a file whose chains read has readable
    // gamma lines too.
    Require(!chainsRead || gammasRead);
    if (chainsRead) {
        checkAcceptedGammas(withChains);
        checkAcceptedChains(withChains);
    }
    if (gammasRead) {
        checkAcceptedGammas(gammasOnly);
    }
    return 0;
}
