// Pass module C: the derived lead state. From the parameters it works out
// which lead kinds are in force for lead-ins and lead-outs, which marks and
// legs they carry and how long each leg is.
#include <algorithm>

#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

// Pierce marks apply: pierce marks on, no pierce loop, a type that allows them.
bool PierceApplies(int type) {
  // Bit 16 overrides bit 1: cutFlags 1 with type 0 or 1 gives true, cutFlags 17 gives false.
  return (gPassC.cutFlags & 1) && !(gPassC.cutFlags & 16) && type < 2;
}

// Step 1: the enabled kinds whose legs are long enough to leave the contour.
void FilterKinds(int* in, int* out) {
  const PassModuleCState& c = gPassC;
  const double far = gEngineTol.tolFar;
  // tolFar is the floor, so a minRetreat of 0 still drops legs shorter than the tolerance.
  const double m = std::max(c.minRetreat, far);
  // Both masks start from the same request and lose bits by their own lengths, so lead-in and
  // lead-out can end up with different kinds.
  int i = c.appRetKinds, o = c.appRetKinds;
  if (c.lengthAppNorm < m) i &= ~kLeadNormal;
  if (c.lengthRetNorm < m) o &= ~kLeadNormal;
  if (c.lengthAppTang < m) i &= ~kLeadTangent;
  if (c.lengthRetTang < m) o &= ~kLeadTangent;
  // angl is held in radians, so the product is the arc's length: a quarter turn of radius 4 gives
  // about 6.28.
  if (c.angl * c.radius < m) i &= ~kLeadArc;
  // A short lead-out arc is only dropped together with a usable lead-in arc.
  if ((i & kLeadArc) && c.lengthRetAngl * c.radiusRet < m) o &= ~kLeadArc;
  auto angleOk = [&](double a) { return far <= a && a <= kPi / 2 - far; };
  if (!(angleOk(c.angInclinApp) && c.lengthInclin >= m)) i &= ~kLeadInclined;
  if (!(angleOk(c.angInclinRet) && c.lengthRetInclin >= m)) o &= ~kLeadInclined;
  *in = i ? i : kLeadNone;
  *out = o ? o : kLeadNone;
}

// Replaces the no-lead kind by `kind` (the correction needs a leg to run on).
int ForceKind(int kinds, int kind) {
  // The kind is added only where the no-lead kind stood or where it is already present. With kind
  // normal, {none, tangent} becomes {normal, tangent}, while {tangent} alone comes back unchanged.
  if (kinds & (kLeadNone | kind)) kinds = (kinds & ~kLeadNone) | kind;
  return kinds;
}

// Expects marks, legs and kinds to be zeroed by the caller, because several branches only OR bits
// in. An unknown correctMode returns early and leaves them all zero.
void ApplyCorrectMode(int type, int i, int o) {
  PassModuleCState& c = gPassC;
  const bool p = PierceApplies(type);
  const bool lineKind = i & (kLeadNormal | kLeadTangent | kLeadInclined);
  switch (c.correctMode) {
    case 0:
      c.inKinds = i;
      // With bit 1 set and type 0 or 1 the no-lead kind gives way to real leads. If it was the
      // only kind, the next line restores it so that the mask does not end empty.
      if (!(!(c.cutFlags & 1) || type > 1)) c.inKinds &= ~kLeadNone;
      if (!c.inKinds) c.inKinds = i;
      if (p && lineKind) c.inMarks |= 4 | 1;
      if (i & kLeadArc) {
        if ((c.cutFlags & 1) && !(c.cutFlags & 16) && type < 2) {
          c.inLegs = 2;
          // Plain assignment: an arc replaces the 4 | 1 that a line kind may have set just before.
          c.inMarks = 4;
        } else if ((c.cutFlags & 16) && c.radius < c.minlength / 2 && type < 2) {
          c.inLegs |= 4;
        }
      }
      c.outKinds = o;
      break;
    case 1:
      c.inMarks = 8;
      // Only the kind mask is forced. The leg tests below read the filtered `i`, so a normal lead
      // added here brings no extra leg.
      c.inKinds = ForceKind(i, kLeadNormal);
      if (i & kLeadTangent) c.inLegs = 1;
      if (i & (kLeadInclined | kLeadArc)) c.inLegs |= 2;
      if (p) c.inMarks |= 4 | 1;
      c.outKinds = ForceKind(o, kLeadNormal);
      if (o & kLeadTangent) c.outLegs = 1;
      if (o & (kLeadInclined | kLeadArc)) c.outLegs |= 2;
      c.outMarks = 2;
      break;
    case 2:
      c.inMarks = 8;
      c.inKinds = ForceKind(i, kLeadTangent);
      if (p) c.inMarks |= 4 | 1;
      if (i & (kLeadNormal | kLeadInclined)) c.inMarks |= p ? (4 | 2 | 1) : 1;
      if (i & kLeadArc) {
        c.inLegs = 4;
        if (p) c.inMarks |= 4 | 1;
      }
      c.outKinds = ForceKind(o, kLeadTangent);
      c.outMarks = (o & (kLeadNormal | kLeadInclined)) ? (2 | 1) : 2;
      if (o & kLeadArc) c.outLegs = 4;
      break;
    case 3:
      c.inMarks = 8;
      c.inKinds = ForceKind(i, kLeadNormal);
      if (p && lineKind) c.inMarks |= 4 | 1;
      if (p && (i & kLeadArc)) {
        c.inLegs = 2;
        // Assignment drops the 8 set above, so with a pierced arc InMarkNeed asks for minlength
        // alone, without length_on.
        c.inMarks = 4 | 1;
      }
      c.outKinds = ForceKind(o, kLeadNormal);
      c.outMarks = 2;
      break;
    default:
      return;
  }
  // Comes after the switch because cases assign inLegs outright and would wipe the loop bit if it
  // were set earlier.
  if (c.cutFlags & 16) c.inLegs |= 8;
}

}  // namespace

