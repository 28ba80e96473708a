// CDecayMode: one decay branch of a nuclide, with its optional bremsstrahlung spectrum.
#pragma once

#include <memory>
#include <vector>

#include "nuclide/isotope.h"
#include "nuclide/photon.h"

namespace ostrel {

class CDatabaseBuilder;
class CPhotonComputer;
struct SElectronSpectrum;

class CDecayMode {
public:
    // A binned bremsstrahlung spectrum, owned by exactly one decay mode.
    class CBrem {
    public:
        CBrem() = default;
        CBrem(const CBrem& other) = default;
        CBrem& operator=(const CBrem& other);
        ~CBrem() = default;

        int m_nBins = 0;
        std::vector<double> m_binEdges;   // m_nBins + 1 boundaries, keV
        std::vector<double> m_binValues;  // m_nBins bin contents
        // The electrons behind the spectrum (ID.ELE), for its thick-target part in another
        // matrix; null when the data directory has none. Immutable, so copies share it.
        std::shared_ptr<const SElectronSpectrum> m_electrons;
    };

    using PhotonIterator = std::vector<CPhoton>::const_iterator;

    CDecayMode() = default;
    // Copies give the new mode its own spectrum, so two modes never share one.
    CDecayMode(const CDecayMode& other);
    CDecayMode& operator=(const CDecayMode& other);
    CDecayMode(CDecayMode&& other) noexcept = default;
    CDecayMode& operator=(CDecayMode&& other) noexcept = default;
    ~CDecayMode() = default;

    const CIsotope& getDaughter() const { return m_daughter; }
    double getBranchFraction() const { return m_branchFraction; }
    PhotonIterator beginPhotons() const { return m_photons.begin(); }
    PhotonIterator endPhotons() const { return m_photons.end(); }
    int getNBremBins() const { return m_brem ? m_brem->m_nBins : 0; }

    // A class-wide empty vector of double, alive for the whole process; nothing reads it.
    static const std::vector<double> m_emptyVector;

private:
    friend class CDatabaseBuilder;
    friend class CPhotonComputer;

    int m_type = 0;  // -1 for modes made by the conversion; read by nothing
    double m_branchFraction = 0.0;
    std::vector<CPhoton> m_photons;
    CIsotope m_daughter;
    std::unique_ptr<CBrem> m_brem;
};

}  // namespace ostrel
