// The spontaneous-fission neutron emission of an aged mixture, and the (alpha,n) caveat.
#include "neutron/neutron_emission.h"

#include <cmath>

#include "decay/decay_computer.h"
#include "nuclide/emission_constants.h"
#include "nuclide/isotope_data.h"

namespace ostrel {

// Turns the aged mixture of a decay computer into neutron rates per second per gram of input
// material, and separately decides whether the (alpha,n) sentence applies. ComputeNeutronEmission
// builds one source per fissioning nuclide from its fission rate and its FissionNeutronModel, and
// addTo folds each into the total. AlphaNNeutronsLeftOut takes nothing from that result: it looks
// for a light target and an alpha emitter in the mixtures.
const char* const kAlphaNNotCounted =
    "(alpha,n) neutrons are not included: the material holds alpha emitters with light elements "
    "(O, F, Be, B, Li, C, Na, Mg, Al, Si).";

namespace {

// Avogadro's number over the mean mass is atoms per gram: at 200 g/mol about 3.0e21, so 1e-20 per
// second per atom gives about 30 per second per gram. The mean mass must be above 0.
double perGram(double perAtom, double meanMass) {
    return perAtom * (kAvogadro / meanMass);
}

// The resize would cut a longer sum short, so both spectra must be on the same bins. The sum's
// isotope and model stay unset.
void addTo(SNeutronSource& sum, const SNeutronSource& part) {
    sum.m_fissions += part.m_fissions;
    sum.m_singles += part.m_singles;
    sum.m_doubles += part.m_doubles;
    sum.m_triples += part.m_triples;
    sum.m_spectrum.resize(part.m_spectrum.size(), 0.0);
    for (std::size_t k = 0; k < part.m_spectrum.size(); ++k) {
        sum.m_spectrum[k] += part.m_spectrum[k];
    }
}

// The light elements by atomic number: Li 3, Be 4, B 5, C 6, O 8, F 9, Na 11, Mg 12, Al 13,
// Si 14.
bool isAlphaNTarget(int atomicNumber) {
    constexpr int kTargets[] = {3, 4, 5, 6, 8, 9, 11, 12, 13, 14};
    for (const int z : kTargets) {
        if (z == atomicNumber) {
            return true;
        }
    }
    return false;
}

// An alpha decay mode: its daughter has two protons and four nucleons fewer.
bool emitsAlphas(const CIsotopeData& data) {
    const CIsotope& parent = data.getIsotope();
    for (auto mode = data.decaysBegin(); mode != data.decaysEnd(); ++mode) {
        const CIsotope& daughter = mode->getDaughter();
        // A mode with a zero branch does not count. For U-238 the daughter must have Z 90 and A
        // 234.
        if (mode->getBranchFraction() > 0.0 &&
            daughter.getAtomicNumber() == parent.getAtomicNumber() - 2 &&
            daughter.getMassNumber() == parent.getMassNumber() - 4) {
            return true;
        }
    }
    return false;
}

bool holdsAlphaEmitter(const CDecayComputer& decay, const CIsotopeMixture& mixture) {
    for (const auto& [isotope, amount] : mixture) {
        const CIsotopeData* data = decay.getIsotopeData(isotope);
        if (amount > 0.0 && data != nullptr && data->getDecayRate() > 0.0 && emitsAlphas(*data)) {
            return true;
        }
    }
    return false;
}

}  // namespace

SNeutronEmission ComputeNeutronEmission(const CDecayComputer& decay) {
    SNeutronEmission emission;
    const double meanMass = decay.getInputMixture().computeAverageMass();
    // The negated comparison also catches a NaN, which a plain "<= 0" would let through.
    if (!(meanMass > 0.0) || !std::isfinite(meanMass)) {
        return emission;
    }
    const std::vector<double>& edges = FissionNeutronBinEdges();
    emission.m_total.m_spectrum.assign(edges.size() - 1, 0.0);
    for (const auto& [isotope, amount] : decay.getAgedMixture()) {
        const CIsotopeData* data = decay.getIsotopeData(isotope);
        if (data == nullptr || !data->fissions() || !(amount > 0.0)) {
            continue;
        }
        SNeutronSource source;
        source.m_isotope = isotope;
        source.m_model = FissionNeutronModel(isotope.getAtomicNumber(), isotope.getMassNumber(),
                                             data->getNeutronsPerFission());
        // The aged amount goes with the input's mean mass, so the rate is per gram of what was put
        // in.
        source.m_fissions = perGram(data->getFissionRate() * amount, meanMass);
        // Skips a product that underflowed to zero or is NaN; an infinite one passes and is kept.
        if (!(source.m_fissions > 0.0)) {
            continue;
        }
        source.m_singles = source.m_fissions * source.m_model.m_nu1;
        source.m_doubles = source.m_fissions * source.m_model.m_nu2;
        source.m_triples = source.m_fissions * source.m_model.m_nu3;
        for (std::size_t k = 1; k < edges.size(); ++k) {
            // Shares are normalised up to 60 MeV but the bins end at 20, so they add up to
            // slightly less than m_singles.
            source.m_spectrum.push_back(source.m_singles *
                                        source.m_model.shareBetween(edges[k - 1], edges[k]));
        }
        addTo(emission.m_total, source);
        emission.m_nuclides.push_back(source);
    }
    // A fresh result drops the zero bins already assigned to the total, leaving its spectrum
    // empty.
    if (emission.m_nuclides.empty()) {
        return SNeutronEmission{};
    }
    return emission;
}

bool AlphaNNeutronsLeftOut(const CDecayComputer& decay) {
    bool light = false;
    for (const auto& entry : decay.getInputMixture()) {
        light = light || (entry.second > 0.0 && isAlphaNTarget(entry.first.getAtomicNumber()));
    }
    // Both mixtures are searched because an emitter may decay away or grow in during aging.
    return light && (holdsAlphaEmitter(decay, decay.getInputMixture()) ||
                     holdsAlphaEmitter(decay, decay.getAgedMixture()));
}

}  // namespace ostrel
