// Crossing clean-up of the raw offset pieces of one source contour:
// consecutive pieces are cut back to their crossings, pieces that come too
// near the source at a junction without a crossing are shortened or dropped,
// and the kept spans are joined into the offset contours of the source.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "geom_util.h"
#include "measure_walk.h"
#include "chain_edit_internal.h"
#include "cross_list_internal.h"
#include "records_internal.h"

using namespace cgeom;

namespace {

constexpr int kDead = 32;

bool Live(const BCnt* p) { return p->id != kDead; }
double PieceLength(const BCnt* p) { return p->last ? p->last->cumLength : 0.0; }

void KillPiece(BCnt* p) {
  FreeSpansOf(p);
  p->id = kDead;
}

// The pieces of the list in order, so that a pass steps to a piece's
// predecessor without walking the list from its head. The passes kill
// pieces but never unlink them, so the order holds until the assembly.
struct PieceOrder {
  std::vector<BCnt*> pieces;
  // The places that may hold a live piece with a pending flag or without
  // spans (more may be marked): a pass steps over the others a word at a
  // time. Whatever sets a flag or may free spans marks the place.
  std::vector<std::uint64_t> marked;
  // Skips over places whose piece is dead or has no spans left, for the
  // forward search: a piece never gets spans again once it has lost them,
  // so a skip, once learnt, holds (and is shortened as it is followed).
  mutable std::vector<std::uint32_t> skip;
  // The same for the backward search over dead pieces (a piece never lives
  // again once killed): back[i] is one past the place to go on from when
  // the piece at i is dead (0: none left before it). A pass that kills a
  // run of pieces one after another looks back past all of them each time.
  mutable std::vector<std::uint32_t> back;
  static constexpr size_t kNone = static_cast<size_t>(-1);

