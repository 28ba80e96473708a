// WriteMcplSource: sampling the source into an MCPL particle list.
#include "mcpl_source.h"

#include <mcpl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "neutron/neutron_emission.h"
#include "photon/uniform_deviate.h"

namespace ostrel {

namespace {

constexpr std::int32_t kPhotonPdgCode = 22;  // Particle Data Group Monte Carlo numbering
constexpr std::int32_t kNeutronPdgCode = 2112;
constexpr double kMeVPerKeV = 0.001;  // MCPL energies are in MeV
constexpr double kPi = 3.14159265358979323846;

// An isotropic unit vector: cos(theta) uniform on [-1, 1], phi uniform on [0, 2 pi)
// (e.g. Lux and Koblinger, Monte Carlo Particle Transport Methods, 1991, ch. 3).
void isotropicDirection(std::mt19937_64& generator, double* direction) {
    const double cosTheta = 1.0 - 2.0 * UniformDeviate(generator);
    const double phi = 2.0 * kPi * UniformDeviate(generator);
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    direction[0] = sinTheta * std::cos(phi);
    direction[1] = sinTheta * std::sin(phi);
    direction[2] = cosTheta;
}

// Uniform in a ball of radius R: r = R u^(1/3) makes the density uniform in volume, since the
// volume inside r grows as r^3 (inverse-transform sampling of the radius).
void positionInSphere(std::mt19937_64& generator, double radius, double* position) {
    if (radius == 0.0) {
        position[0] = position[1] = position[2] = 0.0;
        return;
    }
    const double r = radius * std::cbrt(UniformDeviate(generator));
    double direction[3];
    isotropicDirection(generator, direction);
    for (int i = 0; i < 3; ++i) {
        position[i] = r * direction[i];
    }
}

// The MCPL library reports an error through a handler that must not return to it.
[[noreturn]] void throwMcplError(const char* message) {
    throw CMcplError(std::string("MCPL: ") + (message != nullptr ? message : "unknown error"));
}

// The file being written: closed on every way out, so an error part-way frees what the MCPL
// library holds for it. Closing after an error may fail again (the disk that refused the
// particles refuses the header); that second error is dropped, the first is the one reported.
class CMcplOutput {
  public:
    explicit CMcplOutput(const std::string& path) : m_file(mcpl_create_outfile(path.c_str())) {}
    ~CMcplOutput() {
        if (m_open) {
            try {
                mcpl_close_outfile(m_file);
            } catch (const CMcplError&) {
            }
        }
    }
    CMcplOutput(const CMcplOutput&) = delete;
    CMcplOutput& operator=(const CMcplOutput&) = delete;

    mcpl_outfile_t handle() const { return m_file; }
    void close() {
        m_open = false;
        mcpl_close_outfile(m_file);
    }

