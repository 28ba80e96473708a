// CAttenuationData: the element tables of a data directory and the mixture rule over them.
#include "attenuation/attenuation_data.h"

#include <cmath>
#include <sstream>

#include "nuclide/elements.h"
#include "nuclide/isotope_data.h"

namespace ostrel {

namespace {

constexpr double kKeV = 1e3;  // eV per keV: the tables are in eV, the library's lines in keV

// Text for error messages at the stream's default six significant digits: 661.657 prints in full,
// 1234.5678 as 1234.57.
std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A number without a symbol gives text such as "Z = 150"; building a std::string from the null
// pointer would be undefined behaviour.
std::string elementText(int z) {
    const char* symbol = ElementSymbol(z);
    return symbol != nullptr ? std::string(symbol) : "Z = " + std::to_string(z);
}

}  // namespace

CAttenuationData CAttenuationData::Load(const std::string& directory) {
    CAttenuationData data;
    data.m_directory = directory;
    // The null symbol past the last element ends the loop. An element whose table is not read gets
    // no entry, and both hasElement() and table() take a missing entry to mean no data.
    for (int z = 1; ElementSymbol(z) != nullptr; ++z) {
        SAttenuationTable table;
        if (ReadAttenuationTable(table, directory, z)) {
            data.m_tables.emplace(z, std::move(table));
        }
    }
    return data;
}

// Uses find() because operator[] would insert an empty table and does not compile in a const
// method. The reference points into m_tables, so it must not outlive this object.
const SAttenuationTable& CAttenuationData::table(int z) const {
    const auto found = m_tables.find(z);
    if (found == m_tables.end()) {
        throw CAttenuationError("no attenuation table of element " + elementText(z) +
                                " in the data directory " + m_directory +
                                " (write it with ostrel-convert --photoat)");
    }
    return found->second;
}

double CAttenuationData::crossSection(int z, double energyKeV) const {
    // Written as a negation so that NaN, which fails every comparison, is refused too; infinity
    // passes the first test and needs the second.
    if (!(energyKeV > 0.0) || !std::isfinite(energyKeV)) {
        throw CAttenuationError("photon energy " + numberText(energyKeV) +
                                " keV: must be a positive number");
    }
    // The caller's 661.657 keV is looked up as 661657 eV.
    return AttenuationCrossSection(table(z), energyKeV * kKeV);
}

double CAttenuationData::atomicWeight(int z) const {
    return table(z).m_atomicWeight;
}

double CAttenuationData::elementMassAttenuation(int z, double energyKeV) const {
    // Units: barns per atom x cm2 per barn x atoms per mol / grams per mol = cm2/g. For example,
    // 10 barns at 100 g/mol give 10 x 1e-24 x 6.022e23 / 100 = 0.0602 cm2/g.
    return crossSection(z, energyKeV) * kCm2PerBarn * kAvogadroExact / atomicWeight(z);
}

double CAttenuationData::massAttenuation(const SMaterialComposition& material,
                                         double energyKeV) const {
    if (material.m_elements.empty()) {
        throw CAttenuationError("material " + material.m_name + " has no elements");
    }
    double sum = 0.0;
    for (const SElementAtoms& element : material.m_elements) {
        // The sum stays in barns per gram until the single conversion at the return. An element
        // with 0 atoms per gram is still looked up, so it needs a table that covers the energy.
        sum += element.m_atomsPerGram * crossSection(element.m_z, energyKeV);
    }
    return sum * kCm2PerBarn;
}

SMaterialComposition MaterialByMassFractions(const CAttenuationData& data, const std::string& name,
                                             const std::vector<SElementFraction>& fractions) {
    double total = 0.0;
    for (const SElementFraction& fraction : fractions) {
        if (!(fraction.m_massFraction >= 0.0) || !std::isfinite(fraction.m_massFraction)) {
            throw CAttenuationError("material " + name + ": mass fraction " +
                                    numberText(fraction.m_massFraction) + " of " +
                                    elementText(fraction.m_z) + " is not a number of 0 or more");
        }
        total += fraction.m_massFraction;
    }
    // Reached with a total of 0 when the list is empty or all its fractions are 0; the division
    // below would then give NaN.
    if (!(total > 0.0)) {
        throw CAttenuationError("material " + name + ": its mass fractions add up to " +
                                numberText(total) + ", not to a positive number");
    }
    SMaterialComposition material;
    material.m_name = name;
    for (const SElementFraction& fraction : fractions) {
        // Dividing by the total lets the input be percentages or parts: 2 and 6 become 0.25 and
        // 0.75. An element listed twice stays as two entries, which massAttenuation() simply adds
        // up.
        const double atoms =
            fraction.m_massFraction / total * kAvogadroExact / data.atomicWeight(fraction.m_z);
        material.m_elements.push_back({fraction.m_z, atoms});
    }
    return material;
}

SMaterialComposition MaterialOfMixture(const CIsotopeMixture& mixture, const std::string& name) {
    if (mixture.empty()) {
        throw CAttenuationError("material " + name + " has no nuclides");
    }
    for (const auto& [isotope, amount] : mixture) {
        if (!(amount >= 0.0) || !std::isfinite(amount)) {
            throw CAttenuationError("material " + name + ": amount " + numberText(amount) + " of " +
                                    isotope.toString() + " is not a number of 0 or more");
        }
    }
    // Grams of the material per unit of the amounts: sum of amount x the nuclide's own mass.
    const double grams = mixture.computeAverageMass();
    if (!(grams > 0.0)) {
        throw CAttenuationError("material " + name + " has no mass (its amounts are all 0)");
    }
    // Keyed by atomic number so that isotopes of one element merge: U-235 and U-238 both add to
    // entry 92, which starts at 0.
    std::map<int, double> atomsPerGram;
    for (const auto& [isotope, amount] : mixture) {
        // A common scale of the amounts cancels: amount 2 of a single nuclide of mass 60 gives
        // grams = 120 and 2 / 120 = 1/60 mol per gram, the same as amount 1.
        atomsPerGram[isotope.getAtomicNumber()] += amount / grams * kAvogadroExact;
    }
    SMaterialComposition material;
    material.m_name = name;
    for (const auto& [z, atoms] : atomsPerGram) {
        material.m_elements.push_back({z, atoms});
    }
    return material;
}

}  // namespace ostrel
