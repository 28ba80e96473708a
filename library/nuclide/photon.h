// CPhoton: one gamma line emitted in one decay mode.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

class CDatabaseBuilder;

// What kind of radiation a line is, as the evaluation's spectrum type (STYP) says: 0 gamma
// rays, 9 X-rays, and within those the annihilation radiation at the electron's rest energy.
// kUnknown for a line whose data do not say (a data directory written without the column).
enum class EPhotonKind : std::uint8_t { kUnknown = 0, kGamma = 1, kXRay = 2, kAnnihilation = 3 };

// The kinds of the photons of one line energy as a set: bit k for EPhotonKind k.
using PhotonKinds = std::uint8_t;

constexpr PhotonKinds KindBit(EPhotonKind kind) {
    return static_cast<PhotonKinds>(1u << static_cast<unsigned>(kind));
}

// The kind in one word: "unknown", "gamma", "xray", "annihilation".
const char* PhotonKindName(EPhotonKind kind);

// The kinds of a line in words, in the order of EPhotonKind and separated by blanks where
// photons of several kinds share the line's energy ("gamma", "gamma xray"); "unknown" for none.
std::string PhotonKindsText(PhotonKinds kinds);

class CPhoton {
  public:
    CPhoton() = default;
    CPhoton(double energy, double fraction, double relError,
            EPhotonKind kind = EPhotonKind::kUnknown)
        : m_energy(energy), m_fraction(fraction), m_relError(relError), m_kind(kind) {}

    // Line energy, keV.
    double getEnergy() const { return m_energy; }
    // Photons of this energy per decay of the mode.
    double getFraction() const { return m_fraction; }
    EPhotonKind getKind() const { return m_kind; }

  private:
    friend class CDatabaseBuilder;

    double m_energy = 0.0;
    double m_fraction = 0.0;
    double m_relError = 0.0;  // relative uncertainty of m_fraction
    EPhotonKind m_kind = EPhotonKind::kUnknown;
};

}  // namespace ostrel
