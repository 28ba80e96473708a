// The prompt primitives of the Monte Carlo deck dialogue and its binning menu.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "options.h"

namespace ostrel {

// Every question reads its answer with GetInputLine from `in`, prints its prompt on standard
// output only when `interactive`, and writes the accepted answer line to `record` (the text
// that becomes output.def), so that the record replayed as input gives the same answers. A
// question asked on a failed stream prints "Premature end of input." on the error stream and
// throws ProgramExit{-1}.

// A non-empty line, or the default (recorded as an empty line) when the line is empty and a
// default exists; without a default an empty line asks again.
void AskString(std::istream& in, std::string& answer, bool interactive, const std::string& prompt,
               const std::optional<std::string>& defaultAnswer, std::ostream& record);

// An integer of at least 1, read from the start of the line; anything else asks again.
void AskInt(std::istream& in, int& value, bool interactive, const std::string& prompt,
            std::ostream& record);

// A finite number of at least 0, read from the start of the line; anything else asks again.
void AskDouble(std::istream& in, double& value, bool interactive, const std::string& prompt,
               std::ostream& record);

// A range in keV with max > min >= 0; both values are asked again until they form one.
void AskRange(std::istream& in, double& min, double& max, bool interactive, std::ostream& record);

// True when the input holds nothing more to read (past comment lines, which are read): a
// configuration file that ends there gives no answer at all, not an empty one.
bool AtEndOfInput(std::istream& in);

// " y/n " with the default in parentheses; true for an answer starting with 'Y' or 'y'.
bool AskYesNo(std::istream& in, bool interactive, std::ostream& record, bool defaultYes);

// The binning menu for one spectrum part (kinds 1 to 7) and the questions of the chosen kind.
void AskBinning(std::istream& in, const std::string& name, bool interactive,
                Options::SubOptions& subOptions, std::ostream& record);

}  // namespace ostrel
