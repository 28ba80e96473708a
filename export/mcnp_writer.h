// MCNPWriter: the source and flux-tally cards of an MCNP/MCNPX input deck.
//
//     ostrel::WriteMcnpDeck(out, source, inputs);  // inputs.m_deck: the deck choices
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mc_input.h"
#include "result_writer.h"

namespace ostrel {

class MCNPWriter {
  public:
    MCNPWriter() = default;

    // Writes the deck (SC/SI/SP cards of the discrete, binned and bremsstrahlung sources, the
    // SI4/SP4 distribution that combines them, the F104/F204 tally bins), headed by `comment`
    // (the run report, each line led by "C ") and the deck's summary; no header for an empty
    // comment. Every line fits in 80 columns and none is empty or blank, so that MCNP reads
    // every card. The caller checks the stream.
    void write(std::ostream& stream, const MCInput& mcInput, const std::string& comment) const;

    // One card: the label and up to four values, then continuation lines of 10 blanks and
    // four values each; every value times `factor`, in " %13.6E".
    void writeArray(const std::vector<double>& values, std::ostream& stream,
                    const std::string& label, double factor) const;

    // keV to MeV, for every energy written as a card value.
    double m_energyScale = 0.001;

  private:
    void writeTallyBoundaries(const std::vector<double>& boundaries, std::ostream& out) const;
};

// The deck of the computed source with inputs.m_deck (FillMCInput), headed by the run report.
void WriteMcnpDeck(std::ostream& out, const CResult& result, const SWriterInputs& inputs);

}  // namespace ostrel
