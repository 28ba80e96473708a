// CPhoton: a plain value record; everything is inline in the header.
#include "nuclide/photon.h"
