// Fuzz target: the configuration language (COstrel::loadConfig on a stream) against the small
// fixture library tests/fixtures/mini, and the gamma lines of every problem it accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "facade/result_range.h"
#include "fixture_library.h"
#include "fuzz_support.h"
#include "nuclide/ostrel_exception.h"

using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::UseFixtureLibrary();
    return 0;
}

namespace {

bool isFiniteMixture(const ostrel::CIsotopeMixture& mixture) {
    for (const auto& entry : mixture) {
        if (!std::isfinite(entry.second) || entry.second < 0.0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(ostrel_fuzz::AsText(data, size));
    ostrel::COstrel source;
    bool accepted = false;
    try {
        accepted = source.loadConfig(in);
    } catch (const ostrel::COstrelException&) {
        // loadConfig refuses every problem it cannot run with false and a reason.
        Require(false);
    }
    if (!accepted) {
        return 0;
    }
    // An accepted problem holds finite, non-negative amounts before and after aging, and a
    // finite age: nothing that would carry NaN or infinities into the outputs.
    const ostrel::CDecayComputer& decay = source.getDecayComputer();
    Require(isFiniteMixture(decay.getInputMixture()));
    Require(isFiniteMixture(decay.getAgedMixture()));
    Require(std::isfinite(decay.getAge()));
    double low = 0.0;
    double high = 0.0;
    source.getPhotonComputer().getLinesRange(low, high);
    Require(std::isfinite(low) && std::isfinite(high));
    // The program computes the lines of every accepted problem next; they must be finite too.
    ostrel::CPhotonComputer& photons = source.getPhotonComputer();
    try {
        photons.computeGammas(0);
    } catch (const ostrel::COstrelException&) {
        // An input that weighs nothing (all shares 0) has no intensity per gram, and one aged
        // so far back that an intensity leaves the range of double has none either.
        return 0;
    }
    // What the program, the library's writers and the Python module refuse before writing
    // anything: a result with a number beyond the range of double (activities far back in
    // time, absolute values of a huge mass). Every other result is finite throughout.
    if (ostrel::NonFiniteResult(source)) {
        return 0;
    }
    Require(std::isfinite(photons.getLineIntensity()) && photons.getLineIntensity() >= 0.0);
    // The activities of an accepted problem, and its mass when activities gave one, are finite;
    // an input that weighs nothing has no activity per gram, which the engine refuses.
    if (decay.getInputMixture().computeAverageMass() > 0.0) {
        Require(std::isfinite(decay.getTotalActivity()) && decay.getTotalActivity() >= 0.0);
    } else {
        try {
            decay.getTotalActivity();
            Require(decay.getAgedMixture().empty());
        } catch (const ostrel::COstrelException&) {
        }
    }
    Require(!decay.hasInputMass() ||
            (std::isfinite(decay.getInputMass()) && decay.getInputMass() >= 0.0));
    Require(std::isfinite(photons.getTotalIntensity()));
    return 0;
}
