// CIsotope: a nuclide named by atomic number, mass number and isomeric state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel {

// A small value type naming one nuclide. Text forms accepted by fromString: an element symbol
// in proper, upper or lower case, an optional hyphen, the mass number, then optionally "m" for
// the first isomer or "m<n>" for the n-th (U238, u-238, Pa234m, Ta-180m2). Printed as U-238,
// Pa-234m, Ta-180m2. Ordered by atomic number, then mass number, then isomeric state.
class CIsotope {
  public:
    // Size of the buffer toString(char*) needs: "Uuu-999m9" and its terminating NUL.
    static constexpr std::size_t kNameBufferSize = 10;

    // Printed form of an identifier that has no canonical text: an atomic number outside
    // 1 ... 111, a mass number outside 0 ... 999 or an isomeric state outside 0 ... 9. The
    // asterisks keep it from being read back, or read by a person, as a real nuclide.
    static constexpr const char* kInvalidName = "*invalid*";

    CIsotope() = default;
    CIsotope(int atomicNumber, int massNumber, int state = 0)
        : m_atomicNumber(atomicNumber), m_massNumber(massNumber), m_state(state) {}

    // Parses the text and overwrites all three fields. A text that does not start with a known
    // symbol, or ends right after it, gives the unset identifier (all fields 0). A negative mass
    // number or one of 1000 or more, or an isomeric state outside 0 ... 9, which no nuclide has
    // and which could not be printed in a name buffer, also gives the unset identifier.
    CIsotope& fromString(const char* text);
    CIsotope& fromString(const std::string& text);
    // As fromString, but an upper-case "M" right after the mass number is the isomer mark too,
    // as people write names in a problem (AM242M is Am-242m, PA234M2 is Pa-234m2): the form of
    // the configuration language.
    CIsotope& fromProblemText(const std::string& text);

    // Writes the printed form, NUL-terminated, into a buffer of at least kNameBufferSize bytes.
    void toString(char* buffer) const;
    std::string toString() const;

    int getAtomicNumber() const { return m_atomicNumber; }
    int getMassNumber() const { return m_massNumber; }
    int getState() const { return m_state; }
    bool isValid() const { return m_atomicNumber > 0 && m_massNumber > 0; }

    bool operator==(const CIsotope& other) const {
        return m_atomicNumber == other.m_atomicNumber && m_massNumber == other.m_massNumber &&
               m_state == other.m_state;
    }
    bool operator!=(const CIsotope& other) const { return !(*this == other); }
    bool operator<(const CIsotope& other) const;

  private:
    CIsotope& parse(const char* text, std::size_t length, bool upperCaseMark);

    std::int32_t m_atomicNumber = 0;
    std::int32_t m_massNumber = 0;
    std::int32_t m_state = 0;
};

}  // namespace ostrel