  private:
    mcpl_outfile_t m_file;
    bool m_open = true;
};

std::string singleLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    return line;
}

std::string problemComment(const std::string& problemText) {
    return "Gamma-ray source of: " + singleLine(problemText);
}

// What getPhoton draws from: the lines, the bremsstrahlung when on, and of the prompt fission
// photons and the continuous gamma spectra the parts on the bremsstrahlung binning (the
// report's total counts them whole).
double sampledIntensity(const CPhotonComputer& photons) {
    return photons.getTotalIntensity() - photons.getPromptFissionIntensity() +
           photons.getPromptFission().m_total - photons.getGammaContinuumIntensity() +
           photons.getGammaContinuum().m_total;
}

// Where the particles start and the seed they were drawn with, for the header comment.
std::string positionsAndSeed(const SMcplRequest& request) {
    std::ostringstream text;
    if (request.m_sphereRadiusCm > 0.0) {
        text << "uniform in a sphere of radius " << request.m_sphereRadiusCm
             << " cm about the origin";
    } else {
        text << "at the origin";
    }
    text << "; seed " << request.m_seed;
    return text.str();
}

void writeHeader(mcpl_outfile_t file, const CResult& source, const SRunContext& context,
                 const SMcplRequest& request, double weight) {
    const std::string name = context.m_programName + " " + context.m_programVersion;
    mcpl_hdr_set_srcname(file, name.c_str());
    mcpl_hdr_add_comment(file, problemComment(context.m_problemText).c_str());
    std::ostringstream weights;
    weights << "Weights: total intensity " << sampledIntensity(source.photons()) << " photons/s/g";
    if (context.m_massGrams) {
        weights << " x mass " << *context.m_massGrams << " g";
    }
    weights << " / " << request.m_count << " photons = " << weight << "; the sum of the weights is "
            << (context.m_massGrams ? "photons per second" : "photons per second per gram");
    mcpl_hdr_add_comment(file, weights.str().c_str());
    std::ostringstream sampling;
    sampling << "Energies from the lines"
             << (source.photons().sampleBrem() ? " and the bremsstrahlung" : "")
             << (source.photons().getPromptFission().m_total > 0.0
                     ? " and the prompt fission photons on its bins"
                     : "")
             << "; isotropic directions; positions ";
    sampling << positionsAndSeed(request);
    mcpl_hdr_add_comment(file, sampling.str().c_str());
    const SSourceEscape* escape = source.escape();
    if (escape != nullptr && escape->m_hasBody) {
        mcpl_hdr_add_comment(file, kEmittedSourceNote);
    }
    mcpl_enable_universal_pdgcode(file, kPhotonPdgCode);
    mcpl_enable_universal_weight(file, weight);
}

void writeParticles(const std::string& path, const CResult& source, const SRunContext& context,
                    const SMcplRequest& request, double weight) {
    mcpl_set_error_handler(throwMcplError);
    CMcplOutput output(path);
    const mcpl_outfile_t file = output.handle();
    writeHeader(file, source, context, request, weight);
    mcpl_particle_t* particle = mcpl_get_empty_particle(file);
    const CPhotonComputer& photons = source.photons();
    std::mt19937_64 generator(request.m_seed);
    for (std::uint64_t i = 0; i < request.m_count; ++i) {
        particle->ekin = photons.getPhoton(generator) * kMeVPerKeV;
        isotropicDirection(generator, particle->direction);
        positionInSphere(generator, request.m_sphereRadiusCm, particle->position);
        particle->weight = weight;
        mcpl_add_particle(file, particle);
    }
    output.close();
}

// The cumulative share of the mixture's fission neutrons below each energy of a grid uniform in
// sqrt(E) up to the last bin edge (20 MeV): each nuclide's spectrum weighted by its neutrons.
struct SNeutronTable {
    std::vector<double> m_energies;  // MeV
    std::vector<double> m_cumulative;
};

SNeutronTable neutronTable(const SNeutronEmission& emission) {
    constexpr int kPoints = 500;
    const double end = FissionNeutronBinEdges().back();
    SNeutronTable table;
    table.m_energies.push_back(0.0);
    table.m_cumulative.push_back(0.0);
    for (int i = 1; i <= kPoints; ++i) {
        const double root = std::sqrt(end) * i / kPoints;
        const double low = table.m_energies.back();
        const double high = root * root;
        double part = 0.0;
        for (const SNeutronSource& source : emission.m_nuclides) {
            part += source.m_singles * source.m_model.shareBetween(low, high);
        }
        table.m_energies.push_back(high);
        table.m_cumulative.push_back(table.m_cumulative.back() + part);
    }
    return table;
}

// An energy (MeV) by inverting the table, linear within a step.
double drawNeutronEnergy(std::mt19937_64& generator, const SNeutronTable& table) {
    const double target = UniformDeviate(generator) * table.m_cumulative.back();
    const auto above =
        std::upper_bound(table.m_cumulative.begin() + 1, table.m_cumulative.end() - 1, target);
    const std::size_t k = static_cast<std::size_t>(above - table.m_cumulative.begin());
    const double low = table.m_cumulative[k - 1];
    const double width = table.m_cumulative[k] - low;
    const double fraction = width > 0.0 ? (target - low) / width : 0.0;
    return table.m_energies[k - 1] + fraction * (table.m_energies[k] - table.m_energies[k - 1]);
}

void writeNeutrons(const std::string& path, const SNeutronEmission& emission,
                   const SRunContext& context, const SMcplRequest& request, double weight) {
    mcpl_set_error_handler(throwMcplError);
    CMcplOutput output(path);
    const mcpl_outfile_t file = output.handle();
    const std::string name = context.m_programName + " " + context.m_programVersion;
    mcpl_hdr_set_srcname(file, name.c_str());
    const std::string problem =
        "Spontaneous-fission neutron source of: " + singleLine(context.m_problemText);
    mcpl_hdr_add_comment(file, problem.c_str());
    std::ostringstream weights;
    weights << "Weights: fission neutron emission " << emission.m_total.m_singles << " n/s/g";
    if (context.m_massGrams) {
        weights << " x mass " << *context.m_massGrams << " g";
    }
    weights << " / " << request.m_count << " neutrons = " << weight
            << "; the sum of the weights is "
            << (context.m_massGrams ? "neutrons per second" : "neutrons per second per gram");
    mcpl_hdr_add_comment(file, weights.str().c_str());
    std::ostringstream sampling;
    sampling << "Energies from the spontaneous-fission spectra (" << kFissionNeutronSources
             << ") up to " << FissionNeutronBinEdges().back()
             << " MeV; isotropic directions; positions ";
    sampling << positionsAndSeed(request);
    mcpl_hdr_add_comment(file, sampling.str().c_str());
    mcpl_enable_universal_pdgcode(file, kNeutronPdgCode);
    mcpl_enable_universal_weight(file, weight);
    const SNeutronTable table = neutronTable(emission);
    mcpl_particle_t* particle = mcpl_get_empty_particle(file);
    std::mt19937_64 generator(request.m_seed);
    for (std::uint64_t i = 0; i < request.m_count; ++i) {
        particle->ekin = drawNeutronEnergy(generator, table);
        isotropicDirection(generator, particle->direction);
        positionInSphere(generator, request.m_sphereRadiusCm, particle->position);
        particle->weight = weight;
        mcpl_add_particle(file, particle);
    }
    output.close();
}

// Room for the header's fixed fields, the program's name and the two comments other than the
// problem's, each a line or two.
constexpr std::uint64_t kHeaderBytesBesideTheProblem = 4096;

// The weight every particle of the file carries, total x mass (per gram without one) / count,
// after refusing a request the file cannot hold: no particles, a radius beyond single
// precision, or a weight that is not a finite positive number.
double particleWeight(double total, const SRunContext& context, const SMcplRequest& request,
                      const std::string& particle) {
    if (request.m_count == 0) {
        throw CMcplError("no " + particle + "s requested");
    }
    if (!(request.m_sphereRadiusCm <= kMcplMaxSphereRadiusCm)) {
        std::ostringstream message;
        message << "the sphere radius " << request.m_sphereRadiusCm
                << " cm exceeds the single precision of MCPL positions (" << kMcplMaxSphereRadiusCm
                << " cm)";
        throw CMcplError(message.str());
    }
    const double perGram = total / static_cast<double>(request.m_count);
    const double weight = context.m_massGrams ? perGram * *context.m_massGrams : perGram;
    if (!(std::isfinite(weight) && weight > 0.0)) {
        std::ostringstream message;
        message << "the weight of each " << particle << ", " << weight
                << ", is not a finite positive number";
        throw CMcplError(message.str());
    }
    return weight;
}

}  // namespace

