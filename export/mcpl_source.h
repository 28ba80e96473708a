// WriteMcplSource: source photons sampled from a run, as an MCPL particle list.
//
//     ostrel::SWriterInputs inputs(ostrel::DescribeDefaultRun(text, result));
//     inputs.m_particles.m_count = 100000;  // photons, each starting at the origin
//     inputs.m_particles.m_seed = 12345;
//     ostrel::WriteMcplSource("source.mcpl", result, inputs);  // throws CMcplError
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "facade/ostrel.h"
#include "run_results.h"

namespace ostrel {

// The largest sphere radius a particle list can hold: MCPL stores positions in single
// precision, so a photon beyond the range of float would be written at infinity.
constexpr double kMcplMaxSphereRadiusCm = std::numeric_limits<float>::max();

// A particle list that cannot be made (no photons to draw, or the MCPL library refused).
class CMcplError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Bytes of one photon in the file: position (3), packed direction and energy (3) and time (1),
// single-precision numbers; the photon type and weight are stored once, in the header.
constexpr std::uint64_t kMcplBytesPerPhoton = 7 * 4;

// The most bytes the file of `count` photons for the problem text takes, its header included:
// what the disk must hold (the largest std::uint64_t when that does not fit one).
std::uint64_t McplFileBytesAtMost(std::uint64_t count, const std::string& problemText);

// Writes, at `path` (which must end in ".mcpl", as the MCPL library appends it otherwise), an
// MCPL file (written by the MCPL library itself, photon by photon: the memory used does not
// grow with the count) with the m_count photons of inputs.m_particles (PDG code 22):
// energies drawn with the photon computer's own sampler (lines, and the bremsstrahlung when it
// is switched on), isotropic directions, positions at the origin or uniform in a sphere. Every
// photon has the weight total intensity x mass (per gram without a mass) / m_count, so a tally
// normalised by the file's weights is in photons per second (per gram). The same request and
// source give the same file. Throws CMcplError when the source has no photon to draw, when the
// weight is no finite positive number, when the radius exceeds kMcplMaxSphereRadiusCm, or when
// the MCPL library fails (the file then holds whatever it had written, for the caller to remove).
void WriteMcplSource(const std::string& path, const CResult& source, const SWriterInputs& inputs);

// The same for the spontaneous-fission neutrons (PDG code 2112): m_count neutrons whose energies
// are drawn from the aged mixture's fission neutron spectrum (neutron/neutron_emission.h, up to
// 20 MeV), each of weight total neutron emission x mass (per gram without a mass) / m_count.
// Throws CMcplError when nothing fissions, as WriteMcplSource for the rest.
void WriteMcplNeutrons(const std::string& path, const CResult& source, const SWriterInputs& inputs);

// The same for a facade's engines as they are (COstrel::result).
inline void WriteMcplSource(const std::string& path, const COstrel& source,
                            const SWriterInputs& inputs) {
    WriteMcplSource(path, source.result(), inputs);
}

}  // namespace ostrel
