// Pass module C: its parameters, the module contour list (the obstacles
// every lead is tested against) and the limit switch.
#include "pass_module_c_internal.h"

#include <initializer_list>

#include "contour/clone.h"

namespace {
// Degrees to radians exactly as the module's callers expect: 180 degrees
// must give pi itself, not a value one rounding step off.
double Radians(double degrees) { return kPi * degrees * 0.005555555555555556; }
}  // namespace

// An alias of the shared context's state, not a copy: whatever is written through it is seen by
// all the module's functions.
PassModuleCState& gPassC = gPassesContext.passC;

const PassModuleCState& GetPassModuleCState() { return gPassC; }

// Leaves the contour list, limits and switches alone, so they survive a parameter change.
// startPoints is stored as a bare pointer and must stay valid while the module uses it.
void PassCSetParams(double shift, int cutFlags, double minlength, double handcutting,
                    int startpoint, BCntElement* startPoints, int jumps, int appRetKinds,
                    double lengthAppTang, double lengthRetTang, double lengthAppNorm,
                    double lengthRetNorm, double lengthInclin, double lengthRetInclin,
                    double inclinationDeg, double radius, double anglDeg, double radiusRet,
                    double lengthRetAnglDeg, double minRetreat, int correctMode,
                    double length_on, double length_off) {
  PassModuleCState& c = gPassC;
  c.shift = shift;
  c.cutFlags = cutFlags;
  c.minlength = minlength;
  c.handcutting = handcutting;
  c.startpoint = startpoint;
  c.startPoints = startPoints;
  // A value of 1 is stored as 2; others pass through.
  c.jumps = jumps == 1 ? 2 : jumps;
  c.appRetKinds = appRetKinds;
  c.lengthAppTang = lengthAppTang;
  c.lengthRetTang = lengthRetTang;
  c.lengthAppNorm = lengthAppNorm;
  c.lengthRetNorm = lengthRetNorm;
  c.lengthInclin = lengthInclin;
  c.lengthRetInclin = lengthRetInclin;
  c.angInclinApp = c.angInclinRet = Radians(inclinationDeg);
  c.radius = radius;
  c.angl = Radians(anglDeg);
  c.radiusRet = radiusRet;
  c.lengthRetAngl = Radians(lengthRetAnglDeg);
  c.minRetreat = minRetreat;
  c.correctMode = correctMode;
  // Modes from 4 up mean the same correction without shift: 5 is stored as mode 1 with shift 0.0.
  if (correctMode > 3) {
    c.correctMode = correctMode - 4;
    c.shift = 0.0;
  }
  c.length_on = length_on;
  c.length_off = length_off;
  c.right_left = 2;
  c.warnings = 0;
  c.startPointInUse = 0;
  c.bridgeRefA[0] = c.bridgeRefA[1] = c.bridgeRefB[0] = c.bridgeRefB[1] = 0.0;
}

// Replaces the previous list with clones. If a clone fails it returns 1 and leaves the list empty,
// not half filled.
int PassModuleCSetContours(const BCnt* listA, const BCnt* listB) {
  PassModuleCFree();
  for (const BCnt* list : {listA, listB})
    for (const BCnt* h = list; h; h = h->next) {
      BCnt* copy = nullptr;
      if (CloneBCnt(h, &copy) != 0) {
        PassModuleCFree();
        return 1;
      }
      // The clone remembers its source contour, so the source must outlive any use of owner.
      copy->owner = const_cast<BCnt*>(h);
      // Prepending reverses the order: A1, A2 and B1 end up as B1, A2, A1.
      copy->next = gPassC.moduleContours;
      gPassC.moduleContours = copy;
    }
  return 0;
}

void PassModuleCFree() { FreeBCntList(&gPassC.moduleContours); }

// The regions are not cloned, and PassModuleCFree does not release them. OutsideLimits tests them
// only when `on` is nonzero and the list is not null.
void PassModuleCSetLimits(int on, BCntRegion* regions) {
  gPassC.limitOn = on;
  gPassC.limitRegions = regions;
}

void SetPassModuleCTolerance(double (*source)()) { gPassC.toleranceSource = source; }

// When on, LeadCollides skips the limit regions.
void SetPassModuleCOwnContoursOnly(int on) { gPassC.ownContoursOnly = on ? 1 : 0; }

void SetPassModuleCSingleLeadPass(int on) { gPassC.singleLeadPass = on ? 1 : 0; }

// The source is called anew on each request; without one the tolerance is 0.05.
double PassCGlobalTolerance() {
  return gPassC.toleranceSource ? gPassC.toleranceSource() : 0.05;
}
