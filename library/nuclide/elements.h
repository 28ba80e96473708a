// Element symbol table indexed by atomic number - 1 (H = 1 ... Uuu = 111).
#pragma once

namespace ostrel {

constexpr int kNumElements = 111;

// Proper-case symbols ("H", "He", ..., "Uun", "Uuu").
extern const char* const Elements[kNumElements];

// The proper-case symbol of atomic number z, or nullptr when z is outside 1 ... 111.
const char* ElementSymbol(int z);

}  // namespace ostrel
