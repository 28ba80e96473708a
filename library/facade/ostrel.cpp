// COstrel: the running of a problem on the facade's own engines, and the run report.
#include "facade/ostrel.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "default_brem_edges.h"
#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

// The default bremsstrahlung bins, keV: those of the distribution's default bin file
// (lib/dfltbrem.dat, which the program bins a run without decks on), 90 to 3300 keV, about
// 10 % wide, read from it by the build (default_brem_edges.h), so the program, the library
// and the Python module give one problem the same bremsstrahlung total.
std::vector<double> DefaultBremBinning() {
    return std::vector<double>(std::begin(default_brem::kEdges), std::end(default_brem::kEdges));
}

COstrel::COstrel() : m_decayComputer(), m_photonComputer(m_decayComputer) {}

char COstrel::getWord(std::istream& in, std::string& word) {
    return ReadProblemWord(in, word);
}

bool COstrel::loadConfig(std::istream& in) {
    return runProblem([&in] { return ParseProblem(in); });
}

bool COstrel::runProblem(const std::function<SProblem()>& parse) {
    m_configError.clear();
    m_problem = SProblem();
    SProblem problem;
    try {
        problem = parse();
    } catch (const CProblemRefusal& refusal) {
        // A text that ends before its age: the general parse error says it.
        if (!refusal.textEndsEarly()) {
            m_configError = refusal.what();
        }
        return false;
    }
    // The facade's engines give the emission of the bare material only; a body left out
    // silently would pass its figures off as what leaves the body.
    if (!problem.m_body.empty()) {
        m_configError =
            "a source body or distance is worked out by Compute (facade/result.h), not by "
            "COstrel: give the problem to ParseProblem and Compute";
        return false;
    }
    // The engine as it was, put back when the problem is refused or its aging fails: a refused
    // problem leaves nothing of itself behind (no shares added to the next problem's).
    const CDecayComputer before = m_decayComputer;
    try {
        AgeProblemOn(m_decayComputer, problem);
    } catch (const CProblemRefusal& refusal) {
        m_decayComputer = before;
        m_configError = refusal.what();
        return false;
    } catch (...) {
        m_decayComputer = before;
        throw;
    }
    if (problem.m_brem) {
        m_photonComputer.sampleBrem(*problem.m_brem);
    }
    if (problem.m_lineRange) {
        m_photonComputer.setLinesRange(problem.m_lineRange->m_low, problem.m_lineRange->m_high);
    }
    m_photonComputer.setBremMatrix(problem.m_matrix.value_or(0));
    m_problem = std::move(problem);
    return true;
}

bool COstrel::loadConfig(const char* fileName) {
    std::string name = fileName != nullptr ? fileName : "";
    if (name.empty()) {
        const char* configured = std::getenv("OSTREL_CONFIG");
        if (configured == nullptr) {
            return false;
        }
        name = configured;
    }
    std::ifstream file(name);
    if (!file.is_open()) {
        return false;
    }
    return loadConfig(file);
}

bool COstrel::setupDefault() {
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, "");
    if (database == nullptr) {
        return false;
    }
    m_decayComputer.initialize(database);
    if (!loadConfig(nullptr)) {
        return false;
    }
    m_photonComputer.setBinning(CPhotonComputer::BREM, DefaultBremBinning());
    m_photonComputer.computeGammas(1);
    return true;
}

CDiagnostics COstrel::getDiagnostics() const {
    CDiagnostics diagnostics;
    if (m_decayComputer.getDatabase() != nullptr) {
        diagnostics = m_decayComputer.getDatabase()->getDiagnostics();
    }
    diagnostics.add(m_decayComputer.getDiagnostics());
    return diagnostics;
}

bool COstrel::processConfigInfo() {
    return runProblem([this] { return ParseProblemText(m_configInfo); });
}

void COstrel::getReport(std::vector<std::string>& lines) const {
    lines = RunReport(m_decayComputer, m_photonComputer, getAgeAsGiven());
}

std::string COstrel::getReport(const char* prefix) const {
    const std::string lead = prefix != nullptr ? prefix : "";
    std::vector<std::string> lines;
    getReport(lines);
    std::string report;
    for (const std::string& line : lines) {
        report += lead + line;
    }
    return report;
}

CResult COstrel::result() const {
    SProblem problem = m_problem;
    problem.m_brem = m_photonComputer.sampleBrem();
    double low = 0.0;
    double high = 0.0;
    m_photonComputer.getLinesRange(low, high);
    problem.m_lineRange.reset();
    if (high != 0.0) {
        problem.m_lineRange = SLineRange{low, high};
    }
    problem.m_matrix.reset();
    if (m_photonComputer.getBremMatrix() > 0) {
        problem.m_matrix = m_photonComputer.getBremMatrix();
    }
    problem.m_bremEdges = m_photonComputer.getBrem().m_edges;
    problem.m_gammaEdges = m_photonComputer.getBinnedGammas().m_edges;
    return ViewOfEngines(std::move(problem), m_decayComputer, m_photonComputer, getDiagnostics());
}

}  // namespace ostrel
