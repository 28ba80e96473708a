// Mass attenuation coefficients of elements, mixtures, a problem's material and named materials.
//
//     const CAttenuationData data = CAttenuationData::Load("data");
//     const SMaterialComposition lead = NamedMaterial(data, "lead");
//     const double muRho = data.massAttenuation(lead, 661.657);  // cm2/g at 661.657 keV
//     const double mu = muRho * NamedMaterialDensity("lead");     // 1/cm
#pragma once

#include <map>
#include <string>
#include <vector>

#include "legacy/legacy_attenuation_reader.h"
#include "nuclide/emission_constants.h"
#include "nuclide/isotope_mixture.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

// Attenuation per gram uses kAvogadroExact (nuclide/emission_constants.h).
constexpr double kCm2PerBarn = 1e-24;

// Input to the attenuation functions that cannot be used: what() names the value and where it
// came from.
class CAttenuationError : public COstrelException {
  public:
    using COstrelException::COstrelException;
};

// A material as the number of atoms of each element in one gram of it: mu/rho is the sum of
// atoms per gram x cross section per atom (the mixture rule).
struct SElementAtoms {
    int m_z = 0;
    double m_atomsPerGram = 0.0;
};
struct SMaterialComposition {
    std::string m_name;  // for messages and outputs
    std::vector<SElementAtoms> m_elements;
};

// One element's share of a material by mass.
struct SElementFraction {
    int m_z = 0;
    double m_massFraction = 0.0;
};

// The attenuation tables of a data directory (SY.ATN, written by ostrel-convert), read once;
// immutable afterwards, so one object may serve any number of threads.
class CAttenuationData {
  public:
    CAttenuationData() = default;
    // Reads every table the directory holds; a directory without any gives an empty object
    // (hasTables() false). Throws CDataFileError naming the file and line of a malformed one.
    static CAttenuationData Load(const std::string& directory);

    bool hasTables() const { return !m_tables.empty(); }
    bool hasElement(int z) const { return m_tables.count(z) != 0; }

    // The element's total cross section (barns per atom) at an energy in keV, by the table's
    // log-log interpolation between neighbouring points, never across an absorption edge (as
    // for the NIST tables: J.H. Hubbell and S.M. Seltzer, NISTIR 5632, 1995). The table's
    // points meet the evaluation within 0.1 % at every point of its own grid (data/README).
    // Throws CAttenuationError for an element without a table or a non-positive energy, and
    // COstrelException for an energy outside the table.
    double crossSection(int z, double energyKeV) const;
    // The evaluation's mean atomic mass of the element (g/mol).
    double atomicWeight(int z) const;
    // mu/rho of the element (cm2/g), with its mean atomic mass.
    double elementMassAttenuation(int z, double energyKeV) const;
    // mu/rho of a material (cm2/g): the sum over its elements of atoms per gram x sigma.
    double massAttenuation(const SMaterialComposition& material, double energyKeV) const;

  private:
    const SAttenuationTable& table(int z) const;
    std::map<int, SAttenuationTable> m_tables;
    std::string m_directory;
};

// A material of elements by mass fractions, with the elements' mean atomic masses from the
// tables. The fractions are normalised to their sum. Throws CAttenuationError for a fraction
// that is negative or no number, a sum that is not positive, or an element without a table.
SMaterialComposition MaterialByMassFractions(const CAttenuationData& data, const std::string& name,
                                             const std::vector<SElementFraction>& fractions);

// The material of a problem: its nuclides taken as their elements, each weighted by its mass,
// the atoms per gram from the nuclides' own atomic masses (the mixture's database), not the
// elements' mean masses (plutonium's mean mass in the evaluation, 244.06, would make Pu-239
// metal 2 % too transparent). The amounts are atom fractions, as the mixture holds them.
// Throws CAttenuationError for an empty mixture or a negative amount, COstrelException for a
// nuclide without a record in the database.
SMaterialComposition MaterialOfMixture(const CIsotopeMixture& mixture, const std::string& name);

// A named material: one of the table of common materials (NamedMaterialNames()) or an element
// by its symbol (Pb, pb) or its English name as in the table (lead, tungsten, uranium,
// aluminium). Throws CAttenuationError naming the word for an unknown one.
SMaterialComposition NamedMaterial(const CAttenuationData& data, const std::string& name);
// The nominal density (g/cm3) of a material of the table, or of an element given by symbol:
// the tabulated density of its table entry; throws CAttenuationError for an element without
// one in the table.
double NamedMaterialDensity(const std::string& name);
// The names of the table of common materials, in its order.
std::vector<std::string> NamedMaterialNames();

}  // namespace ostrel
