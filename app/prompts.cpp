// The prompt primitives of the Monte Carlo deck dialogue and its binning menu.
#include "prompts.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "input_line.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// Menu positions equal the binning kind codes of Options::SubOptions.
constexpr std::array<const char*, kGadras> kBinningMenu = {
    "Default Binning",        "Read from a file",
    "Equal spaced bins",      "Proportional to Energy Width",
    "KOVA 65 bins (NaI)",     "MORSE 35 bins (NaI)",
    "GADRAS 1000 bins (HPGe)"};

void requireInput(const std::istream& in) {
    if (in.fail()) {
        std::cerr << "Premature end of input." << std::endl;
        throw ProgramExit{-1};
    }
}

void showPrompt(bool interactive, const std::string& prompt) {
    if (interactive) {
        std::cout << prompt << ": " << std::flush;
    }
}

// The leading integer of the text, as atoi reads it; values beyond the range of int are
// clamped instead of being undefined.
int leadingInteger(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The leading number of the text, as atof reads it (0 without one).
double leadingNumber(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// AskInt into a scratch record until the answer is at most `largest`; only the accepted
// answer reaches the record.
int askMenuChoice(std::istream& in, bool interactive, const std::string& prompt, int largest,
                  std::ostream& record) {
    int choice = 0;
    std::ostringstream attempt;
    do {
        attempt.str("");
        AskInt(in, choice, interactive, prompt, attempt);
    } while (choice > largest);
    record << attempt.str();
    return choice;
}

void printBinningMenu(const std::string& name) {
    std::cout << "\nSelect binning options for " << name << ":\n\n";
    for (std::size_t i = 0; i < kBinningMenu.size(); ++i) {
        std::cout << "  " << i + 1 << ") " << kBinningMenu[i] << "\n";
    }
}

}  // namespace

void AskString(std::istream& in, std::string& answer, bool interactive, const std::string& prompt,
               const std::optional<std::string>& defaultAnswer, std::ostream& record) {
    while (true) {
        answer.clear();
        requireInput(in);
        if (interactive) {
            std::cout << prompt;
            if (defaultAnswer) {
                std::cout << "(" << *defaultAnswer << ")";
            }
            std::cout << ": " << std::flush;
        }
        std::string line;
        GetInputLine(in, line);
        // Every trailing carriage return goes: an answer that kept one would be recorded as
        // "answer\r\n", which reads back without it, so output.def would not replay the run
        // (a line of carriage returns alone would even replay as the default).
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            answer = line;
            record << line << "\n";
            return;
        }
        if (defaultAnswer) {
            answer = *defaultAnswer;
            record << "\n";
            return;
        }
    }
}

void AskInt(std::istream& in, int& value, bool interactive, const std::string& prompt,
            std::ostream& record) {
    std::string line;
    do {
        requireInput(in);
        showPrompt(interactive, prompt);
        GetInputLine(in, line);
        value = leadingInteger(line);
    } while (value < 1);
    record << line << "\n";
}

// NaN and infinities (atof reads "nan", "inf" and overflowing numbers as such) are asked
// again like negative numbers: they would turn into NaN or infinite bin edges.
void AskDouble(std::istream& in, double& value, bool interactive, const std::string& prompt,
               std::ostream& record) {
    std::string line;
    do {
        requireInput(in);
        showPrompt(interactive, prompt);
        GetInputLine(in, line);
        value = leadingNumber(line);
    } while (!std::isfinite(value) || value < 0.0);
    record << line << "\n";
}

void AskRange(std::istream& in, double& min, double& max, bool interactive, std::ostream& record) {
    std::ostringstream attempt;
    bool retry = false;
    do {
        if (retry && interactive) {
            std::cout << "Please re-enter (max > min >= 0)"
                      << "\n";
        }
        retry = true;
        attempt.str("");
        AskDouble(in, min, interactive, "Enter minimum value (keV)", attempt);
        AskDouble(in, max, interactive, "Enter maximum value (keV)", attempt);
    } while (max <= min);
    if (interactive) {
        std::cout << "Range is now: (" << min << ", " << max << ")"
                  << "\n";
    }
    record << attempt.str();
}

bool AtEndOfInput(std::istream& in) {
    while (in && in.peek() == '#') {
        std::string comment;
        GetBoundedLine(in, comment);
    }
    return !in || in.peek() == std::char_traits<char>::eof();
}

bool AskYesNo(std::istream& in, bool interactive, std::ostream& record, bool defaultYes) {
    std::string answer;
    AskString(in, answer, interactive, " y/n ", std::string(defaultYes ? "y" : "n"), record);
    return answer.front() == 'Y' || answer.front() == 'y';
}

void AskBinning(std::istream& in, const std::string& name, bool interactive,
                Options::SubOptions& subOptions, std::ostream& record) {
    if (interactive) {
        printBinningMenu(name);
    }
    const int menuSize = static_cast<int>(kBinningMenu.size());
    const std::string prompt = "Select (1-" + std::to_string(menuSize) + ")";
    subOptions.m_kind = askMenuChoice(in, interactive, prompt, menuSize, record);

    if (subOptions.m_kind == kUserBinFile) {
        // The part's default file is offered; a sub-record without one offers nothing.
        std::optional<std::string> offered;
        if (!subOptions.m_fileName.empty()) {
            offered = subOptions.m_fileName;
        }
        AskString(in, subOptions.m_fileName, interactive, "Enter filename", offered, record);
    }
    if (subOptions.m_kind == kEqualBinning || subOptions.m_kind == kProportionalBinning) {
        AskInt(in, subOptions.m_nBins, interactive, "# of bins", record);
        if (interactive) {
            std::cout << "Enter range (keV)"
                      << "\n";
        }
        AskRange(in, subOptions.m_min, subOptions.m_max, interactive, record);
    }
    if (subOptions.m_kind == kProportionalBinning) {
        if (interactive) {
            std::cout << "Enter Slope and Pedestal (dE ~ s Sqrt(E) + p)"
                      << "\n";
        }
        AskDouble(in, subOptions.m_slope, interactive, "Slope", record);
        AskDouble(in, subOptions.m_pedestal, interactive, "Pedestal", record);
    }
}

}  // namespace ostrel
