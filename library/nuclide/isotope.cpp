// CIsotope: parsing, printing and ordering of nuclide identifiers.
#include "nuclide/isotope.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

#include "nuclide/elements.h"

namespace ostrel {

namespace {

// The parser also accepts all-capital and all-small symbols.
const char* const kElementsUpper[kNumElements] = {
    "H",  "HE", "LI", "BE", "B",  "C",  "N",  "O",  "F",   "NE",  "NA", "MG", "AL", "SI",
    "P",  "S",  "CL", "AR", "K",  "CA", "SC", "TI", "V",   "CR",  "MN", "FE", "CO", "NI",
    "CU", "ZN", "GA", "GE", "AS", "SE", "BR", "KR", "RB",  "SR",  "Y",  "ZR", "NB", "MO",
    "TC", "RU", "RH", "PD", "AG", "CD", "IN", "SN", "SB",  "TE",  "I",  "XE", "CS", "BA",
    "LA", "CE", "PR", "ND", "PM", "SM", "EU", "GD", "TB",  "DY",  "HO", "ER", "TM", "YB",
    "LU", "HF", "TA", "W",  "RE", "OS", "IR", "PT", "AU",  "HG",  "TL", "PB", "BI", "PO",
    "AT", "RN", "FR", "RA", "AC", "TH", "PA", "U",  "NP",  "PU",  "AM", "CM", "BK", "CF",
    "ES", "FM", "MD", "NO", "LR", "RF", "DB", "SG", "BH",  "HS",  "MT", "UUN", "UUU"};

const char* const kElementsLower[kNumElements] = {
    "h",  "he", "li", "be", "b",  "c",  "n",  "o",  "f",   "ne",  "na", "mg", "al", "si",
    "p",  "s",  "cl", "ar", "k",  "ca", "sc", "ti", "v",   "cr",  "mn", "fe", "co", "ni",
    "cu", "zn", "ga", "ge", "as", "se", "br", "kr", "rb",  "sr",  "y",  "zr", "nb", "mo",
    "tc", "ru", "rh", "pd", "ag", "cd", "in", "sn", "sb",  "te",  "i",  "xe", "cs", "ba",
    "la", "ce", "pr", "nd", "pm", "sm", "eu", "gd", "tb",  "dy",  "ho", "er", "tm", "yb",
    "lu", "hf", "ta", "w",  "re", "os", "ir", "pt", "au",  "hg",  "tl", "pb", "bi", "po",
    "at", "rn", "fr", "ra", "ac", "th", "pa", "u",  "np",  "pu",  "am", "cm", "bk", "cf",
    "es", "fm", "md", "no", "lr", "rf", "db", "sg", "bh",  "hs",  "mt", "uun", "uuu"};

constexpr int kMaxMassNumber = 999;
constexpr int kMaxState = 9;

bool symbolMatches(const char* symbol, const char* text, std::size_t length) {
    return std::strlen(symbol) == length && std::strncmp(symbol, text, length) == 0;
}

int findAtomicNumber(const char* text, std::size_t length) {
    for (int z = 1; z <= kNumElements; ++z) {
        if (symbolMatches(Elements[z - 1], text, length) ||
            symbolMatches(kElementsUpper[z - 1], text, length) ||
            symbolMatches(kElementsLower[z - 1], text, length)) {
            return z;
        }
    }
    return 0;
}

// atoi on the characters [text, end): leading white space, an optional sign, then digits.
// Unlike atoi it saturates instead of overflowing, so any text gives a defined result.
long long saturatingAtoi(const char* text, const char* end) {
    while (text < end && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    long long value = 0;
    while (text < end && std::isdigit(static_cast<unsigned char>(*text))) {
        if (value < LLONG_MAX / 100) {
            value = value * 10 + (*text - '0');
        }
        ++text;
    }
    return negative ? -value : value;
}

// Digits counted from the mass number itself, as the text form writes it.
std::size_t digitsOfMassNumber(long long massNumber) {
    if (massNumber < 10) {
        return 1;
    }
    return massNumber < 100 ? 2 : 3;
}

bool isPrintable(int z, int a, int state) {
    return z >= 1 && z <= kNumElements && a >= 0 && a <= kMaxMassNumber && state >= 0 &&
           state <= kMaxState;
}

}  // namespace

CIsotope& CIsotope::fromString(const char* text) {
    if (text == nullptr) {
        return parse("", 0, false);
    }
    return parse(text, std::strlen(text), false);
}

CIsotope& CIsotope::fromString(const std::string& text) {
    return parse(text.data(), text.size(), false);
}

CIsotope& CIsotope::fromProblemText(const std::string& text) {
    return parse(text.data(), text.size(), true);
}

CIsotope& CIsotope::parse(const char* text, std::size_t length, bool upperCaseMark) {
    *this = CIsotope();
    const char* const end = text + length;
    std::size_t letters = 0;
    while (letters < length && std::isalpha(static_cast<unsigned char>(text[letters]))) {
        ++letters;
    }
    const int z = letters == 0 ? 0 : findAtomicNumber(text, letters);
    if (z == 0) {
        return *this;
    }
    const char* mass = text + letters;
    if (mass < end && *mass == '-') {
        ++mass;
    }
    if (mass == end) {
        return *this;
    }
    const long long a = saturatingAtoi(mass, end);
    const char* after = mass + digitsOfMassNumber(a);
    long long state = 0;
    if (after < end && (*after == 'm' || (upperCaseMark && *after == 'M'))) {
        state = after + 1 < end ? saturatingAtoi(after + 1, end) : 1;
    }
    // A negative mass number ("U--18") names no nuclide, and a very long one would not fit the
    // field.
    if (a < 0 || a > kMaxMassNumber || state < 0 || state > kMaxState) {
        return *this;
    }
    m_atomicNumber = z;
    m_massNumber = static_cast<int>(a);
    m_state = static_cast<int>(state);
    return *this;
}

// Written out by hand rather than by snprintf: a large line listing names some hundred
// thousand nuclides, and a printable name fits the buffer by construction (a symbol of at
// most three letters, "-", at most three digits, "m" and one digit, the NUL).
void CIsotope::toString(char* buffer) const {
    if (!isPrintable(m_atomicNumber, m_massNumber, m_state)) {
        std::memcpy(buffer, kInvalidName, std::strlen(kInvalidName) + 1);
        return;
    }
    char* out = buffer;
    for (const char* symbol = Elements[m_atomicNumber - 1]; *symbol != '\0'; ++symbol) {
        *out++ = *symbol;
    }
    *out++ = '-';
    out = std::to_chars(out, buffer + kNameBufferSize, m_massNumber).ptr;
    if (m_state >= 1) {
        *out++ = 'm';
        if (m_state >= 2) {
            *out++ = static_cast<char>('0' + m_state);
        }
    }
    *out = '\0';
}

std::string CIsotope::toString() const {
    char buffer[kNameBufferSize];
    toString(buffer);
    return buffer;
}

bool CIsotope::operator<(const CIsotope& other) const {
    if (m_atomicNumber != other.m_atomicNumber) {
        return m_atomicNumber < other.m_atomicNumber;
    }
    if (m_massNumber != other.m_massNumber) {
        return m_massNumber < other.m_massNumber;
    }
    return m_state < other.m_state;
}

}  // namespace ostrel
