// ReadProblem: collects the problem lines and runs them through the facade.
#include "problem_input.h"

#include <optional>
#include <sstream>
#include <string>

#include "input_line.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// A plain substring search: a match anywhere in the line counts, with no regard to word
// boundaries.
bool containsAny(const std::string& line, const char* a, const char* b, const char* c) {
    return line.find(a) != std::string::npos || line.find(b) != std::string::npos ||
           line.find(c) != std::string::npos;
}

// Only these three spellings end the input; the facade itself accepts any mix of cases.
bool namesAge(const std::string& line) {
    // The age may share a line with nuclides: "U238 95.0 U235 5.0  Age 10" is a whole problem in
    // one line.
    return containsAny(line, "age", "Age", "AGE");
}
bool namesQuit(const std::string& line) {
    return containsAny(line, "quit", "Quit", "QUIT");
}

// Goes to std::cout with the other messages, so it follows wherever MessageStreams has pointed
// that stream.
void printIntroduction() {
    std::cout << std::endl;
    std::cout << "Enter sources on one or multiple lines." << std::endl;
    std::cout << "(the total must be between 99.9% and 100%)." << std::endl;
    std::cout << "Terminate the input by specifying the desired age in years." << std::endl;
    std::cout << std::endl;
    std::cout << "Example1: U238 95.0 U235 5.0  Age 10" << std::endl;
    std::cout << std::endl;
    std::cout << "Example2: Pa-234m 5e-14" << std::endl;
    std::cout << "          Pa-234 2e-14" << std::endl;
    std::cout << "          U-238 1.0" << std::endl;
    std::cout << "          Age 5.5" << std::endl;
    std::cout << std::endl;
}

// A refused problem's reason names the word or the nuclide; where the text came from leads it.
[[noreturn]] void refuseProblem(const CProblemRefusal& refusal, const Options& options,
                                const std::string& text) {
    // When the text merely ended early, the specific reason is left out and only the general
    // message and the collected text are printed. The configuration file is named only in a run
    // that is not interactive and has one; otherwise the source is called "input".
    if (!refusal.textEndsEarly()) {
        const bool named = !options.m_interactive && !options.m_configFile.empty();
        std::cerr << (named ? options.m_configFile : std::string("input")) << ": " << refusal.what()
                  << std::endl;
    }
    std::cerr << "Error parsing your problem input and/or computing decay chain." << std::endl;
    std::cerr << "Total configuration input was:" << std::endl;
    std::cerr << text << std::endl;
    throw ProgramExit{-1};
}

}  // namespace

// Collects lines up to an age line, a quit line or the end of the stream, then parses them and
// computes the decay chain. Each line also goes to the record and to m_problemText, which is
// emptied first. On success the photon settings in the options are overwritten from the problem; a
// refusal or a quit leaves by ProgramExit.
CAging ReadProblem(const CIsotopeDatabase& database, Options& options, std::ostream& record) {
    if (options.m_interactive) {
        printIntroduction();
    }
    // m_input is null by default and is dereferenced unchecked, so the caller must set it first.
    std::istream& in = *options.m_input;
    std::stringstream problem;
    options.m_problemText.clear();
    std::string line;
    // Input that ends without an age line leaves the loop here and still goes to ParseProblem.
    while (!in.fail()) {
        if (options.m_interactive) {
            std::cout << "Enter <isotope> <percent> or AGE <years> --> " << std::flush;
        }
        GetInputLine(in, line);
        // The blank keeps words of neighbouring lines apart: without it, "U238 95.0" and "U235
        // 5.0" would join as "95.0U235".
        problem << line << ' ';
        record << line << '\n';
        options.m_problemText += line + '\n';
        if (namesAge(line)) {
            break;
        }
        // Tested after the age, so a line containing both words ends the input normally. The line
        // has already been recorded by now.
        if (namesQuit(line)) {
            throw ProgramExit{-1};
        }
    }
    problem.seekg(0);
    // The optional lets the result outlive the try block without being constructed before it. It
    // holds a value afterwards, because refuseProblem does not return.
    std::optional<CAging> aging;
    try {
        aging = AgeProblem(ParseProblem(problem), database);
    } catch (const CProblemRefusal& refusal) {
        // The data read so far may have something to say about the refusal.
        options.m_shownDiagnostics.show(database.getDiagnostics());
        // str() returns the whole text, however far the parser had read.
        refuseProblem(refusal, options, problem.str());
    }
    options.m_shownDiagnostics.show(aging->diagnostics());
    TakePhotonSettings(aging->problem(), options);
    return *aging;
}

// Without a line range both limits become 0, which Options reads as no range, so values from an
// earlier call do not linger.
void TakePhotonSettings(const SProblem& problem, Options& options) {
    options.m_brem = problem.brem();
    options.m_linesMin = problem.m_lineRange ? problem.m_lineRange->m_low : 0.0;
    options.m_linesMax = problem.m_lineRange ? problem.m_lineRange->m_high : 0.0;
}

void PrintComposition(const CIsotopeMixture& mixture, std::ostream& out) {
    for (const auto& entry : mixture) {
        out << entry.first.toString() << "  " << entry.second << std::endl;
    }
    out << "Total: " << SumComposition(mixture) << std::endl;
}

void PrintActivitySummary(const CDecayComputer& decay, std::ostream& out) {
    // An input that weighs nothing (only nuclides without an atomic mass) has no activity per
    // gram; the engine refuses it, and there is no line to print.
    if (!(decay.getInputMixture().computeAverageMass() > 0.0)) {
        // The negated comparison also returns here for a NaN mass, which a test for <= 0 would let
        // through.
        return;
    }
    out << "Total Activity: " << decay.getTotalActivity() << " Bq/gm" << std::endl;
    if (decay.hasInputMass()) {
        out << "Total Activity of the Mass: " << decay.getTotalAbsoluteActivity() << " Bq"
            << std::endl;
    }
    // An empty reason means the power can be computed, so getDecayPower() is called only after
    // this check.
    if (DecayPowerUnavailableReason(decay).empty()) {
        out << "Total Decay Power: " << decay.getDecayPower().total()
            << " W/gm (neutrinos not included)" << std::endl;
    } else {
        out << "Total Decay Power: not available" << std::endl;
    }
}

// Adds the values as they are stored, without normalising them; an empty mixture gives 0.
double SumComposition(const CIsotopeMixture& mixture) {
    double sum = 0.0;
    for (const auto& entry : mixture) {
        sum += entry.second;
    }
    return sum;
}

}  // namespace ostrel
