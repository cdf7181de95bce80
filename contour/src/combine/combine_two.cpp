// Signed combination of two closed contours into regions.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "contour/host_hooks.h"
#include "loops.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "trace.h"
#include "engine_context.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

bool Empty(const BCnt* c) { return !c || !c->first || !c->first->next; }

int AddRegionOf(const BCnt* outer, const BCnt* island, int level, bool zeroIds,
                BCntRegion** out) {
  BCnt* o = nullptr;
  BCnt* is = nullptr;
  if (CloneBCnt(outer, &o)) return 1;
  if (island && CloneBCnt(island, &is)) {
    FreeBCntList(&o);
    return 1;
  }
  if (zeroIds)
    for (BCntElement* e = o->first; e; e = e->next) e->id = 0;
  BCntRegion* tail = *out;
  while (tail && tail->next) tail = tail->next;
  if (AddBCntRegion(&tail, level, o, is, nullptr, nullptr)) {
    FreeBCntList(&o);
    FreeBCntList(&is);
    return 1;
  }
  if (!*out) *out = tail;
  return 0;
}

struct Copies {
  BCnt* a = nullptr;
  BCnt* b = nullptr;
  CrossNode* x = nullptr;
  ~Copies() {
    FreeBCntList(&a);
    FreeBCntList(&b);
    FreeCrossNodeList(&x);
  }
};

double TotalLength(const BCnt* c) { return ChainLength(c->first); }

}  // namespace

int CombineWithoutCrossings(const BCnt* a, int sa, const BCnt* b, int sb, int code,
                            BCntRegion** out) {
  *out = nullptr;
  if (!a || !b || code < 0 || code > 3) return 0;
  const bool pa = sa > 0, pb = sb > 0;
  int r = 0;
  switch (code) {
    case 0:
      if (pa && !pb) r = AddRegionOf(a, nullptr, 1, false, out);
      if (!pa && pb) r = AddRegionOf(b, nullptr, 1, false, out);
      if (!pa && !pb) {
        r = AddRegionOf(a, nullptr, -1, false, out);
        if (!r) r = AddRegionOf(b, nullptr, -1, false, out);
      }
      break;
    case 1:
      if (pa && pb) r = AddRegionOf(a, nullptr, 1, true, out);
      if (!pa && !pb) r = AddRegionOf(a, nullptr, -1, true, out);
      break;
    case 2:
      if (pa && pb) r = AddRegionOf(a, nullptr, 1, false, out);
      if (!pa && pb) r = AddRegionOf(b, a, 1, false, out);
      if (!pa && !pb) r = AddRegionOf(b, nullptr, -1, false, out);
      break;
    case 3:
      if (pa && pb) r = AddRegionOf(b, nullptr, 1, false, out);
      if (pa && !pb) r = AddRegionOf(a, b, 1, false, out);
      if (!pa && !pb) r = AddRegionOf(a, nullptr, -1, false, out);
      break;
  }
  if (r) FreeBCntRegions(out);
  return r;
}

