// CAmeMassTable: atomic masses of ground states from the Atomic Mass Evaluation 2020 table.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::convert {

// The atomic masses (u) of the AME2020 file mass.mas20 (W.J. Huang et al., Chinese Physics
// C45 (2021) 030002; M. Wang et al., C45 (2021) 030003), keyed by atomic and mass number.
class CAmeMassTable {
  public:
    // Lines of the fixed-column header before the first nuclide.
    static constexpr int kHeaderLines = 36;

    // Reads the table. Estimated values, marked by '#' in place of the decimal point in some
    // copies, are read as ordinary values. Throws CConvertError naming the file and line for a
    // file that cannot be opened or a line that is not a nuclide of the table.
    static CAmeMassTable Read(const std::string& path);

    // The atomic mass of the ground state of (Z, A) in u, or nullopt when the table lacks it.
    std::optional<double> atomicMass(int atomicNumber, int massNumber) const;
    std::size_t size() const { return m_masses.size(); }

    void add(int atomicNumber, int massNumber, double atomicMass);

  private:
    std::map<std::pair<int, int>, double> m_masses;
};

}  // namespace ostrel::convert