  int Build(BCnt* list) {
    try {
      // Taken at once: grown piece by piece, the order cost a layer of a
      // small offset eight allocations.
      size_t n = 0;
      for (BCnt* p = list; p; p = p->next) ++n;
      pieces.reserve(n);
      for (BCnt* p = list; p; p = p->next) pieces.push_back(p);
      marked.assign((pieces.size() + 63) / 64, ~std::uint64_t{0});
      skip.resize(pieces.size());
      for (size_t i = 0; i < skip.size(); ++i) skip[i] = static_cast<std::uint32_t>(i + 1);
      back.resize(pieces.size());
      for (size_t i = 0; i < back.size(); ++i) back[i] = static_cast<std::uint32_t>(i);
    } catch (const std::bad_alloc&) {
      return 1;
    }
    return 0;
  }
  void Mark(size_t i) { marked[i >> 6] |= std::uint64_t{1} << (i & 63); }
  void Unmark(size_t i) { marked[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
  bool Marked(size_t i) const { return marked[i >> 6] >> (i & 63) & 1; }
  // The first place from i on whose piece is live with spans; the number of
  // pieces when none is.
  size_t NextWithSpans(size_t i) const {
    size_t r = i;
    while (r < pieces.size() && !(Live(pieces[r]) && SpansOf(pieces[r]))) r = skip[r];
    while (i < r) {
      const size_t next = skip[i];
      skip[i] = static_cast<std::uint32_t>(r);
      i = next;
    }
    return r;
  }
  // The last place at or before i whose piece is live; kNone when none is.
  size_t PrevLive(size_t i) const {
    size_t r = i + 1;  // one past the place looked at
    while (r > 0 && !Live(pieces[r - 1])) r = back[r - 1];
    for (size_t k = i + 1; k > r;) {
      const size_t next = back[k - 1];
      back[k - 1] = static_cast<std::uint32_t>(r);
      k = next;
    }
    return r == 0 ? kNone : r - 1;
  }
  // The first marked place from i on; the number of pieces when none is.
  size_t NextMarked(size_t i) const {
    size_t w = i >> 6;
    if (w >= marked.size()) return pieces.size();
    std::uint64_t bits = marked[w] & (~std::uint64_t{0} << (i & 63));
    while (!bits) {
      if (++w == marked.size()) return pieces.size();
      bits = marked[w];
    }
    return std::min(pieces.size(), (w << 6) + static_cast<size_t>(std::countr_zero(bits)));
  }
};

// The next (or previous) live piece from the one at position `startAt` of
// the order, and its position; 0 when the search came back to the start.
int FindLivePiece(const PieceOrder& order, size_t startAt, bool forward, int wrap, bool* wrapped,
                  BCnt** found, size_t* foundAt) {
  *found = nullptr;
  const std::vector<BCnt*>& all = order.pieces;
  if (forward && all.size() < 0xffffffffu) {
    // As the walk below, stepping over the pieces without spans at once.
    size_t j = order.NextWithSpans(startAt + 1);
    if (j == all.size()) {
      if (!wrap || *wrapped) return 1;
      *wrapped = true;
      j = order.NextWithSpans(0);
      if (j > startAt) return 0;  // back at the start, which has none
    }
    *found = all[j];
    *foundAt = j;
    return 1;
  }
  if (!forward && all.size() < 0xffffffffu) {
    // As the walk below, stepping back over the dead pieces at once; after
    // wrapping, coming to the start (or below it) ends the search.
    size_t j = startAt > 0 ? order.PrevLive(startAt - 1) : PieceOrder::kNone;
    if (j == PieceOrder::kNone) {
      if (!wrap || *wrapped) return 1;
      *wrapped = true;
      j = order.PrevLive(all.size() - 1);
      if (j == PieceOrder::kNone || j <= startAt) return 0;
    }
    *found = all[j];
    *foundAt = j;
    return 1;
  }
  const BCnt* start = all[startAt];
  size_t i = startAt;
  for (long guard = 0;; ++guard) {
    if (guard > 10000000) return 0;
    if (forward ? i + 1 < all.size() : i > 0) {
      i = forward ? i + 1 : i - 1;
    } else {
      if (!wrap || *wrapped) return 1;
      *wrapped = true;
      i = forward ? 0 : all.size() - 1;
    }
    BCnt* n = all[i];
    if (n == start) {
      if (forward && Live(n) && SpansOf(n)) {
        *found = n;
        *foundAt = i;
        return 1;
      }
      return 0;
    }
    if (Live(n) && (!forward || SpansOf(n))) {
      *found = n;
      *foundAt = i;
      return 1;
    }
  }
}

// The first place from `from` on that a pass must look at: a piece that is
// itself pending (`ownFlag`) or whose next live piece with spans is
// (`nextFlag`), or one whose turn it cannot settle here (the last such
// piece, whose successor the pass finds by wrapping; a second piece waiting
// for the same successor). Every piece passed over is one the pass would
// step past without a change, so it lands where a piece-by-piece walk would.
// `needsSpans` when the pass looks only at pieces with spans.
size_t NextToExamine(PieceOrder& order, size_t from, int ownFlag, int nextFlag,
                     bool needsSpans) {
  const std::vector<BCnt*>& all = order.pieces;
  // FindLivePiece gives up after this many steps; the walk does it then.
  if (all.size() >= 10000000) return from;
  size_t waiting = all.size();  // a piece whose successor decides its turn
  for (size_t i = from; i < all.size(); ++i) {
    if (!order.Marked(i)) {
      // Unmarked places hold dead pieces and quiet live ones with spans,
      // which only take the turn to wait: the last of them keeps it.
      const size_t m = order.NextMarked(i);
      const size_t last = order.PrevLive(m - 1);
      if (last != PieceOrder::kNone && last >= i) waiting = last;
      i = m - 1;
      continue;
    }
    const BCnt* q = all[i];
    if (!Live(q)) {
      order.Unmark(i);
      continue;
    }
    const bool spans = SpansOf(q) != nullptr;
    if (spans && !(q->id & 15)) order.Unmark(i);
    if (spans && waiting < all.size()) {
      if (q->id & nextFlag) return waiting;
      waiting = all.size();
    }
    if (needsSpans && !spans) continue;
    if (waiting < all.size()) return waiting;  // a second piece waits for the same
    if (q->id & ownFlag) return i;
    waiting = i;
  }
  return waiting;
}

// Whether a live piece has a junction pending; only marked places can hold
// one, so the others are passed over a word at a time.
bool AnyJunctionPending(const PieceOrder& order) {
  const std::vector<BCnt*>& all = order.pieces;
  for (size_t i = order.NextMarked(0); i < all.size(); i = order.NextMarked(i + 1))
    if (Live(all[i]) && (all[i]->id & 3)) return true;
  return false;
}

// Keeps the spans below u.
void TrimSpansEnd(KeptSpans* k, double u) {
  const double ta = T().tolAccuracy;
  for (int i = 0; i + 1 < k->count; i += 2) {
    if (k->positions[i] + ta > u) {
      k->count = i;
      break;
    }
    if (k->positions[i + 1] > u) {
      k->positions[i + 1] = u;
      k->count = i + 2;
      break;
    }
  }
  k->previousPartner = k->nextPartner = nullptr;
}

// Keeps the spans above J.
void TrimSpansStart(KeptSpans* k, double J) {
  const double ta = T().tolAccuracy;
  while (k->count >= 2) {
    if (J <= k->positions[1] - ta) {
      if (J > k->positions[0]) k->positions[0] = J;
      break;
    }
    std::memmove(k->positions, k->positions + 2, sizeof(double) * (k->count - 2));
    k->count -= 2;
  }
  k->previousPartner = k->nextPartner = nullptr;
}

// Start records for the pieces the crossings cut from inside, one a piece,
// taken as first needed: most pieces of a large offset are never cut so.
class StartPool {
 public:
  // The record of the piece whose spans are `k`; null where none is left
  // (its cuts then find their start themselves).
  CutStart* For(KeptSpans* k, size_t pieces) {
    if (k->start) return k->start;
    if (!slots_) {
      slots_.reset(new (std::nothrow) CutStart[pieces]);
      if (!slots_) return nullptr;
      size_ = pieces;
    }
    if (used_ == size_) return nullptr;
    k->start = &slots_[used_++];
    k->start->chain = nullptr;
    return k->start;
  }

 private:
  std::unique_ptr<CutStart[]> slots_;
  size_t used_ = 0, size_ = 0;
};

struct PassState {
  BCnt** list;
  PieceOrder order;
  // Outlives the spans' assembly, which reads the records.
  StartPool starts;
  bool metNoCrossing = false;
  int deaths = 0;
  long guard = 0;
};

// Moves p (at pAt) on to the next piece the pass must look at, counting the
// steps passed over against the pass's guard: false when it runs out; p null
// at the end of the list.
bool SkipQuietPieces(PassState& st, int ownFlag, int nextFlag, bool needsSpans, BCnt** p,
                     size_t* pAt) {
  const size_t at = NextToExamine(st.order, *pAt, ownFlag, nextFlag, needsSpans);
  st.guard += at - *pAt;
  if (st.guard > 50000000) return false;
  *pAt = at;
  *p = at < st.order.pieces.size() ? st.order.pieces[at] : nullptr;
  return true;
}

// Crosses the kept stretch of `p` with that of `n`; for p == n its end with
// its own start. Returns the status; `cross` the crossing (posA on p's
// stretch, posB on n's), or false.
int CrossStretches(BCnt* p, BCnt* n, double f, double l, double f2, double l2, bool* found,
                   double* posA, double* posB, PassState& st) {
  const double tf = T().tolFar, ta = T().tolAccuracy;
  *found = false;
  // The crossings read only the stretches' geometry: a stretch that is the
  // whole of its piece, as the next piece's is while its start is not yet
  // cut, is read in the piece itself rather than in a copy. The pieces were
  // measured under the tolerances in force; most are known to stand. A copy
  // starts in records here, since it is freed right after: that of a piece of
  // one element, as most are, lies wholly in two.
  BCntElement recordA[2], recordB[2];
  BCntElement* a = nullptr;
  BCntElement* b = nullptr;
  // Whether a is a copy the cut measured (its lengths fresh from its points).
  bool measuredA = false;
  auto stretch = [tf, ta, &st](BCnt* q, double s, double e, BCntElement* record,
                               BCntElement** cut, bool* measured) {
    if (!(s < e - tf)) return 0;
    // (Only a stretch from the piece's start can be the whole of it.)
    if (s <= 0 && CutGivesWholeChain(q->first, q->last, s, e, q->id & kPieceStands)) {
      *cut = q->first;
      return 0;
    }
    // The stretch starts at the piece's first kept position: the assembly
    // cuts from there again. (Near the start the point costs nothing.)
    CutStart* start = s >= ta ? st.starts.For(SpansOf(q), st.order.pieces.size()) : nullptr;
    return CutElementsPieceInto(q->first, q->last, s, e, &record[0], cut, &record[1], start,
                                measured);
  };
  // Frees a stretch that is a copy.
  auto drop = [&](BCntElement** cut, BCnt* q, BCntElement* record) {
    if (*cut == &record[0]) {
      if (record[0].next != &record[1]) FreeBCntElements(&record[0].next);
    } else if (*cut != q->first) {
      FreeBCntElements(cut);
    }
    *cut = nullptr;
  };
  if (stretch(p, f, l, recordA, &a, &measuredA)) return 1;
  if (p != n && stretch(n, f2, l2, recordB, &b, nullptr)) {
    drop(&a, p, recordA);
    return 1;
  }
  if (p == n) {
    if (a) LatestCrossing(a, a, found, posA, posB);
  } else if (a && b) {
    LatestCrossing(a, b, found, posA, posB, measuredA);
  }
  drop(&a, p, recordA);
  drop(&b, n, recordB);
  return 0;
}

int CrossingPass(PassState& st) {
  const double ta = T().tolAccuracy;
  const int wrap = gOffsetII.cycleFlags;
  bool wrapped = false;
  BCnt* p = *st.list;
  size_t pAt = 0;  // p's position in the order
  while (p) {
    if (!SkipQuietPieces(st, 2, 1, true, &p, &pAt)) return 1;
    if (!p) break;
    if (++st.guard > 50000000) return 1;
    BCnt* visitNext = p->next;
    size_t visitNextAt = pAt + 1;
    if (!Live(p) || !SpansOf(p)) {
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    BCnt* n;
    size_t nAt = 0;
    if (!FindLivePiece(st.order, pAt, true, wrap, &wrapped, &n, &nAt)) return 3;
    if (!n) break;
    if (!(p->id & 2) && !(n->id & 1)) {
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    KeptSpans* kp = SpansOf(p);
    KeptSpans* kn = SpansOf(n);
    double f = kp->positions[0], l = kp->positions[kp->count - 1];
    double f2 = kn->positions[0], l2 = kn->positions[kn->count - 1];
    bool found;
    double posA = 0, posB = 0;
    if (CrossStretches(p, n, f, l, f2, l2, &found, &posA, &posB, st)) return 1;
    if (!found && p != n && f >= ta) {
      // The next piece may cross this one only where its start was already
      // cut away: the crossings at both ends of its kept stretch came out of
      // order, and nothing of it is left between them. Where a corner's
      // pieces all pass within a hair of one point (an arc of as many chords
      // offset by its radius) every other junction looks so, and the
      // distance check cannot judge what lies a few tolerances apart.
      if (CrossStretches(p, n, 0, l, f2, l2, &found, &posA, &posB, st)) return 1;
      if (found && posA < f + ta) posA -= f;
      else found = false;
    }
    if (!found) {
      p->id = (p->id & ~2) | 8;
      n->id = (n->id & ~1) | 4;
      st.order.Mark(pAt);
      st.order.Mark(nAt);
      st.metNoCrossing = true;
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    double u = f + posA;
    BCnt* before = p;
    size_t beforeAt = pAt;
    if (u < f + ta) {
      KillPiece(p);
      bool w2 = false;
      BCnt* q;
      size_t qAt = 0;
      if (!FindLivePiece(st.order, pAt, false, wrap, &w2, &q, &qAt)) return 3;
      before = q;
      beforeAt = qAt;
      if (q) {
        q->id |= 2;
        st.order.Mark(qAt);
        if (!w2) {
          visitNext = q;
          visitNextAt = qAt;
        }
      }
    } else {
      TrimSpansEnd(kp, u);
      p->id &= ~2;
      if (kp->count < 2) KillPiece(p);
    }
    if (!Live(n) || !SpansOf(n)) {
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    double J = (p == n ? f : f2) + posB;
    if (std::fabs(J - l2) < ta) {
      KillPiece(n);
      if (before) {
        before->id |= 2;
        st.order.Mark(beforeAt);
        visitNext = before;
        visitNextAt = beforeAt;
      }
      bool w3 = false;
      BCnt* q;
      size_t qAt = 0;
      if (!FindLivePiece(st.order, nAt, true, wrap, &w3, &q, &qAt)) return 3;
      if (q) {
        q->id |= 1;
        st.order.Mark(qAt);
      }
    } else {
      TrimSpansStart(kn, J);
      n->id &= ~1;
      if (kn->count < 2) KillPiece(n);
    }
    p = visitNext;
    pAt = visitNextAt;
  }
  return 0;
}

int DistancePass(PassState& st, JunctionSource* source, SpanBuffer* buffer) {
  const int wrap = gOffsetII.cycleFlags;
  bool wrapped = false;
  size_t pAt = 0;  // p's position in the order
  for (BCnt* p = *st.list; p;) {
    if (!SkipQuietPieces(st, 8, 4, false, &p, &pAt)) return 1;
    if (!p) break;
    if (++st.guard > 50000000) return 1;
    BCnt* visitNext = p->next;
    const size_t visitNextAt = pAt + 1;
    if (!Live(p)) {
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    BCnt* n;
    size_t nAt = 0;
    if (!FindLivePiece(st.order, pAt, true, wrap, &wrapped, &n, &nAt)) return 3;
    if (!n) break;
    if (!(p->id & 8) && !(n->id & 4)) {
      p = visitNext;
      pAt = visitNextAt;
      continue;
    }
    p->id &= ~(8 | 2);
    n->id &= ~(4 | 1);
    int rp = 0, rn = 0;
    if (int r = CheckJunctionDistance(*st.list, p, n, nAt < pAt, source, buffer, &rp, &rn))
      return r;
    // The check may have freed the spans of either piece.
    st.order.Mark(pAt);
    st.order.Mark(nAt);
    if (SpansOf(p)) SpansOf(p)->nextPartner = n;
    if (SpansOf(n)) SpansOf(n)->previousPartner = p;
    if (rp >= 2) {
      KillPiece(p);
      bool w = false;
      BCnt* q;
      size_t qAt = 0;
      if (!FindLivePiece(st.order, pAt, false, wrap, &w, &q, &qAt)) return 3;
      if (q) {
        q->id |= 2;
        st.order.Mark(qAt);
        ++st.deaths;
      }
    }
    if (rn >= 2 && n != p) {
      KillPiece(n);
      bool w = false;
      BCnt* q;
      size_t qAt = 0;
      if (!FindLivePiece(st.order, nAt, true, wrap, &w, &q, &qAt)) return 3;
      if (q) {
        q->id |= 1;
        st.order.Mark(qAt);
        ++st.deaths;
      }
    }
    p = visitNext;
    pAt = visitNextAt;
  }
  return 0;
}

void SetSourceWords(BCntElement* e, BCnt* src, double pos) {
  e->paramIn = e->paramOut = pos;
  e->linkIn = e->linkOut = src;
}

// The connecting arc of the minimal clean-up from D's point to C's point.
int BridgeArc(BCntElement* D, BCntElement* C, BCnt* srcOfB, double srcPosA) {
  double cx, cy, r;
  double gap = Dist(D->x, D->y, C->x, C->y);
  if (srcOfB && srcOfB->first) {
    PointAtLength(srcOfB->first, srcPosA, &cx, &cy, nullptr);
    r = Dist(C->x, C->y, cx, cy);
  } else {
    double R = gOffsetII.layerDistance;
    double Mx = 0.5 * (D->x + C->x), My = 0.5 * (D->y + C->y);
    if (gap <= 2 * R - T().tolAccuracy) {
      double h = std::sqrt(R * R - gap * gap / 4);
      cx = Mx + h * (C->y - D->y) / gap;
      cy = My + h * (D->x - C->x) / gap;
      r = R;
    } else {
      cx = Mx;
      cy = My;
      r = gap / 2;
    }
  }
  BCntElement* cur = D;
  if (AddBCntElement(&cur, D->id, D->kind, -1, C->x, C->y, C->z, cx, cy, r, C->param, C->paramIn,
                     C->paramOut, 0))
    return 1;
  cur->linkIn = cur->linkOut = C->linkIn;
  return 0;
}

// Moves a span's first element, `*first` (the assembly's own record), into
// a record of its own that heads the span's elements; `*last` follows it
// where the span is that element alone. On failure the span is freed.
int KeepFirstRecord(BCntElement** first, BCntElement** last) {
  BCntElement* rec = nullptr;
  if (AppendElementCopy(&rec, *first)) {
    FreeBCntElements(&(*first)->next);
    return 1;
  }
  rec->next = (*first)->next;
  if (rec->next) rec->next->prev = rec;
  if (*last == *first) *last = rec;
  *first = rec;
  return 0;
}

// WholeSegmentSpanHolds, part of the assembly's loop, which asks it of
// nearly every span.
__attribute__((always_inline)) inline bool SpanIsWholeSegment(const BCnt* piece, double a,
                                                              double b) {
  const BCntElement* s = piece->first;
  const BCntElement* e = piece->last;
  if (!(piece->id & kPieceStands) || !s || !e || s->next != e || e->next) return false;
  const double ta = T().tolAccuracy, L = e->cumLength;
  // The cut then keeps the whole chain as it stands: its start a point
  // without an arc, its end beyond the accuracy from the start in length
  // and in x or y (which keeps the start's interpolated words), and the
  // length within the accuracy of the end yielding the end point itself
  // (and the accuracy not lost against L's last bit: L - ta below L).
  if (!(a <= 0 && b >= L && L > ta && s->cumLength <= L - ta && L > L - ta)) return false;
  if (s->arcDir != 0 || s->cx != 0 || s->cy != 0 || s->radius != 0) return false;
  return std::fabs(s->x - e->x) > ta || std::fabs(s->y - e->y) > ta;
}

}  // namespace

bool WholeSegmentSpanHolds(const BCnt* piece, double a, double b) {
  return SpanIsWholeSegment(piece, a, b);
}

void WholeSegmentSpanPoint(const BCnt* piece, BCntElement* firstRecord) {
  firstRecord->prev = firstRecord->next = nullptr;
  firstRecord->x = piece->first->x;
  firstRecord->y = piece->first->y;
}

BCntElement* TakeWholeSegmentSpanEnd(BCnt* piece, BCntElement* firstRecord) {
  BCntElement* s = piece->first;
  BCntElement* e = piece->last;
  s->next = nullptr;
  piece->last = s;
  firstRecord->next = e;
  e->prev = firstRecord;
  e->cumLength = 0;
  return e;
}

void WholeSegmentSpanStart(const BCnt* piece, double a, BCntElement* firstRecord) {
  const BCntElement* s = piece->first;
  const BCntElement* e = piece->last;
  const double L = e->cumLength;
  const double lo = a < 0 ? 0.0 : a;
  const double seg = L - s->cumLength;
  const double t = seg != 0 ? (lo - s->cumLength) / seg : 0.0;
  BCntElement* const next = firstRecord->next;
  *firstRecord = *s;
  firstRecord->prev = nullptr;
  firstRecord->next = next;
  firstRecord->cumLength = 0;
  firstRecord->arcDir = 0;
  firstRecord->cx = firstRecord->cy = firstRecord->radius = 0;
  firstRecord->z = s->z + t * (e->z - s->z);
  firstRecord->param = s->param + t * (e->param - s->param);
  firstRecord->paramIn = firstRecord->paramOut = s->paramOut + t * (e->paramIn - s->paramOut);
  firstRecord->linkIn = s->linkOut;
  firstRecord->linkOut = e->linkIn;
}

void WholeSegmentSpanSources(const BCnt* piece, double a, double b, BCnt** sourceA,
                             double* posA, BCnt** sourceB, double* posB) {
  // MapPieceToSource's answers where a <= 0 < ta < L <= b and the start
  // lies at least ta before L: a within ta of 0 is the start itself, one
  // further out falls on the line before the end (L - a is then beyond ta);
  // b lies at or past the end, within ta of it or beyond it.
  const BCntElement* s = piece->first;
  const BCntElement* e = piece->last;
  const double ta = T().tolAccuracy, L = e->cumLength;
  *sourceA = static_cast<BCnt*>(s->linkOut);
  if (std::fabs(a) < ta) {
    *posA = s->paramIn;
  } else {
    const double seg = L - s->cumLength;
    *posA = seg < ta ? s->paramOut
                     : s->paramOut + (e->paramIn - s->paramOut) * (a - s->cumLength) / seg;
  }
  *sourceB = static_cast<BCnt*>(e->linkIn);
  *posB = std::fabs(L - b) < ta ? e->paramIn : e->paramOut;
}

namespace {

// The contours the kept spans of a piece list are assembled into, while the
// spans are added one after another.
struct SpanAssembly {
  BCnt* source = nullptr;
  BCnt* out = nullptr;
  BCnt* cursor = nullptr;
  BCntElement* D = nullptr;  // the last point of the contour being assembled
  BCntElement firstRecord;
  // At most how many points each contour holds, for its chord notes (none
  // where memory for the counts runs out).
  std::vector<size_t> points;
  bool counted = true;
};

// Adds the span [a, b] of piece p (of length L) to the assembly: it runs on
// the contour being assembled, bridged or joined across a small gap, or
// starts a new one. 1 when out of memory.
int AddKeptSpan(SpanAssembly& as, BCnt* p, const KeptSpans* k, double a, double b, double L) {
  const auto& S = gOffsetII;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  // A span is a copy, but for a whole segment's end: the pieces' records
  // were made in order along the contour, so taking them costs later
  // passes over the assembled contour no time that measures.
  BCntElement* C = nullptr;
  // The contours assembled here are updated below before any of their
  // lengths is read: a span keeps whatever lengths the cut leaves it.
  // Its first element stays in `firstRecord` until it is kept: nearly
  // every span runs on from the one before, which drops it.
  // A whole segment's first record holds only its point until the
  // assembly keeps it: where the span runs on from the one before, its
  // point is all that is read. Its end is the piece's own record, taken
  // out of the piece once the span's words are read from it: nothing
  // reads the piece after, as the kept spans lie apart within [0, L],
  // so one from the start to the end is the piece's only span.
  const bool whole = SpanIsWholeSegment(p, a, b);
  if (whole) {
    WholeSegmentSpanPoint(p, &as.firstRecord);
    C = &as.firstRecord;
  } else if (CutElementsPieceLeavingLengthsInto(p->first, p->last, a, b, &as.firstRecord, &C,
                                                p->id & kPieceStands, k->start)) {
    return 1;
  }
  if (!C) return 0;
  // (A whole segment's span is its two records; its ends keep their
  // codes, as a <= 0, b reaches the end and tolFar is never below 0.)
  // The span's points: a whole segment's two, or those of the cut.
  size_t spanPoints = 2;
  BCntElement* E = nullptr;
  if (!whole)
    for (E = C, spanPoints = 1; E->next; E = E->next) ++spanPoints;
  if (!whole) {
    if (a > tf) C->codeOut |= 1;
    if (b < L - tf) E->codeOut |= 1;
  }
  BCnt* sa;
  BCnt* sb;
  double pa, pb;
  if (whole) {
    WholeSegmentSpanSources(p, a, b, &sa, &pa, &sb, &pb);
  } else {
    MapPieceSpanToSources(p, a, b, &sa, &pa, &sb, &pb);
  }
  SetSourceWords(C, sa, pa);
  if (E) SetSourceWords(E, sb, pb);
  BCntElement*& D = as.D;
  bool start = !as.out;
  // Spans meet up to rounding as a rule: the gap is measured only where
  // they do not.
  bool merge = !start && DistAtMost(D->x, D->y, C->x, C->y, ta);
  if (whole) {
    if (!merge) {
      WholeSegmentSpanStart(p, a, C);
      SetSourceWords(C, sa, pa);
    }
    E = TakeWholeSegmentSpanEnd(p, C);
    SetSourceWords(E, sb, pb);
  }
  if (!start) {
    if (!merge && S.cleanupMode == 2) {
      if (BridgeArc(D, C, sb, pa)) {
        FreeBCntElements(&C->next);
        return 1;
      }
      D = D->next;
      merge = true;
    }
    if (merge) {
      D->paramOut = C->paramIn;
      BCntElement* rest = C->next;
      D->next = rest;
      if (rest) rest->prev = D;
      if (E == C) E = D;
    } else if (Dist(D->x, D->y, C->x, C->y) < 3 * S.accuracy) {
      if (KeepFirstRecord(&C, &E)) return 1;
      D->paramOut = C->paramIn;
      D->next = C;
      C->prev = D;
      C->arcDir = 0;
      C->kind = 1;
    } else {
      start = true;
    }
  }
  if (start) {
    if (as.counted) {
      try {
        as.points.push_back(0);
      } catch (const std::bad_alloc&) {
        as.counted = false;
      }
    }
    if (KeepFirstRecord(&C, &E)) return 1;
    if (as.cursor) as.cursor->id += 2;
    if (AddBCnt(&as.cursor, as.out ? 1 : 0, C, E, 0)) {
      FreeBCntElements(&C);
      return 1;
    }
    as.cursor->owner = as.source;
    as.cursor->tag = 0;
    if (!as.out) as.out = as.cursor;
  } else {
    as.cursor->last = E;
  }
  D = E;
  // (A bridging arc adds a point, the span's first dropped on a merge.)
  if (as.counted) as.points.back() += spanPoints + 1;
  return 0;
}

// Updates the assembled contours, noting their chords; those the update
// rejects are dropped, those it leaves standing noted for the resolution.
template <typename Note>
void UpdateAssembled(SpanAssembly& as, const Note& note) {
  size_t at = 0;
  for (BCnt* h = as.out; h;) {
    BCnt* n = h->next;
    bool stands;
    ChordNoteRoom room;
    if (as.counted && at < as.points.size()) room = gOffsetII.chordNotes.Start(h, as.points[at]);
    ++at;
    const bool dropped = UpdateBCntNotingChords(h, &stands, &room) != 0;
    gOffsetII.chordNotes.Done(room);
    if (dropped) {
      gOffsetII.chordNotes.Forget(h);
      RemoveBCnt(h, &as.out);
      FreeBCnt(h);
    } else if (stands) {
      note(h);
    }
    h = n;
  }
}

int AssembleKeptSpansOf(BCnt** list) {
  const auto& S = gOffsetII;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  SpanAssembly as;
  as.source = *list ? static_cast<BCnt*>((*list)->owner) : nullptr;
  BCnt*& out = as.out;
  auto fail = [&](int r) {
    FreeBCntList(&out);
    return r;
  };
  for (BCnt* p = *list; p; p = p->next) {
    KeptSpans* k = SpansOf(p);
    if (!Live(p) || !k) continue;
    const double L = PieceLength(p);
    for (int i = 0; i + 1 < k->count; i += 2) {
      double a = k->positions[i], b = k->positions[i + 1];
      if (a > b - tf) continue;
      if (AddKeptSpan(as, p, k, a, b, L)) return fail(1);
    }
  }
  // The contours the update leaves standing are noted for the resolution
  // (none where memory for the note runs out: it then walks them).
  auto& standing = gOffsetII.cleanedStanding;
  const size_t notedBefore = standing.size();
  const auto note = [&](const BCnt* h) {
    try {
      standing.push_back(h);
    } catch (const std::bad_alloc&) {
      standing.resize(notedBefore);
    }
  };
  UpdateAssembled(as, note);
  // A lone contour of a closed source closes a small gap between its ends.
  if (out && !out->next && S.cycleFlags) {
    BCntElement* l = out->last;
    double g = Dist(out->first->x, out->first->y, l->x, l->y);
    if (g > ta && g < 3 * S.accuracy) {
      BCntElement* f = out->first;
      BCntElement* cur = l;
      if (AddBCntElement(&cur, f->id, f->kind, 0, f->x, f->y, f->z, 0, 0, 0, f->param,
                         f->paramIn, f->paramOut, 0))
        return fail(1);
      cur->linkIn = f->linkIn;
      cur->linkOut = f->linkOut;
      cur->codeIn = f->codeIn;
      cur->codeOut = f->codeOut;
      // Even where it fails, the contour is left with the closed flag and
      // extents its chain gives under these tolerances (see
      // OffsetIIResolvePieces).
      standing.resize(notedBefore);
      bool stands;
      if (UpdateBCntNoting(out, &stands)) ApplyClosedAndExtents(out);
      else if (stands) note(out);
    }
  }
  for (BCnt* p = *list; p; p = p->next) FreeSpansOf(p);
  FreeBCntList(list);
  *list = out;
  return 0;
}

}  // namespace

namespace {

// A list's first eight positions share its block: nearly every piece keeps
// one or two spans, and the clean-up starts one list per piece.
constexpr int kInlinePositions = 8;
double* InlinePositions(KeptSpans* k) { return reinterpret_cast<double*>(k + 1); }

}  // namespace

int SpanListInsert(KeptSpans** list, int index, double position) {
  if (!*list) {
    static_assert(sizeof(KeptSpans) % alignof(double) == 0, "positions follow the record");
    *list = static_cast<KeptSpans*>(
        std::calloc(1, sizeof(KeptSpans) + kInlinePositions * sizeof(double)));
    if (!*list) return 1;
    (*list)->positions = InlinePositions(*list);
    (*list)->capacity = kInlinePositions;
  }
  KeptSpans* k = *list;
  if (k->count > k->capacity - 2) {
    auto* grown = static_cast<double*>(std::calloc(k->capacity + 8, sizeof(double)));
    if (!grown) return 1;
    if (k->count) std::memcpy(grown, k->positions, sizeof(double) * k->count);
    if (k->positions != InlinePositions(k)) std::free(k->positions);
    k->positions = grown;
    k->capacity += 8;
  }
  if (index < 0) index = 0;
  if (index > k->count) index = k->count;
  std::memmove(k->positions + index + 1, k->positions + index,
               sizeof(double) * (k->count - index));
  k->positions[index] = position;
  ++k->count;
  return 0;
}

void SpanListFree(KeptSpans** list) {
  if (!list || !*list) return;
  if ((*list)->positions != InlinePositions(*list)) std::free((*list)->positions);
  if (!(*list)->pooled) std::free(*list);
  *list = nullptr;
}

namespace {

// The first span lists of the pieces, each the whole piece, in one block
// (a list and its inline positions a slot): the clean-up starts one list per
// piece, and most keep theirs to the end. Dead and shorter pieces are
// killed. Returns 1 when the block cannot be had.
class FirstSpans {
 public:
  FirstSpans() = default;
  FirstSpans(const FirstSpans&) = delete;
  FirstSpans& operator=(const FirstSpans&) = delete;
  ~FirstSpans() { std::free(block_); }

  int Start(BCnt* list) {
    const double ta = T().tolAccuracy;
    size_t n = 0;
    for (BCnt* p = list; p; p = p->next) ++n;
    constexpr size_t kSlot = sizeof(KeptSpans) + kInlinePositions * sizeof(double);
    // Slots are set in full as they are used: clearing the whole block
    // would cost more than the lists.
    block_ = n ? static_cast<unsigned char*>(std::malloc(n * kSlot)) : nullptr;
    if (n && !block_) return 1;
    unsigned char* slot = block_;
    for (BCnt* p = list; p; p = p->next, slot += kSlot) {
      if (p->last && PieceLength(p) >= ta && Live(p)) {
        // (Each word set once; no position beyond the count is read.)
        auto* k = new (slot) KeptSpans;
        k->positions = InlinePositions(k);
        k->count = 2;
        k->capacity = kInlinePositions;
        k->previousPartner = k->nextPartner = nullptr;
        k->start = nullptr;
        k->pooled = true;
        k->positions[0] = 0.0;
        k->positions[1] = PieceLength(p);
        SetSpans(p, k);
      } else {
        KillPiece(p);
      }
    }
    return 0;
  }

 private:
  unsigned char* block_ = nullptr;
};

}  // namespace

int TrimEndCaps(BCnt** list) {
  const double tf = T().tolFar;
  BCnt* head = nullptr;
  BCnt* tail = nullptr;
  for (BCnt* p = *list; p; p = p->next) {
    if (p->id & 4) head = p;
    if (p->id & 8) tail = p;
  }
  if (head && tail && head != tail) {
    CrossNode* x = nullptr;
    if (int r = CrossBCnts(head, tail, &x)) return r;
    if (x) {
      double a = x->posA, c = x->posB;
      if (a > tf && a < PieceLength(head) - tf) {
        BCntElement* piece = nullptr;
        if (CutBCntPiece(head, a, PieceLength(head), &piece)) {
          FreeCrossNodeList(&x);
          return 1;
        }
        if (piece) {
          FreeBCntElements(&head->first);
          head->first = piece;
          head->id &= ~kPieceStands;
          UpdateBCnt(head);
        }
      }
      if (c > tf && c < PieceLength(tail) - tf) {
        BCntElement* piece = nullptr;
        if (CutBCntPiece(tail, 0, c, &piece)) {
          FreeCrossNodeList(&x);
          return 1;
        }
        if (piece) {
          FreeBCntElements(&tail->first);
          tail->first = piece;
          tail->id &= ~kPieceStands;
          UpdateBCnt(tail);
        }
      }
      FreeCrossNodeList(&x);
    }
  }
  if (head) head->id &= ~4;
  if (tail) tail->id &= ~8;
  return 0;
}

int OffsetIICleanup(BCnt** list) {
  int status = TrimEndCaps(list);
  // Taken when a distance pass first runs: most layers end without one.
  SpanBuffer buffer{};
  JunctionSource source;
  // Outlives every list of the pieces: all are freed below.
  FirstSpans first;
  if (!status) status = first.Start(*list);
  PassState st;
  st.list = list;
  if (!status) status = st.order.Build(*list);
  for (int round = 0; !status; ++round) {
    if (round > 100000) {
      status = 1;
      break;
    }
    if (!AnyJunctionPending(st.order)) break;
    st.metNoCrossing = false;
    if ((status = CrossingPass(st))) break;
    if (!st.metNoCrossing || gOffsetII.cleanupMode == 2) break;
    st.deaths = 0;
    if (!buffer.positions) {
      buffer.positions = static_cast<double*>(std::calloc(100, sizeof(double)));
      buffer.capacity = 100;
      if (!buffer.positions) {
        status = 1;
        break;
      }
    }
    if ((status = DistancePass(st, &source, &buffer))) break;
    if (st.deaths == 0) break;
  }
  if (!status) status = AssembleKeptSpansOf(list);
  std::free(buffer.positions);
  if (status) {
    for (BCnt* p = *list; p; p = p->next) FreeSpansOf(p);
    FreeBCntList(list);
  }
  return status;
}

namespace {

// MapPieceToSource's walk for x (not within the accuracy of 0) from `s`,
// where every element before `s` ends at least the accuracy before x. The
// element the walk stops on: a walk for a position not before x may start
// there.
const BCntElement* MapAlongPiece(const BCntElement* s, double x, double ta, BCnt** source,
                                 double* sourcePos) {
  // One walk: the last element (whose source a point at an element's end
  // takes, and whose words one beyond the piece takes) is found on the
  // way, mostly where the walk stops anyway.
  for (; s->next; s = s->next) {
    const BCntElement* n = s->next;
    if (std::fabs(n->cumLength - x) < ta) {
      // Mostly n is the last element itself: the walk for it is not called.
      const BCntElement* last = n->next ? LastElement(const_cast<BCntElement*>(n)) : n;
      *source = static_cast<BCnt*>(last->linkIn);
      *sourcePos = n->paramIn;
      return s;
    }
    if (n->cumLength > x) {
      *source = static_cast<BCnt*>(s->linkOut);
      double seg = n->cumLength - s->cumLength;
      *sourcePos = seg < ta ? s->paramOut
                            : s->paramOut + (n->paramIn - s->paramOut) * (x - s->cumLength) / seg;
      return s;
    }
  }
  *source = static_cast<BCnt*>(s->linkIn);
  *sourcePos = s->paramOut;
  return s;
}

// MapPieceToSource's answer for x from `from` on (see MapAlongPiece), and
// the element a later walk may start on.
const BCntElement* MapPiecePoint(const BCntElement* first, const BCntElement* from, double x,
                                 double ta, BCnt** source, double* sourcePos) {
  if (std::fabs(x) < ta) {
    *source = static_cast<BCnt*>(first->linkOut);
    *sourcePos = first->paramIn;
    return from;
  }
  return MapAlongPiece(from, x, ta, source, sourcePos);
}

}  // namespace

void MapPieceToSource(const BCnt* piece, double x, BCnt** source, double* sourcePos,
                      double* distance) {
  MapPieceToSourceFrom(piece, nullptr, x, source, sourcePos, distance);
}

void MapPieceToSourceFrom(const BCnt* piece, const BCntElement* hint, double x, BCnt** source,
                          double* sourcePos, double* distance) {
  *source = nullptr;
  *sourcePos = 0;
  if (distance) *distance = 0;
  if (!piece || !piece->first) return;
  const double ta = T().tolAccuracy;
  const BCntElement* f = piece->first;
  // The walk starts at the hint, or before it at the first element that ends
  // short of x: positions grow along the chain, so every element before that
  // one ends short of x too. An element whose position is NaN (and all after
  // it) the walk from the start passes over, wherever x lies: it goes back
  // past those too.
  const BCntElement* s = f;
  if (hint && !(std::fabs(x) < ta)) {
    s = hint;
    while (s != f && !(std::fabs(s->cumLength - x) >= ta && s->cumLength <= x)) s = s->prev;
  }
  MapPiecePoint(f, s, x, ta, source, sourcePos);
  if (distance) *distance = OffsetDistanceAt(*source, *sourcePos);
}

void MapPieceSpanToSources(const BCnt* piece, double a, double b, BCnt** sourceA, double* posA,
                           BCnt** sourceB, double* posB) {
  *sourceA = *sourceB = nullptr;
  *posA = *posB = 0;
  if (!piece || !piece->first) return;
  const double ta = T().tolAccuracy;
  const BCntElement* f = piece->first;
  // Each element the walk for a passes ends at least the accuracy before a,
  // so before b too (a <= b: the differences round alike): the walk for b
  // would pass it as well.
  const BCntElement* at = MapPiecePoint(f, f, a, ta, sourceA, posA);
  MapPiecePoint(f, a <= b ? at : f, b, ta, sourceB, posB);
}

double OffsetDistanceAt(const BCnt* contour, double s) {
  if (gOffsetII.distanceMode == 0) return gOffsetII.layerDistance;
  if (!contour || !contour->first) return 0;
  const double ta = T().tolAccuracy;
  const BCntElement* f = contour->first;
  const BCntElement* l = LastElement(const_cast<BCntElement*>(f));
  if (s < ta) return f->param;
  if (s > l->cumLength - ta) return l->param;
  for (const BCntElement* e = f->next; e; e = e->next) {
    if (std::fabs(e->cumLength - s) < ta) return e->param;
    if (e->cumLength > s) {
      const BCntElement* p = e->prev;
      double seg = e->cumLength - p->cumLength;
      return seg > 0 ? p->param + (e->param - p->param) * (s - p->cumLength) / seg : e->param;
    }
  }
  return l->param;
}
