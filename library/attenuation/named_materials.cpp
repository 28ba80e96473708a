// The table of common materials: compositions by mass and nominal densities, with sources.
#include <algorithm>
#include <cctype>
#include <optional>

#include "attenuation/attenuation_data.h"
#include "nuclide/elements.h"

namespace ostrel {

namespace {

struct SNamedMaterial {
    const char* name;
    double density;  // g/cm3
    std::vector<SElementFraction> fractions;
};

// Compositions (mass fractions) and densities: J.H. Hubbell and S.M. Seltzer, Tables of X-Ray
// Mass Attenuation Coefficients and Mass Energy-Absorption Coefficients, NISTIR 5632 (1995),
// Table 2 (air, dry, near sea level; water, liquid; concrete, ordinary; glass, borosilicate
// "Pyrex"; polyethylene) and Table 1 (the elements' densities); steel: stainless steel type
// 304, R.J. McConn et al., Compendium of Material Composition Data for Radiation Transport
// Modeling, PNNL-15870 Rev. 1 (2011).
const std::vector<SNamedMaterial>& namedMaterials() {
    static const std::vector<SNamedMaterial> table = {
        {"air", 1.20479e-3, {{6, 0.000124}, {7, 0.755268}, {8, 0.231781}, {18, 0.012827}}},
        {"water", 1.0, {{1, 0.111894}, {8, 0.888106}}},
        {"concrete",
         2.3,
         {{1, 0.022100},
          {6, 0.002484},
          {8, 0.574930},
          {11, 0.015208},
          {12, 0.001266},
          {13, 0.019953},
          {14, 0.304627},
          {19, 0.010045},
          {20, 0.042951},
          {26, 0.006435}}},
        {"steel",
         8.00,
         {{6, 0.000400},
          {14, 0.005000},
          {15, 0.000230},
          {16, 0.000150},
          {24, 0.190000},
          {25, 0.010000},
          {26, 0.701730},
          {28, 0.092500}}},
        {"aluminium", 2.699, {{13, 1.0}}},
        {"glass",
         2.23,
         {{5, 0.040064},
          {8, 0.539562},
          {11, 0.028191},
          {13, 0.011644},
          {14, 0.377220},
          {19, 0.003321}}},
        {"polyethylene", 0.94, {{1, 0.143711}, {6, 0.856289}}},
        {"lead", 11.35, {{82, 1.0}}},
        {"tungsten", 19.30, {{74, 1.0}}},
        {"uranium", 18.95, {{92, 1.0}}},
    };
    return table;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const SNamedMaterial* tableEntry(const std::string& name) {
    const std::string key = lowerCase(name);
    for (const SNamedMaterial& entry : namedMaterials()) {
        if (key == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// The atomic number of an element symbol in any case (Pb, pb, PB).
std::optional<int> elementOfSymbol(const std::string& name) {
    const std::string key = lowerCase(name);
    for (int z = 1; ElementSymbol(z) != nullptr; ++z) {
        if (lowerCase(ElementSymbol(z)) == key) {
            return z;
        }
    }
    return std::nullopt;
}

std::string knownNames() {
    std::string names;
    for (const SNamedMaterial& entry : namedMaterials()) {
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    }
    return names + " or an element symbol";
}

}  // namespace

SMaterialComposition NamedMaterial(const CAttenuationData& data, const std::string& name) {
    if (const SNamedMaterial* entry = tableEntry(name)) {
        return MaterialByMassFractions(data, entry->name, entry->fractions);
    }
    if (const std::optional<int> z = elementOfSymbol(name)) {
        return MaterialByMassFractions(data, ElementSymbol(*z), {{*z, 1.0}});
    }
    throw CAttenuationError("unknown material '" + name + "': expected " + knownNames());
}

double NamedMaterialDensity(const std::string& name) {
    if (const SNamedMaterial* entry = tableEntry(name)) {
        return entry->density;
    }
    if (const std::optional<int> z = elementOfSymbol(name)) {
        for (const SNamedMaterial& entry : namedMaterials()) {
            if (entry.fractions.size() == 1 && entry.fractions.front().m_z == *z) {
                return entry.density;
            }
        }
        throw CAttenuationError("material '" + name +
                                "' has no nominal density in the table: give its density");
    }
    throw CAttenuationError("unknown material '" + name + "': expected " + knownNames());
}

std::vector<std::string> NamedMaterialNames() {
    std::vector<std::string> names;
    for (const SNamedMaterial& entry : namedMaterials()) {
        names.emplace_back(entry.name);
    }
    return names;
}

}  // namespace ostrel
