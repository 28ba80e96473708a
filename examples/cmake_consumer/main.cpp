// Ages a Co-60 source by five years, samples photons from it and writes its MCNP source cards
// with the installed library and writers.
#include <ostrel/export/mcnp_writer.h>
#include <ostrel/facade/ostrel.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

int main() {
    // The installed nuclear data, found without any setting in the prefix find_package found.
    std::printf("installed distribution: %s\n", ostrel::InstalledDistributionDir().c_str());
    ostrel::COstrel source;
    std::istringstream problem("Co60 100 Age 5");
    const bool ran = source.loadConfig(problem);
    // What the library has to say about the data and the aging: it prints nothing itself.
    const ostrel::CDiagnostics notes = source.getDiagnostics();
    for (const ostrel::SDiagnostic& note : notes.entries()) {
        std::fprintf(stderr, "%s\n", note.m_message.c_str());
    }
    if (!ran) {
        std::fprintf(stderr, "the problem did not run: %s\n", source.getConfigError().c_str());
        return 1;
    }
    for (const auto& [nuclide, amount] : source.getDecayComputer().getAgedMixture()) {
        std::printf("%s %.6f\n", nuclide.toString().c_str(), amount);
    }

    ostrel::CPhotonComputer& photons = source.getPhotonComputer();
    photons.computeGammas(1);
    // Any uniform random bit generator, as for the standard library's distributions.
    std::mt19937_64 generator(12345);
    const int n = 100000;
    int lines1173 = 0;
    int lines1332 = 0;
    for (int i = 0; i < n; ++i) {
        const double energy = photons.getPhoton(generator);  // keV
        lines1173 += std::fabs(energy - 1173.2) < 0.1;
        lines1332 += std::fabs(energy - 1332.5) < 0.1;
    }
    std::printf("%d photons: %.3f at 1173 keV, %.3f at 1332 keV\n", n,
                static_cast<double>(lines1173) / n, static_cast<double>(lines1332) / n);

    // The MCNP deck of the program, here of the lines from 90 to 3300 keV (the default choices).
    std::ostringstream deck;
    ostrel::WriteMcnpDeck(deck, source.result(), ostrel::SWriterInputs());
    const std::string cards = deck.str();
    const std::size_t first = cards.find("SC1");
    std::printf("%s\n", cards.substr(first, cards.find('\n', first) - first).c_str());
    return 0;
}