// Must run before SelectLeadKind, which reads the kind masks set here. The marks, legs and lengths
// left behind cover all kinds together; SelectLeadKind then narrows them to one.
void SetLeadKinds(int type) {
  PassModuleCState& c = gPassC;
  int i, o;
  FilterKinds(&i, &o);
  c.outMarks = c.outLegs = c.outKinds = c.inMarks = c.inLegs = c.inKinds = 0;
  c.cutType = type;
  ApplyCorrectMode(type, i, o);
  // The largest extent of any lead in force, read by the searches.
  const int all = c.inKinds | c.outKinds;
  double in = 0, in2 = 0, out = 0, out2 = 0;
  if (all & kLeadNone) {
    in = c.inLen;
    in2 = c.inLen2;
    out = c.outLen;
    out2 = c.outLen2;
  }
  for (int k = 1; k <= 4; ++k) {
    if (!(all & (1 << k))) continue;
    // Overwrites the length fields in the shared state for each kind, hence the maxima are
    // gathered in locals and written back after the loop.
    SetLeadLengths(k);
    in = std::max(in, c.inLen);
    in2 = std::max(in2, c.inLen2);
    out = std::max(out, c.outLen);
    out2 = std::max(out2, c.outLen2);
  }
  c.inLen = in;
  c.inLen2 = in2;
  c.outLen = out;
  c.outLen2 = out2;
}

// Rebuilds marks, legs and lengths for kind `k` alone. The kind masks stay untouched, so callers
// such as OneSideAt can select one kind after another and must do so before building each lead.
void SelectLeadKind(int type, int k) {
  PassModuleCState& c = gPassC;
  c.outLegs = c.outMarks = c.inMarks = 0;
  c.inLegs = (c.cutFlags & 16) ? 8 : 0;
  const bool lineInForce = (k == 1 && (c.inKinds & kLeadNormal)) ||
                           (k == 2 && (c.inKinds & kLeadTangent)) ||
                           (k == 4 && (c.inKinds & kLeadInclined));
  const bool p = PierceApplies(type);
  const bool arcIn = k == 3 && (c.inKinds & kLeadArc);
  switch (c.correctMode) {
    case 0:
      if (lineInForce && p) c.inMarks = 4;
      if (arcIn) {
        if ((c.cutFlags & 1) && !(c.cutFlags & 16) && type < 2) {
          c.inLegs = 2;
          c.inMarks = 4;
        } else if ((c.cutFlags & 16) && c.radius < c.minlength / 2 && type < 2) {
          c.inLegs = 4;
        }
      }
      break;
    case 1:
      c.inMarks = 8;
      c.outMarks = 2;
      if (lineInForce) {
        c.inLegs |= 1;
        if (p) c.inMarks = 8 | 4 | 1;
      }
      if ((k == 2 && (c.outKinds & kLeadTangent)) || (k == 4 && (c.outKinds & kLeadInclined)))
        c.outLegs = 1;
      if (k == 3) {
        c.inLegs |= 2;
        if (p) c.inMarks |= 4 | 1;
        if (c.outKinds & kLeadArc) c.outLegs |= 2;
      }
      break;
    case 2:
      c.inMarks = 8;
      c.outMarks = 2;
      if (k == 2 && lineInForce && p) c.inMarks = 8 | 4 | 1;
      // With pierce the marks become 15, otherwise 9. For length_on 2 and minlength 5, InMarkNeed
      // then gives 7.1 or 2.1.
      if ((k == 1 || k == 4) && lineInForce) c.inMarks |= p ? (4 | 2 | 1) : 1;
      if ((k == 1 && (c.outKinds & kLeadNormal)) || (k == 4 && (c.outKinds & kLeadInclined)))
        c.outMarks = 2 | 1;
      if (k == 3) {
        c.inLegs |= 4;
        if (p) c.inMarks |= 4 | 1;
        if (c.outKinds & kLeadArc) c.outLegs = 4;
      }
      break;
    case 3:
      c.inMarks = 8;
      c.outMarks = 2;
      if (lineInForce && p) c.inMarks = 8 | 4 | 1;
      if (k == 3 && p) {
        c.inLegs |= 2;
        c.inMarks |= 4;
      }
      break;
    default:
      break;
  }
  // Has to come last, since the lengths depend on the marks and legs chosen above.
  SetLeadLengths(k);
}

