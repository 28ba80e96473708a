// Element symbol table: IUPAC symbols, with the systematic names Uun and Uuu for 110 and 111.
#include "nuclide/elements.h"

namespace ostrel {

// Position encodes the atomic number, and the parser in isotope.cpp searches this list in step
// with its upper-case and lower-case copies, so a symbol added or moved here must change at the
// same index in both.
const char* const Elements[kNumElements] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",   "Ne",  "Na", "Mg", "Al", "Si",
    "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",   "Cr",  "Mn", "Fe", "Co", "Ni",
    "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",  "Sr",  "Y",  "Zr", "Nb", "Mo",
    "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb",  "Te",  "I",  "Xe", "Cs", "Ba",
    "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb",  "Dy",  "Ho", "Er", "Tm", "Yb",
    "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",  "Hg",  "Tl", "Pb", "Bi", "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np",  "Pu",  "Am", "Cm", "Bk", "Cf",
    "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh",  "Hs",  "Mt", "Uun", "Uuu"};

const char* ElementSymbol(int z) {
    // Tested before the subtraction: 111 reads entry 110, while 0 would read entry -1.
    if (z < 1 || z > kNumElements) {
        return nullptr;
    }
    return Elements[z - 1];
}

}  // namespace ostrel
