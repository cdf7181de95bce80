// Pass module C: leads from a given start point (a pierce point chosen by
// the user or one of the module's start points), with the point put in
// front of the lead-in as a pierce mark or a pierce loop.
#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

// The pierce loop: P1 and P2 on the circle of diameter minlength about A,
// P2 where a tangent from the lead-in's free end F touches it. False when
// the circle does not fit.
bool LoopPoints(const BCnt* k, const BCntElement* f, double ax, double ay, LeadPoint* p1,
                LeadPoint* p2) {
  const PassModuleCState& c = gPassC;
  const double far = gEngineTol.tolFar, ta = gEngineTol.tolAccuracy;
  const double a = std::hypot(ax - f->x, ay - f->y);
  if (c.minlength < far || a < c.minlength * 0.5 + far) return false;
  const double ux = (ax - f->x) / a, uy = (ay - f->y) / a, vx = uy, vy = -ux;
  const double o = c.minlength * c.minlength * 0.25, w = o / a;
  if (o - w * w < ta) return false;
  const double h = std::sqrt(o - w * w);
  const int role = std::abs(k->id);
  const double sign = (role == 1 || role == 3) ? -1 : 1;
  *p1 = {role == 1 || role == 3 ? -8 : 8, 8, f->x + (a + w) * ux + sign * h * vx,
         f->y + (a + w) * uy + sign * h * vy};
  *p2 = {0, 0, f->x + (a - w) * ux - sign * h * vx, f->y + (a - w) * uy - sign * h * vy};
  return true;
}

}  // namespace

int PrependLeadPoints(BCntElement** in, std::initializer_list<LeadPoint> points) {
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  for (const LeadPoint& p : points) {
    if (AddLeadPoint(&cur, p.mark, p.legClass, p.x, p.y)) {
      FreeBCntElements(&head);
      return 1;
    }
    if (!head) head = cur;
  }
  cur->next = *in;
  (*in)->prev = cur;
  *in = head;
  FinishLeadChain(*in);
  return 0;
}

int MakeEntryElements(int type, const BCnt* k, const BCntElement* start, double ax, double ay,
                      double bx, double by, BCntElement** leadIn, double* inPos,
                      BCntElement** leadOut, double* outPos) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  if (!k) return 0;
  const PassModuleCState& c = gPassC;
  const bool given = c.cutFlags & 8;
  if ((type == 2 || type == 3) && given) type -= 2;
  else if ((type == 0 || type == 1) && !given) type += 2;
  const double qx = start ? start->x : ax, qy = start ? start->y : ay;
  if (int st = PassCBuildCut(type, qx, qy, k, leadIn, inPos, leadOut, outPos)) return st;
  auto none = [&] {
    DropLeads(leadIn, leadOut);
    return 0;
  };
  if (!*leadIn || !*leadOut) return none();
  if (given && type < 4) return 0;
  if (type < 4) {
    int st;
    if (c.cutFlags & 16) {
      LeadPoint p1, p2;
      if (!LoopPoints(k, *leadIn, ax, ay, &p1, &p2)) return none();
      st = PrependLeadPoints(leadIn, {p1, p2});
    } else if (c.cutFlags & 1) {
      st = PrependLeadPoints(leadIn, {{3, 0, bx, by}, {0, 0, ax, ay}});
    } else {
      st = PrependLeadPoints(leadIn, {{0, 0, ax, ay}});
    }
    if (!st) st = LeadCollides(*leadIn, 1);
    if (st == 1) return none();
    if (st) {
      DropLeads(leadIn, leadOut);
      return st == 10 ? 10 : 1;
    }
    return 0;
  }
  const BCntElement* f = *leadIn;
  const BCntElement* p = LastElement(*leadIn);
  if (c.jumps == 0 && std::hypot(ax - f->x, ay - f->y) > std::hypot(p->x - f->x, p->y - f->y))
    return 0;
  if (PrependLeadPoints(leadIn, {{0, 0, ax, ay}})) {
    DropLeads(leadIn, leadOut);
    return 1;
  }
  const int st = LeadCollides(*leadIn, 1);
  if (st > 1) {
    DropLeads(leadIn, leadOut);
    return st == 10 ? 10 : 1;
  }
  if (st == 1) {
    if (c.jumps == 1) return none();
    // Take the added point off again: the lead-in starts at its former end.
    BCntElement* added = *leadIn;
    *leadIn = added->next;
    (*leadIn)->prev = nullptr;
    added->next = nullptr;
    FreeBCntElements(&added);
    FinishLeadChain(*leadIn);
  }
  return 0;
}

int PassCAddEntry(const BCnt* k, double* inPos, BCntElement** leadIn, double* outPos,
                  BCntElement** leadOut) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  const PassModuleCState& c = gPassC;
  if (!(c.cutFlags & (4 | 8)) || !c.startPoints) return 0;
  double best = c.handcutting;
  const int tries = (c.cutFlags & 1) && !(c.cutFlags & 16) ? 2 : 1;
  for (const BCntElement* s = c.startPoints; s; s = s->next)
    for (int t = 0; t < tries; ++t) {
      // A start point element holds its point and a second point.
      const double ax = t ? s->param : s->x, ay = t ? s->paramIn : s->y;
      const double bx = t ? s->x : s->param, by = t ? s->y : s->paramIn;
      double d, nx, ny, pos;
      NearestPointOnContour(ax, ay, k->first, &d, &nx, &ny, &pos, nullptr);
      if (d > best) continue;
      if (c.cutFlags & 4) {
        const int st = SegmentClear(nx, ny, ax, ay);
        if (st > 1) {
          DropLeads(leadIn, leadOut);
          return st == 10 ? 10 : 1;
        }
        if (st == 1) continue;
      }
      BCntElement* in = nullptr;
      BCntElement* out = nullptr;
      double ip, op;
      if (int st = MakeEntryElements(2, k, nullptr, ax, ay, bx, by, &in, &ip, &out, &op)) {
        DropLeads(leadIn, leadOut);
        return st;
      }
      if (!in || !out) {
        DropLeads(&in, &out);
        continue;
      }
      DropLeads(leadIn, leadOut);
      *leadIn = in;
      *leadOut = out;
      *inPos = ip;
      *outPos = op;
      best = d;
    }
  return 0;
}
