// ReadProblem, PrintComposition and SumComposition: the problem input of the ostrel program.
#pragma once

#include <iostream>
#include <ostream>

#include "facade/problem.h"
#include "facade/result.h"
#include "nuclide/isotope_mixture.h"
#include "options.h"

namespace ostrel {

// Reads the problem line by line from m_input until a line holds "age", "Age" or "AGE",
// parses it (ParseProblem) and ages it (AgeProblem), and gives the options the bremsstrahlung
// switch and the line range of the problem. Every line read is appended, with a line end, to
// the recording and to m_problemText (the problem as read, for the results). Shows the
// diagnostics of the data and the aging. Throws ProgramExit{-1} on a quit word (no message)
// and after the parse-error message when the problem is refused.
CAging ReadProblem(const CIsotopeDatabase& database, Options& options, std::ostream& record);

// The options' bremsstrahlung switch and line range (m_brem, m_linesMin, m_linesMax) of the
// problem: the switch on and no range when it gives none.
void TakePhotonSettings(const SProblem& problem, Options& options);

// Prints each entry as "<nuclide>  <amount>" and then "Total: <sum>", one line each.
void PrintComposition(const CIsotopeMixture& mixture, std::ostream& out = std::cout);

// Prints the total activity of the aged mixture per gram of input ("Total Activity: <a> Bq/gm")
// and, when the input mass is known, of that mass ("Total Activity of the Mass: <a> Bq");
// nothing for an input that weighs nothing.
void PrintActivitySummary(const CDecayComputer& decay, std::ostream& out);

// The sum of the amounts, in identifier order (0 for an empty mixture).
double SumComposition(const CIsotopeMixture& mixture);

}  // namespace ostrel