namespace {

// V: the lead-in length the marks need; `none` when they need nothing.
double InMarkNeed(double none) {
  const PassModuleCState& c = gPassC;
  const int m = c.inMarks;
  if ((m & 4) && (m & 8)) return c.length_on + c.minlength + ((m & 2) ? 0.1 : 0.0);
  if (m & 4) return c.minlength;
  if (m & 8) return c.length_on + ((m & 3) ? 0.1 : 0.0);
  return none;
}

// W: the lead-out length the marks need.
double OutMarkNeed() {
  const PassModuleCState& c = gPassC;
  if (c.outMarks & 3) return c.length_off + ((c.outMarks & 1) ? 0.1 : 0.0);
  return 0.0;
}

void ArcLeadLengths() {
  PassModuleCState& c = gPassC;
  c.inLen = c.inLen2 = c.outLen = 0;
  const bool loop = c.inLegs & 8;
  if (loop && !(c.inLegs & 2) && c.radius < c.minlength / 2) {
    c.inLegs |= 4;
    // Makes up what the radius lacks to half of minlength, plus a small margin: minlength 10 and
    // radius 3 give 5 - 3 + 0.01 = 2.01.
    c.inLen = c.minlength / 2 - c.radius + 0.01;
    if (c.correctMode != 0) c.inLen = std::max(c.inLen, c.length_on);
  }
  const int m = c.inMarks;
  // In mode 3 length_on does not lengthen an arc lead.
  const double on = c.correctMode == 3 ? 0.0 : c.length_on;
  double v;
  if ((m & 4) && (m & 8) && (m & 2)) v = on + c.minlength + 0.1;
  else if (m & 4) v = c.minlength;
  else if (m & 8) v = on + ((m & 3) ? 0.1 : 0.0);
  else v = c.inLen;
  if ((c.inLegs & 2) && (c.inLegs & 4)) c.inLen2 = v;
  else c.inLen = std::max(c.inLen, v);
  c.outLen = OutMarkNeed();
}

}  // namespace

// Reads inMarks and inLegs, so these must be set first. For an arc with a loop it can also add leg
// bit 4 to inLegs.
void SetLeadLengths(int k) {
  PassModuleCState& c = gPassC;
  const bool loop = c.inLegs & 8;
  switch (k) {
    case 1:
      c.inLen = c.lengthAppNorm;
      // A loop needs a leg of at least half of minlength: with minlength 10, a leg of 3 becomes
      // 5.01.
      if (loop && c.inLen < c.minlength / 2) c.inLen = c.minlength / 2 + 0.01;
      c.inLen = std::max(c.inLen, InMarkNeed(0.0));
      c.outLen = std::max(c.lengthRetNorm, OutMarkNeed());
      break;
    case 2:
    case 4: {
      c.inLen = k == 2 ? c.lengthAppTang : c.lengthInclin;
      c.outLen = k == 2 ? c.lengthRetTang : c.lengthRetInclin;
      const double half = c.minlength / 2;
      if (k == 4 && loop && c.lengthInclin < half) {
        const double a = c.angInclinApp, far = gEngineTol.tolFar;
        // The new length is the one at which the left side of this test equals half + far. At 30
        // degrees with half 5 that is about 1.34 plus 2 * far. The sine check avoids dividing by
        // almost zero.
        if (std::cos(a) * half + std::sin(a) * c.lengthInclin < half + far)
          c.inLen = std::fabs(std::sin(a)) < 0.001 ? half + 0.01
                                                   : ((1 - std::cos(a)) * half + far) / std::sin(a);
      }
      // Passing inLen as the fallback means that a lead without marks keeps its own length.
      const double v = InMarkNeed(c.inLen);
      if (c.correctMode == 1) {
        // Mode 1 leaves the first leg as configured and puts the marks' length on a second leg;
        // the other modes stretch the single leg instead.
        c.inLen2 = loop ? std::max(v, half + 0.01) : v;
        c.outLen2 = OutMarkNeed();
      } else {
        c.inLen = std::max(c.inLen, v);
        c.outLen = std::max(c.outLen, OutMarkNeed());
      }
      break;
    }
    case 3:
      ArcLeadLengths();
      break;
    default:
      break;
  }
}
