// CPhotonComputer: random photon energies and isotropic four-vectors from deviate functions.
#include "photon/photon_computer.h"

namespace ostrel {

double CPhotonComputer::getPhoton(double (*random)()) const {
    return drawPhoton(random);
}

double CPhotonComputer::getPhoton(float (*random)()) const {
    return drawPhoton(random);
}

void CPhotonComputer::getFourVector(double* vector, double (*random)()) const {
    drawFourVector(vector, random);
}

void CPhotonComputer::getFourVector(double* vector, float (*random)()) const {
    drawFourVector(vector, random);
}

}  // namespace ostrel
