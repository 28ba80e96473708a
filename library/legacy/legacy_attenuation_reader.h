// Reader of attenuation tables (.ATN): an element's total photon cross section per atom.
//
//     SAttenuationTable lead;
//     if (ReadAttenuationTable(lead, "data", 82)) {
//         const double barns = AttenuationCrossSection(lead, 661.657e3);  // at 661.657 keV
//     }
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// The first line of every attenuation table the converter writes.
extern const char* const kAttenuationFirstLine;

// One element's table: energies in eV, ascending, an energy written twice where the cross
// section steps at an absorption edge (the lower value first); total cross sections (coherent
// scattering included) in barns per atom. Between two neighbouring points of different energy
// the cross section is interpolated linearly in log E and log sigma; an edge is never
// interpolated across.
struct SAttenuationTable {
    int m_z = 0;
    double m_atomicWeight = 0.0;  // g/mol, the evaluation's mean atomic mass of the element
    std::vector<double> m_energy;
    std::vector<double> m_sigma;
};

// The table's file name: the element's upper-case symbol and .ATN (PB.ATN, H.ATN).
std::string AttenuationFileName(int z);

// The cross section (barns per atom) at an energy in eV, by the table's interpolation; at an
// edge's own energy the value above the edge. Throws COstrelException naming the energy and
// the table's range when the energy lies outside it.
double AttenuationCrossSection(const SAttenuationTable& table, double energyEv);

// Reads directory/AttenuationFileName(z) into table. False when there is no such file (a
// directory without attenuation tables). Throws CDataFileError "file:line: message" when the
// file is there but malformed (a missing header line, a count that disagrees with the rows, a
// number that is none, energies that descend or step more than once, a cross section that is
// not positive, another element than z); the table is then left as it was.
bool ReadAttenuationTable(SAttenuationTable& table, const std::string& directory, int z);

}  // namespace ostrel