namespace {

// Class of a stretch of one contour against the other: 2 inside, 1 outside,
// 0 on it, -1 undetermined. Returns the trace's failure code.
int ClassifyStretch(const BCnt* own, double s, double e, const BCnt* other, double tol,
                    double step, double yref, int* cls) {
  *cls = -1;
  if (!(e - s > T().tolFar)) return 0;
  double mx, my, dist, nx, ny, pos;
  BCntElement* el;
  PointAtLength(own->first, (s + e) / 2, &mx, &my, nullptr);
  NearestPointOnContour(mx, my, other->first, &dist, &nx, &ny, &pos, &el);
  if (dist >= tol) {
    *cls = PointInContour(mx, my, other->first) ? 2 : 1;
    return 0;
  }
  double x = 0, y = 0;
  int flag = 0;
  if (int r = TraceAlongContour(own->first, s, e, other->first, 3, tol, step, yref, &x, &y, &flag))
    return r;
  if (flag == 0)
    *cls = PointInContour(x, y, other->first) ? 2 : 1;
  else if (flag > 0)
    *cls = 0;
  return 0;
}

// The pieces of both contours between their crossings `crossings` (sorted
// along the first, both contours starting at the first crossing; la, lb
// their lengths), unclassified: each from a crossing to the next along the
// first contour and to the next along the second. 1 when memory ran out.
int PiecesBetweenCrossings(CrossNode* crossings, double la, double lb, std::vector<CrossPiece>* out) {
  const double ta = T().tolAccuracy;
  std::vector<CrossPiece>& pieces = *out;
  try {
    std::vector<CrossNode*> nodes;
    for (CrossNode* c = crossings; c; c = c->next) nodes.push_back(c);
    pieces.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      CrossPiece& p = pieces[i];
      p = CrossPiece{};
      p.startA = nodes[i]->posA;
      p.startB = nodes[i]->posB;
      p.startCross = nodes[i];
      p.endCrossA = i + 1 < nodes.size() ? nodes[i + 1] : nodes[0];
      p.endA = i + 1 < nodes.size() ? nodes[i + 1]->posA : la;
      CrossNode* nb = nullptr;
      for (CrossNode* c : nodes)
        if (c->posB > p.startB + ta && c->posB < 1e10 - ta && (!nb || c->posB < nb->posB))
          nb = c;
      p.endCrossB = nb ? nb : nodes[0];
      p.endB = nb ? nb->posB : lb;
      p.classA = p.classB = -1;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i].next = i + 1 < pieces.size() ? &pieces[i + 1] : nullptr;
      pieces[i].prev = i ? &pieces[i - 1] : nullptr;
      for (CrossPiece& q : pieces)
        if (q.startCross == pieces[i].endCrossB) pieces[i].nextAlongB = &q;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

}  // namespace

int CombineTwoContours(BCnt* a, int sa, BCnt* b, int sb, double tol, int* relation,
                       BCntRegion** out) {
  *out = nullptr;
  *relation = 0;
  const double ta = T().tolAccuracy;
  if (Empty(a)) {
    if (sa > 0 || Empty(b)) return 0;
    return AddRegionOf(b, nullptr, sb, false, out);
  }
  if (Empty(b)) {
    if (sb > 0) return 0;
    return AddRegionOf(a, nullptr, sa, false, out);
  }
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  ElementsExtents(a->first, &ax0, &ay0, &ax1, &ay1);
  ElementsExtents(b->first, &bx0, &by0, &bx1, &by1);
  if (bx1 + ta <= ax0 || ax1 <= bx0 - ta || by1 + ta <= ay0 || ay1 <= by0 - ta)
    return CombineWithoutCrossings(a, sa, b, sb, 0, out);
  tol = std::fmax(tol, 3 * ta);
  Copies w;
  if (CloneBCnt(a, &w.a) || CloneBCnt(b, &w.b)) return 1;
  if (ContourOrientation(w.b->first) != ContourOrientation(w.a->first)) {
    ReverseElements(&w.b->first);
    UpdateBCnt(w.b);
  }
  const double la = TotalLength(w.a), lb = TotalLength(w.b);
  const double step = std::fmax(1e-4 * std::fmin(la, lb), 10 * tol);
  const double yref = std::fmin(ay0, by0);
  double pax = 0, pay = 0, pbx = 0, pby = 0;
  int fa = 0, fb = 0;
  // A whole-contour trace that fails reports 4; Esc keeps its own code.
  if (int r = TraceAlongContour(w.a->first, 0, la, w.b->first, 10, tol, step, yref, &pax, &pay, &fa))
    return r == 10 ? 10 : 4;
  if (int r = TraceAlongContour(w.b->first, 0, lb, w.a->first, 10, tol, step, yref, &pbx, &pby, &fb))
    return r == 10 ? 10 : 4;
  int result = 0;
  if (fa == 0 && fb == 0) {
    int rc;
    {
      ProgressTextSuppressed quiet;
      rc = CrossBCnts(w.a, w.b, &w.x);
    }
    // The crossing service reports Esc as a plain failure.
    if (rc) return ContourEscHit() ? 10 : rc;
    int n = 0;
    for (CrossNode* c = w.x; c; c = c->next) ++n;
    if (n < 2) {
      *relation = PointInContour(pax, pay, w.b->first)   ? 2
                  : PointInContour(pbx, pby, w.a->first) ? 3
                                                         : 0;
      return CombineWithoutCrossings(a, sa, b, sb, *relation, out);
    }
    SortCrossNodes(0, 0, nullptr, &w.x);
    const double p0a = w.x->posA, p0b = w.x->posB;
    if (RestartKeepCrossings(w.a, p0a, w.x) || RestartKeepCrossings(w.b, p0b, w.x)) return 1;
    *relation = 4;
    const double la2 = TotalLength(w.a), lb2 = TotalLength(w.b);
    std::vector<CrossPiece> pieces;
    if (PiecesBetweenCrossings(w.x, la2, lb2, &pieces)) return 1;
    for (CrossPiece& p : pieces) {
      if (int r = ClassifyStretch(w.a, p.startA, p.endA, w.b, tol, step, yref, &p.classA)) return r;
      if (int r = ClassifyStretch(w.b, p.startB, p.endB, w.a, tol, step, yref, &p.classB)) return r;
    }
    fa = fb = 1;
    for (const CrossPiece& p : pieces) {
      if (p.classA > 0) fa = 0;
      if (p.classB > 0) fb = 0;
    }
    if (fa == 0 && fb == 0) {
      gContourEngine.combinePieces = &pieces;
      result = AssembleCombinedPieces(w.a, sa, w.b, sb, w.x, out);
      gContourEngine.combinePieces = nullptr;
      if (result) FreeBCntRegions(out);
      return result;
    }
  }
  // One or both run along the other.
  if (fa && fb) {
    *relation = 1;
    return CombineWithoutCrossings(a, sa, b, sb, 1, out);
  }
  double areaA = std::fabs(PieceSignedArea(w.a->first, 0, TotalLength(w.a), yref));
  double areaB = std::fabs(PieceSignedArea(w.b->first, 0, TotalLength(w.b), yref));
  double larger = std::fmax(areaA, areaB);
  if (larger < kEngineEps || std::fabs(areaA - areaB) / larger < 0.1) {
    *relation = 1;
    return CombineWithoutCrossings(a, sa, b, sb, 1, out);
  }
  *relation = 0;
  BCnt* taken = nullptr;
  int level = 1;
  if (fa) {
    if (sa > 0) taken = w.a, w.a = nullptr;
    else if (sa < 0) taken = w.b, w.b = nullptr, level = -1;
  } else {
    if (sb > 0) taken = w.b, w.b = nullptr;
    else if (sb < 0) taken = w.a, w.a = nullptr, level = -1;
  }
  if (!taken) return 0;
  int counter = -1;
  if (int r = MakeBCntRegions(&taken, &counter, out)) return r;
  if (level < 0)
    for (BCntRegion* r = *out; r; r = r->next) r->level = -1;
  return 0;
}

namespace {

// The walk that assembles result contours from the classified pieces of
// two contours: which stretch of which contour comes next, and the cutting
// and joining of the stretches.
class PieceAssembler {
 public:
  enum Kind { kA, kBf, kBb };  // along A, along B forward, along B backward

