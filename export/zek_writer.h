// ZEKWriter: the source definitions and detector bins of a ZEK input deck.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "mc_input.h"

namespace ostrel {

class ZEKWriter {
  public:
    ZEKWriter() = default;

    // Writes the deck (DEFINE ENERGY blocks of the discrete, binned and bremsstrahlung
    // sources, the detector blocks and their bins), replacing the file whole or not at all
    // (OutputFiles). A file that cannot be
    // opened prints "Unable to open ZEK deck file '<name>'" on the error stream and throws
    // ProgramExit{-1}.
    void write(const std::string& fileName, const MCInput& mcInput) const;

    // Writes the same deck to a stream; the caller checks the stream.
    void write(std::ostream& stream, const MCInput& mcInput) const;

    // One energy (times `factor`) per line with intensity i + shift, or alone past the end of
    // the intensities. Lists of unequal length print "Array length mismatch...not written"
    // on the error stream instead.
    void writePairs(const std::vector<double>& energies, const std::vector<double>& intensities,
                    std::size_t shift, std::ostream& stream, double factor) const;

    // Four values (times `factor`) per line, each line led by 12 blanks.
    void writeArray(const std::vector<double>& values, std::ostream& stream, double factor) const;

    // keV to MeV, for every energy written as a value.
    double m_energyScale = 0.001;
};

}  // namespace ostrel
