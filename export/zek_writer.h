// ZEKWriter: the source definitions and detector bins of a ZEK input deck.
//
//     ostrel::WriteZekDeck(out, source, inputs);  // inputs.m_deck: the deck choices
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "mc_input.h"
#include "result_writer.h"

namespace ostrel {

class ZEKWriter {
  public:
    ZEKWriter() = default;

    // Writes the deck (DEFINE ENERGY blocks of the discrete, binned and bremsstrahlung
    // sources, the detector blocks and their bins), headed by `comment` (the run report, each
    // line led by "$ ") and the deck's summary; no header for an empty comment. The caller
    // checks the stream.
    void write(std::ostream& stream, const MCInput& mcInput, const std::string& comment) const;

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

// The deck of the computed source with inputs.m_deck (FillMCInput), headed by the run report.
void WriteZekDeck(std::ostream& out, const CResult& result, const SWriterInputs& inputs);

}  // namespace ostrel
