// CPhoton: the names of the kinds of a line; the record itself is inline in the header.
#include "nuclide/photon.h"

namespace ostrel {

namespace {

constexpr EPhotonKind kEveryKind[] = {EPhotonKind::kUnknown, EPhotonKind::kGamma,
                                      EPhotonKind::kXRay, EPhotonKind::kAnnihilation};

}  // namespace

const char* PhotonKindName(EPhotonKind kind) {
    switch (kind) {
        case EPhotonKind::kGamma:
            return "gamma";
        case EPhotonKind::kXRay:
            return "xray";
        case EPhotonKind::kAnnihilation:
            return "annihilation";
        case EPhotonKind::kUnknown:
            break;
    }
    return "unknown";
}

std::string PhotonKindsText(PhotonKinds kinds) {
    std::string text;
    for (const EPhotonKind kind : kEveryKind) {
        if ((kinds & KindBit(kind)) != 0) {
            text += (text.empty() ? "" : " ") + std::string(PhotonKindName(kind));
        }
    }
    return text.empty() ? std::string(PhotonKindName(EPhotonKind::kUnknown)) : text;
}

}  // namespace ostrel
