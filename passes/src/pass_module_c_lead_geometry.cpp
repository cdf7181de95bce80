// Pass module C: lead chains and their geometry at a corner of a contour or
// at an arc-length position on it (normal and tangent leads, and the
// no-lead kind, a single contour point).
#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

int AddLeadPoint(BCntElement** cursor, int mark, int legClass, double x, double y) {
  return AddBCntElement(cursor, mark, legClass, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
}

void FinishLeadChain(BCntElement* chain) {
  // A single point has nothing to normalize; a chain that collapses to one
  // point is left as the engine made it.
  if (chain && chain->next) NormalizeElements(chain);
}

namespace {

struct Pt {
  double x, y;
};
Pt Dir(double a) { return {std::cos(a), std::sin(a)}; }
Pt Along(Pt p, double d, Pt u) { return {p.x + d * u.x, p.y + d * u.y}; }

// Collects a chain; the first failure frees it and sticks.
struct LeadBuilder {
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  bool failed = false;
  void Add(int mark, int legClass, Pt p) {
    if (failed) return;
    if (AddLeadPoint(&cur, mark, legClass, p.x, p.y) != 0) {
      failed = true;
      FreeBCntElements(&head);
      return;
    }
    if (!head) head = cur;
  }
  int Finish(BCntElement** out) {
    if (failed) return 1;
    FinishLeadChain(head);
    *out = head;
    return 0;
  }
};

// The mark points on a lead-in leg from its outer end S (just added) to E.
void InLegMarks(LeadBuilder& b, Pt s, Pt e, double len, int legClass, bool arcLead = false) {
  const PassModuleCState& c = gPassC;
  if (b.failed) return;
  const double d = std::hypot(e.x - s.x, e.y - s.y);
  const Pt u = d > 0 ? Pt{(e.x - s.x) / d, (e.y - s.y) / d} : Pt{0, 0};
  const int m = c.inMarks;
  if ((m & 4) && c.minlength > 0.01) {
    b.cur->id = 3;
    if (m & 3) {
      b.Add((m & 8) ? 1 : 0, legClass, Along(s, c.minlength, u));
      if (m & 2) b.Add(0, legClass, Along(s, len - 0.1, u));
    }
  } else {
    if (m & 8) b.cur->id = 1;
    // An arc lead's leg also takes the second correction point.
    if (m & (arcLead ? 3 : 1)) b.Add(0, legClass, Along(s, len - 0.1, u));
  }
}

// The mark points on a lead-out leg from its contour-side end S to E.
void OutLegMarks(LeadBuilder& b, Pt s, Pt e, int legClass) {
  if (b.failed) return;
  const double d = std::hypot(e.x - s.x, e.y - s.y);
  const Pt u = d > 0 ? Pt{(e.x - s.x) / d, (e.y - s.y) / d} : Pt{0, 0};
  if (gPassC.outMarks & 1) b.Add(0, legClass, Along(s, 0.1, u));
  if ((gPassC.outMarks & 2) && !b.failed) b.cur->id = 1;
}

int BuildNormalLead(int which, Pt p, Pt q, Pt x, int loopMark, BCntElement** chain) {
  LeadBuilder b;
  if (which == 0) {
    if (gPassC.inLegs & 8) b.Add(loopMark, 8, x);
    b.Add(0, 1, q);
    InLegMarks(b, q, p, gPassC.inLen, 1);
    b.Add(0, 0, p);
  } else {
    b.Add(0, 0, p);
    OutLegMarks(b, p, q, 1);
    b.Add(0, 1, q);
  }
  return b.Finish(chain);
}

int BuildLineLead(int which, Pt p, Pt q, Pt r, Pt x, int loopMark, BCntElement** chain) {
  const PassModuleCState& c = gPassC;
  LeadBuilder b;
  if (which == 0) {
    if (c.inLegs & 8) b.Add(loopMark, 8, x);
    if ((c.inLegs & 1) && c.inLen2 > 0.01) {
      b.Add(0, 2, r);
      InLegMarks(b, r, q, c.inLen2, 2);
      b.Add(0, 1, q);
    } else {
      b.Add(0, 1, q);
      InLegMarks(b, q, p, c.inLen, 1);
    }
    b.Add(0, 0, p);
  } else {
    b.Add(0, 0, p);
    if (c.outLegs & 1) {
      b.Add(0, 1, q);
      OutLegMarks(b, q, r, 1);
      b.Add(0, 2, r);
    } else {
      OutLegMarks(b, p, q, 1);
      b.Add(0, 1, q);
    }
  }
  return b.Finish(chain);
}

// Direction in which the contour leaves the end point of `e` (lead-in) or
// arrives at it (lead-out). False where an open contour has no such element.
bool CornerDirection(const BCnt* k, const BCntElement* e, int which, double* theta) {
  const Pt p{e->x, e->y};
  if (which == 0) {
    const BCntElement* n = e->next;
    if (!n) {
      if (!k->closed) return false;
      n = k->first->next;
    }
    if (!n) return false;
    *theta = n->arcDir == 0 ? std::atan2(n->y - p.y, n->x - p.x)
                            : std::atan2(p.y - n->cy, p.x - n->cx) + n->arcDir * kPi / 2;
    return true;
  }
  const BCntElement* a = e;
  if (!a->prev) {
    // An open contour's first point has no direction of arrival; treating
    // it as closed would aim the lead-out along an unrelated element.
    if (!k->closed) return false;
    a = LastElement(k->first);
  }
  if (!a->prev) return false;
  *theta = a->arcDir == 0 ? std::atan2(p.y - a->prev->y, p.x - a->prev->x)
                          : std::atan2(p.y - a->cy, p.x - a->cx) + a->arcDir * kPi / 2;
  return true;
}

// The arc lead: legs before the arc start A, then the arc to P.
struct ArcGeometry {
  Pt p, a, c, q, r, x;
  int s;
  double radius;
};

int BuildArcLeadIn(const ArcGeometry& g, int loopMark, BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  LeadBuilder b;
  if (st.inLegs & 8) b.Add(loopMark, 8, g.x);
  const bool radial = st.inLegs & 2, tangent = st.inLegs & 4;
  if (radial && tangent) {
    b.Add(0, 3, g.r);
    InLegMarks(b, g.r, g.q, st.inLen2, 3, true);
    b.Add(0, 2, g.q);
  } else if (radial || tangent) {
    b.Add(0, 2, g.q);
    InLegMarks(b, g.q, g.a, st.inLen, 2, true);
  }
  b.Add(0, 1, g.a);
  BCntElement* arcStart = b.cur;
  if (!b.failed && AddBCntElement(&b.cur, 0, 0, g.s, g.p.x, g.p.y, 0, g.c.x, g.c.y, g.radius, 0,
                                  0, 0, 0) != 0) {
    b.failed = true;
    FreeBCntElements(&b.head);
  }
  if (!b.failed && (st.inMarks & 8)) {
    bool marked = false;
    for (const BCntElement* e = b.head; e; e = e->next) marked |= e->id == 1;
    if (!marked) arcStart->id = 1;
  }
  return b.Finish(chain);
}

int BuildArcLeadOut(Pt p, Pt bEnd, Pt c, double radius, int s, bool leg, Pt q,
                    BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  LeadBuilder b;
  b.Add((st.outMarks & 2) && !leg ? 1 : 0, 0, p);
  if (!b.failed && AddBCntElement(&b.cur, 0, 1, s, bEnd.x, bEnd.y, 0, c.x, c.y, radius, 0, 0, 0,
                                  0) != 0) {
    b.failed = true;
    FreeBCntElements(&b.head);
  }
  if (leg) {
    OutLegMarks(b, bEnd, q, 1);
    b.Add(0, 2, q);
  }
  return b.Finish(chain);
}

// Arc lead-in ending at P, the contour leaving P in direction t.
int ArcLeadIn(const BCnt* k, Pt p, double t, BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  if (st.radius <= 0.01 || st.angl <= 0.01) return 0;
  const int s = LeadSide(k);
  ArcGeometry g{};
  g.p = p;
  g.s = s;
  g.radius = st.radius;
  g.c = Along(p, st.radius, Dir(t + s * kPi / 2));
  const double phi = t + s * kPi / 2 - s * st.angl - kPi;
  const double psi = phi - s * kPi / 2;
  g.a = Along(g.c, st.radius, Dir(phi));
  const bool radial = st.inLegs & 2, tangent = st.inLegs & 4;
  if (radial && tangent) {
    g.q = Along(g.a, st.inLen, Dir(psi));
    g.r = Along(g.q, -st.inLen2, Dir(phi));
    g.x = Along(g.r, -st.minlength, Dir(psi));
  } else if (radial) {
    g.q = Along(g.a, -st.inLen, Dir(phi));
    g.x = Along(g.q, -st.minlength, Dir(psi));
  } else if (tangent) {
    g.q = Along(g.a, st.inLen, Dir(psi));
    g.x = Along(g.q, -st.minlength, Dir(phi));
  } else {
    g.x = Along(g.a, -st.minlength, Dir(phi));
  }
  return BuildArcLeadIn(g, 8 * s, chain);
}

// Arc lead-out starting at P, the contour arriving in direction t.
int ArcLeadOut(const BCnt* k, Pt p, double t, BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  if (st.radiusRet <= 0.01 || st.lengthRetAngl <= 0.01) return 0;
  const int s = LeadSide(k);
  const Pt c = Along(p, st.radiusRet, Dir(t + s * kPi / 2));
  const double phi = t + s * kPi / 2 + s * st.lengthRetAngl - kPi;
  const Pt bEnd = Along(c, st.radiusRet, Dir(phi));
  Pt q = bEnd;
  bool leg = false;
  if (st.outLegs & 4) {
    q = Along(bEnd, st.outLen, Dir(phi + s * kPi / 2));
    leg = true;
  } else if (st.outLegs & 2) {
    q = Along(bEnd, -st.outLen, Dir(phi));
    leg = true;
  }
  return BuildArcLeadOut(p, bEnd, c, st.radiusRet, s, leg, q, chain);
}

// Inclined lead-in ending at P; `position` moves the loop point to the
// other side of the leg.
int InclinedLeadIn(const BCnt* k, Pt p, double t, bool position, BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  const int s = LeadSide(k);
  const double psi = t + kPi - s * st.angInclinApp;
  const Pt q = Along(p, st.inLen, Dir(psi));
  const Pt r = Along(q, st.inLen2, Dir(psi - s * kPi / 2));
  const bool twoLegs = (st.inLegs & 1) && st.inLen2 > 0.01;
  const Pt x = twoLegs ? Along(r, -st.minlength, Dir(psi))
                       : Along(q, st.minlength, Dir(psi + (position ? -1 : 1) * s * kPi / 2));
  return BuildLineLead(0, p, q, r, x, 8 * s, chain);
}

int InclinedLeadOut(const BCnt* k, Pt p, double t, BCntElement** chain) {
  const PassModuleCState& st = gPassC;
  const int s = LeadSide(k);
  const double psi = t + s * st.angInclinRet;
  const Pt q = Along(p, st.outLen, Dir(psi));
  const Pt r = Along(q, st.outLen2, Dir(psi + s * kPi / 2));
  return BuildLineLead(1, p, q, r, r, 0, chain);
}

// The contour point at a position and the direction of travel there, from
// the normal towards the lead side. False where the normal does not exist.
bool PositionFrame(const BCnt* k, double position, Pt* p, double* t) {
  const int s = LeadSide(k);
  Pt n;
  PointAtLength(k->first, position, &p->x, &p->y, nullptr);
  PointAtLengthEx(k->first, position, 1, s * kPi / 2, &n.x, &n.y);
  if (n.x > 1e9) return false;
  *t = std::atan2(n.y - p->y, n.x - p->x) - s * kPi / 2;
  return true;
}

using SideBuilder = int (*)(const BCnt*, Pt, double, BCntElement**);

// Both leads at a position: the lead-out only after the lead-in succeeded.
int LeadsAtPosition(const BCnt* k, double position, SideBuilder in, SideBuilder out,
                    BCntElement** leadIn, BCntElement** leadOut) {
  if (leadIn) *leadIn = nullptr;
  if (leadOut) *leadOut = nullptr;
  Pt p;
  double t;
  if (!PositionFrame(k, position, &p, &t)) return 0;
  if (leadIn) {
    if (in(k, p, t, leadIn) != 0) return 1;
    if (!*leadIn) return 0;
  }
  if (leadOut && out(k, p, t, leadOut) != 0) {
    if (leadIn) FreeBCntElements(leadIn);
    return 1;
  }
  return 0;
}

int InclinedInAtPosition(const BCnt* k, Pt p, double t, BCntElement** chain) {
  return InclinedLeadIn(k, p, t, true, chain);
}

// Arc and inclined corner leads need a contour that is cut.
int CornerLead(const BCnt* k, const BCntElement* e, int which, SideBuilder in, SideBuilder out,
               BCntElement** chain) {
  *chain = nullptr;
  double t;
  if (!(k->id & 1) || !CornerDirection(k, e, which, &t)) return 0;
  return which == 0 ? in(k, Pt{e->x, e->y}, t, chain) : out(k, Pt{e->x, e->y}, t, chain);
}

int InclinedInAtCorner(const BCnt* k, Pt p, double t, BCntElement** chain) {
  return InclinedLeadIn(k, p, t, false, chain);
}

}  // namespace

int ArcLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                     BCntElement** chain) {
  return CornerLead(contour, element, which, ArcLeadIn, ArcLeadOut, chain);
}

int InclinedLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                          BCntElement** chain) {
  // At an open contour's first point there is no direction of arrival, so
  // no inclined lead-out either (CornerDirection refuses it).
  return CornerLead(contour, element, which, InclinedInAtCorner, InclinedLeadOut, chain);
}

int ArcLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                       BCntElement** leadOut) {
  return LeadsAtPosition(contour, position, ArcLeadIn, ArcLeadOut, leadIn, leadOut);
}

int InclinedLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                            BCntElement** leadOut) {
  return LeadsAtPosition(contour, position, InclinedInAtPosition, InclinedLeadOut, leadIn,
                         leadOut);
}

int NormalLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                        BCntElement** chain) {
  *chain = nullptr;
  double t;
  if (!CornerDirection(contour, element, which, &t)) return 0;
  const int s = LeadSide(contour);
  const Pt p{element->x, element->y};
  if (which == 0) {
    const Pt q = Along(p, gPassC.inLen, Dir(t + s * kPi / 2));
    const Pt x = Along(q, gPassC.minlength, Dir(t));
    return BuildNormalLead(0, p, q, x, 8 * s, chain);
  }
  const Pt q = Along(p, gPassC.outLen, Dir(t + s * kPi / 2));
  return BuildNormalLead(1, p, q, q, 0, chain);
}

int TangentLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                         BCntElement** chain) {
  *chain = nullptr;
  double t;
  if (!CornerDirection(contour, element, which, &t)) return 0;
  const PassModuleCState& c = gPassC;
  const int s = LeadSide(contour);
  const Pt p{element->x, element->y};
  if (which == 0) {
    const Pt q = Along(p, -c.inLen, Dir(t));
    const Pt r = Along(q, c.inLen2, Dir(t + s * kPi / 2));
    const bool twoLegs = (c.inLegs & 1) && c.inLen2 > 0.01;
    const Pt x = twoLegs ? Along(r, c.minlength, Dir(t))
                         : Along(q, c.minlength, Dir(t + s * kPi / 2));
    return BuildLineLead(0, p, q, r, x, 8 * s, chain);
  }
  const Pt q = Along(p, c.outLen, Dir(t));
  const Pt r = Along(q, c.outLen2, Dir(t + s * kPi / 2));
  return BuildLineLead(1, p, q, r, r, 0, chain);
}

int TangentLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                           BCntElement** leadOut) {
  if (leadIn) *leadIn = nullptr;
  if (leadOut) *leadOut = nullptr;
  // A tangent lead runs along the contour's own direction, which only
  // leaves the contour where the contour bends away from the lead side: on
  // an arc. On a line it would lie on the contour itself.
  Pt p;
  BCntElement* e = nullptr;
  PointAtLength(contour->first, position, &p.x, &p.y, &e);
  if (!e || !e->prev || e->arcDir == 0) return 0;
  const int s = LeadSide(contour);
  if (contour->closed && !((e->arcDir > 0 && s == -1) || (e->arcDir < 0 && s == 1))) return 0;
  const PassModuleCState& c = gPassC;
  const double rho = std::atan2(p.y - e->cy, p.x - e->cx);
  const double sigma = e->arcDir > 0 ? -kPi / 2 : kPi / 2;
  if (leadIn) {
    const Pt q = Along(p, c.inLen, Dir(rho + sigma));
    const Pt r = Along(q, c.inLen2, Dir(rho));
    const bool twoLegs = (c.inLegs & 1) && c.inLen2 > 0.01;
    const Pt x =
        twoLegs ? Along(r, c.minlength, Dir(rho + sigma)) : Along(q, -c.minlength, Dir(rho));
    if (BuildLineLead(0, p, q, r, x, sigma > 0 ? 8 : -8, leadIn) != 0) return 1;
  }
  if (leadOut) {
    const Pt q = Along(p, c.outLen, Dir(rho - sigma));
    const Pt r = Along(q, c.outLen2, Dir(rho));
    if (BuildLineLead(1, p, q, r, r, 0, leadOut) != 0) {
      if (leadIn) FreeBCntElements(leadIn);
      return 1;
    }
  }
  return 0;
}

int NormalLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                          BCntElement** leadOut) {
  if (leadIn) *leadIn = nullptr;
  if (leadOut) *leadOut = nullptr;
  const int s = LeadSide(contour);
  Pt p, n, t;
  PointAtLength(contour->first, position, &p.x, &p.y, nullptr);
  PointAtLengthEx(contour->first, position, 1, s * kPi / 2, &n.x, &n.y);
  PointAtLengthEx(contour->first, position, 1, 0, &t.x, &t.y);
  if (n.x > 1e9 || t.x > 1e9) return 0;
  const Pt u{n.x - p.x, n.y - p.y}, v{t.x - p.x, t.y - p.y};
  if (leadIn) {
    const Pt q = Along(p, gPassC.inLen, u);
    if (BuildNormalLead(0, p, q, Along(q, gPassC.minlength, v), 8 * s, leadIn) != 0) return 1;
    if (!*leadIn) return 0;
  }
  if (leadOut && BuildNormalLead(1, p, Along(p, gPassC.outLen, u), p, 0, leadOut) != 0) {
    if (leadIn) FreeBCntElements(leadIn);
    return 1;
  }
  return 0;
}

int PointLeads(const BCnt* contour, double x, double y, BCntElement** leadIn, double* inPos,
               BCntElement** leadOut, double* outPos) {
  const bool wantIn = leadIn && !*leadIn, wantOut = leadOut && !*leadOut;
  if (!wantIn && !wantOut) return 0;
  double d, w;
  Pt n;
  NearestPointOnContour(x, y, contour->first, &d, &n.x, &n.y, &w, nullptr);
  if (wantIn) {
    LeadBuilder b;
    const int s = LeadSide(contour);
    Pt u;
    const double ta = gEngineTol.tolAccuracy;
    PointAtLengthEx(contour->first, w + ta, 1, s * kPi / 2, &u.x, &u.y);
    Pt base;
    PointAtLength(contour->first, w + ta, &base.x, &base.y, nullptr);
    if ((gPassC.inLegs & 8) && u.x < 1e8)
      b.Add(8 * s, 8, Along(n, gPassC.minlength, Pt{u.x - base.x, u.y - base.y}));
    b.Add(0, 0, n);
    if (b.Finish(leadIn) != 0) return 1;
    *inPos = w;
  }
  if (wantOut) {
    if (AddLeadPoint(leadOut, 0, 0, n.x, n.y) != 0) {
      if (wantIn) FreeBCntElements(leadIn);
      return 1;
    }
    *outPos = w;
  }
  return 0;
}
