// MCNPWriter: the source and flux-tally cards of an MCNP/MCNPX input deck.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mc_input.h"

namespace ostrel {

class MCNPWriter {
  public:
    MCNPWriter() = default;

    // Writes the deck (SC/SI/SP cards of the discrete, binned and bremsstrahlung sources, the
    // SI4/SP4 distribution that combines them, the F104/F204 tally bins), replacing the file
    // whole or not at all (OutputFiles). Every line fits in 80 columns and none is empty or
    // blank, so that MCNP reads every card. A file that cannot be opened prints "Unable to open
    // MCNP deck file '<name>'" on the error stream and throws ProgramExit{-1}.
    void write(const std::string& fileName, const MCInput& mcInput) const;

    // Writes the same deck to a stream; the caller checks the stream.
    void write(std::ostream& stream, const MCInput& mcInput) const;

    // One card: the label and up to four values, then continuation lines of 10 blanks and
    // four values each; every value times `factor`, in " %13.6E".
    void writeArray(const std::vector<double>& values, std::ostream& stream,
                    const std::string& label, double factor) const;

    // keV to MeV, for every energy written as a card value.
    double m_energyScale = 0.001;

  private:
    void writeTallyBoundaries(const std::vector<double>& boundaries, std::ostream& out) const;
};

}  // namespace ostrel