  PieceAssembler(BCnt* a, int sa, BCnt* b, int sb, std::vector<CrossPiece>& pieces)
      : a_(a),
        b_(b),
        pieces_(pieces),
        // Wanted classes: the area inside (2) or outside (1) the other contour.
        wA_(sb > 0 ? 2 : 1),
        wB_(sa > 0 ? 2 : 1),
        backward_((sa > 0) != (sb > 0)),
        ta_(T().tolAccuracy) {}

  // Step 1: whether piece i starts a contour, and along which contour.
  bool StartAt(size_t i, CrossPiece** start, Kind* kind) {
    CrossPiece* s = &pieces_[i];
    CrossPiece* sp = s;
    if (s->classA == wA_) {
      *kind = kA;
    } else if (!backward_ && s->classB == wB_) {
      *kind = kBf;
    } else if (backward_ && (sp = PredecessorAlongB(s)) && sp->classB == wB_) {
      *kind = kBb;
    } else {
      return false;
    }
    *start = sp;
    return true;
  }

  // Step 2: the closed contour that starts with the stretch `sp`, followed
  // from crossing to crossing until it is back at its start. 1 out of
  // memory; *out stays null when the walk breaks off (no wanted stretch
  // goes on from a crossing), since an open result is no boundary.
  int TraceContour(CrossPiece* sp, Kind k, BCnt** out) {
    *out = nullptr;
    (k == kA ? sp->classA : sp->classB) = -2;
    const CrossNode* startX = k == kBb ? sp->endCrossB : sp->startCross;
    const double x0 = startX->xA, y0 = startX->yA;
    CrossNode* end = EndOf(sp, k);
    BCntElement* chain = nullptr;
    if (Cut(sp, k, &chain)) return 1;
    if (!chain) return 0;
    BCnt* head = nullptr;
    if (AddBCnt(&head, 0, chain, LastElement(chain), 0)) {
      FreeBCntElements(&chain);
      return 1;
    }
    CrossPiece* cur = sp;
    Kind ck = k;
    while (Dist(end->xA, end->yA, x0, y0) >= ta_) {
      CrossPiece* chosen = nullptr;
      Kind nk = kA;
      bool zeroIds = false;
      if (!ChooseNext(cur, ck, &chosen, &nk, &zeroIds)) {
        FreeBCnt(head);
        return 0;
      }
      (nk == kA ? chosen->classA : chosen->classB) = -2;
      CrossNode* pend = nullptr;
      if (AppendStretch(head, chosen, nk, zeroIds, &pend)) {
        FreeBCnt(head);
        return 1;
      }
      end = pend;
      cur = chosen;
      ck = nk;
    }
    *out = head;
    return 0;
  }

 private:
  CrossPiece* PredecessorAlongB(const CrossPiece* c) {
    for (CrossPiece& q : pieces_)
      if (q.endCrossB == c->startCross) return &q;
    return nullptr;
  }

  CrossNode* EndOf(CrossPiece* p, Kind k) {
    return k == kA ? p->endCrossA : k == kBf ? p->endCrossB : p->startCross;
  }