std::uint64_t McplFileBytesAtMost(std::uint64_t count, const std::string& problemText) {
    const std::uint64_t header = kHeaderBytesBesideTheProblem + problemComment(problemText).size();
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    if (count > (most - header) / kMcplBytesPerPhoton) {
        return most;
    }
    return header + count * kMcplBytesPerPhoton;
}

void WriteMcplSource(const std::string& path, const CResult& source, const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    const SMcplRequest& request = inputs.m_particles;
    const CPhotonComputer& photons = source.photons();
    const double total = sampledIntensity(photons);
    // getPhoton has nothing to return on a branch without intensity.
    const bool linesNeeded = !photons.sampleBrem() || photons.getBremIntensity() == 0.0;
    if (!(std::isfinite(total) && total > 0.0) ||
        (linesNeeded && !(photons.getLineIntensity() > 0.0))) {
        throw CMcplError("the source emits no photons to sample");
    }
    writeParticles(path, source, context, request,
                   particleWeight(total, context, request, "photon"));
}

void WriteMcplNeutrons(const std::string& path, const CResult& source,
                       const SWriterInputs& inputs) {
    const SRunContext& context = inputs.m_context;
    const SMcplRequest& request = inputs.m_particles;
    const SNeutronEmission& emission = source.neutronEmission();
    const double total = emission.m_total.m_singles;
    if (emission.m_nuclides.empty() || !(std::isfinite(total) && total > 0.0)) {
        throw CMcplError("the source emits no spontaneous-fission neutrons to sample");
    }
    writeNeutrons(path, emission, context, request,
                  particleWeight(total, context, request, "neutron"));
}

}  // namespace ostrel
