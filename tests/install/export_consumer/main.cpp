// Ages a Co-60 source by five years and writes its results as JSON with the installed writers.
#include <ostrel/export/run_results.h>

#include <iostream>
#include <sstream>

int main() {
    ostrel::COstrel source;
    const char* const problem = "Co60 100 Age 5";
    std::istringstream text(problem);
    if (!source.loadConfig(text)) {
        std::cerr << "the problem did not run: " << source.getConfigError() << std::endl;
        return 1;
    }
    source.getPhotonComputer().computeGammas(0);
    ostrel::WriteResultsJson(std::cout, source, ostrel::DescribeDefaultRun(problem, source));
    return std::cout ? 0 : 1;
}
