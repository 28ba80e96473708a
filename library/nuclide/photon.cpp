// CPhoton: the names of the kinds of a line; the record itself is inline in the header.
#include "nuclide/photon.h"

namespace ostrel {

namespace {

constexpr PhotonKind kEveryKind[] = {PhotonKind::kUnknown, PhotonKind::kGamma, PhotonKind::kXRay,
                                     PhotonKind::kAnnihilation};

}  // namespace

const char* PhotonKindName(PhotonKind kind) {
    switch (kind) {
        case PhotonKind::kGamma:
            return "gamma";
        case PhotonKind::kXRay:
            return "xray";
        case PhotonKind::kAnnihilation:
            return "annihilation";
        case PhotonKind::kUnknown:
            break;
    }
    return "unknown";
}

std::string PhotonKindsText(PhotonKinds kinds) {
    std::string text;
    for (const PhotonKind kind : kEveryKind) {
        if ((kinds & KindBit(kind)) != 0) {
            text += (text.empty() ? "" : " ") + std::string(PhotonKindName(kind));
        }
    }
    return text.empty() ? std::string(PhotonKindName(PhotonKind::kUnknown)) : text;
}

}  // namespace ostrel