  // Cuts the chosen stretch; a backward B stretch is reversed.
  int Cut(CrossPiece* p, Kind k, BCntElement** chain) {
    *chain = nullptr;
    int r = k == kA ? CutElementsPiece(a_->first, p->startA, p->endA, chain)
                    : CutElementsPiece(b_->first, p->startB, p->endB, chain);
    if (r) return 1;
    if (!*chain) return 0;
    if (NormalizeElements(*chain)) {
      FreeBCntElements(chain);
      return 0;
    }
    if (k == kBb) {
      ReverseElements(chain);
      NormalizeElements(*chain);
    }
    return 0;
  }

  // The stretch after `cur` at its end crossing: a wanted stretch of A,
  // else of B; failing both, a stretch on the boundary of the other (class
  // 0 or -1), whose elements lose their ids since they belong to neither
  // contour alone. False when none goes on.
  bool ChooseNext(CrossPiece* cur, Kind ck, CrossPiece** chosen, Kind* nk, bool* zeroIds) {
    CrossPiece* cand = ck == kA ? (cur->next ? cur->next : &pieces_[0]) : ck == kBf ? cur->nextAlongB : cur;
    if (!cand) return false;
    CrossPiece* bp = backward_ ? PredecessorAlongB(cand) : cand;
    const Kind alongB = backward_ ? kBb : kBf;
    if (cand->classA == wA_) {
      *chosen = cand, *nk = kA;
    } else if (bp && bp->classB == wB_) {
      *chosen = bp, *nk = alongB;
    } else if (cand->classA == 0 || cand->classA == -1) {
      *chosen = cand, *nk = kA, *zeroIds = true;
    } else if (bp && (bp->classB == 0 || bp->classB == -1)) {
      *chosen = bp, *nk = alongB, *zeroIds = true;
    }
    return *chosen != nullptr;
  }

  // Joins the chosen stretch to the contour: its first point is the
  // contour's last, so it is dropped; a stretch without length only moves
  // the last point onto the crossing. 1 out of memory.
  int AppendStretch(BCnt* head, CrossPiece* chosen, Kind nk, bool zeroIds, CrossNode** pend) {
    BCntElement* piece = nullptr;
    if (Cut(chosen, nk, &piece)) return 1;
    *pend = EndOf(chosen, nk);
    BCntElement* last = LastElement(head->first);
    if (piece && piece->next) {
      if (zeroIds)
        for (BCntElement* e = piece; e; e = e->next) e->id = 0;
      BCntElement* rest = piece->next;
      piece->next = nullptr;
      ContourFree(piece);
      last->next = rest;
      rest->prev = last;
    } else {
      FreeBCntElements(&piece);
      last->x = (*pend)->xA;
      last->y = (*pend)->yA;
    }
    return 0;
  }

  BCnt* a_;
  BCnt* b_;
  std::vector<CrossPiece>& pieces_;
  const int wA_, wB_;
  const bool backward_;
  const double ta_;
};

}  // namespace

int AssembleCombinedPieces(BCnt* a, int sa, BCnt* b, int sb, CrossNode* crossings,
                           BCntRegion** out) {
  (void)crossings;
  *out = nullptr;
  std::vector<CrossPiece>* pieces = gContourEngine.combinePieces;
  if (!pieces || pieces->empty()) return 0;
  std::vector<CrossPiece>& P = *pieces;
  PieceAssembler assembler(a, sa, b, sb, P);
  BCnt* contours = nullptr;
  BCnt* ctail = nullptr;
  auto fail = [&](int r) {
    FreeBCntList(&contours);
    return r;
  };
  for (size_t i = 0; i < P.size(); ++i) {
    CrossPiece* sp = nullptr;
    PieceAssembler::Kind k;
    if (!assembler.StartAt(i, &sp, &k)) continue;
    BCnt* head = nullptr;
    if (assembler.TraceContour(sp, k, &head)) return fail(1);
    if (!head) continue;
    if (UpdateBCnt(head)) {
      FreeBCnt(head);
      continue;
    }
    // Step 3: a contour that crosses itself becomes its simple loops.
    BCnt* one = head;
    if (int r = RemoveContourLoops(&one)) {
      FreeBCntList(&one);
      return fail(r);
    }
    if (!one) continue;
    if (ctail)
      ctail->next = one;
    else
      contours = one;
    ctail = one;
    while (ctail->next) ctail = ctail->next;
  }
  // Step 4: the contours nest into regions; two negative operands give the
  // complement, whose regions are negated.
  int counter = -1;
  if (int r = MakeBCntRegions(&contours, &counter, out)) return fail(r);
  if (sa <= 0 && sb <= 0) {
    if (NegateRegions(out)) {
      FreeBCntRegions(out);
      return 1;
    }
  }
  return 0;
}
