// CPhoton: one gamma line emitted in one decay mode.
#pragma once

namespace ostrel {

class CDatabaseBuilder;

class CPhoton {
public:
    CPhoton() = default;
    CPhoton(double energy, double fraction, double relError)
        : m_energy(energy), m_fraction(fraction), m_relError(relError) {}

    // Line energy, keV.
    double getEnergy() const { return m_energy; }
    // Photons of this energy per decay of the mode.
    double getFraction() const { return m_fraction; }

private:
    friend class CDatabaseBuilder;

    double m_energy = 0.0;
    double m_fraction = 0.0;
    double m_relError = 0.0;  // relative uncertainty of m_fraction
};

}  // namespace ostrel
