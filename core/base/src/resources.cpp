/*
 * Looks up the two resource modules by name through the platform layer.
 */
#include "base/resources.h"

#include "platform/resources.h"

extern "C" {

HINSTANCE GetResInstance() { return plat::res::instance("zorres"); }
HINSTANCE GetResInstance2D() { return plat::res::instance("zorres2d"); }

}  // extern "C"
