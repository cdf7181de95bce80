// The engraving core's parameters and state: the setters the commands call
// before a run, the contours of the last layer kept with their cells, and
// the cut of a cell piece at the pass radius.
#include <cmath>
#include <utility>

#include "base/entry_table.h"
#include "lib2d/context2d.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"

namespace zor2d {

namespace {

// Holds the engraving core's parameters and stored contours in one record per session context, and
// frees, copies and splits the cells that hang on contour elements. Much of the work goes through
// two shared states, the contour builder and the current cell list, whose heads are pointed at the
// list to be handled. The cell helpers put the former head and tail back, but freeing stored
// contours or copying contours detaches the builder, so a list still needed must be taken from it
// first. The parameter setters come before a run, and the base reach after the radius and cutter
// angle are known.
constexpr double kEps = 1.1920928955078125e-07;
constexpr double kDegree = 0.017453292519943295;

void UpdateMitreLimit() {
  MillCore& m = mill_core();
  // A cutter angle of 90 degrees gives about 1.571. Both parameter setters recompute this, because
  // the angle is not among their arguments and may have changed since.
  m.mitreLimit = 3.141592653589793 - m.cutterAngle * kDegree;
}

// Frees both cells of every element of the builder's list.
void FreeCellsOf(BCnt* list) {
  CellSite& s = cell_state();
  // FreeCellPieces works on the current list, so each cell is made current in turn and the
  // caller's list is restored at the end.
  CellPiece* keepHead = s.head;
  CellPiece* keepTail = s.tail;
  for (BCnt* c = list; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) {
      s.head = LineCellOf(e);
      FreeCellPieces();
      s.head = CornerCellOf(e);
      FreeCellPieces();
      // The links are cleared so that a second pass over the same elements finds nothing to free.
      LineCellOf(e) = nullptr;
      CornerCellOf(e) = nullptr;
    }
  s.head = keepHead, s.tail = keepTail;
}

void FreeStored(bool nodeLists) {
  MillCore& m = mill_core();
  if (m.stored) {
    BCntBuilder& b = bcnt_builder();
    DetachBCntBuilder();
    b.head = m.stored;
    // Cells go first, as they are reached through the elements that FreeBCntBuilder releases.
    FreeMillCoreCells();
    if (nodeLists) {
      FreeBuilderSegmentList();
      FreeBuilderPointList();
    }
    FreeBCntBuilder();
  }
  m.stored = nullptr;
  DetachBCntBuilder();
}

// A copy of a cell list, piece by piece in order.
CellPiece* CopyCell(const CellPiece* from) {
  CellSite& s = cell_state();
  CellPiece* keepHead = s.head;
  CellPiece* keepTail = s.tail;
  // Starting from an empty list keeps the copy apart from the current one, and an empty source
  // gives null.
  s.head = s.tail = nullptr;
  for (const CellPiece* p = from; p; p = p->next) AppendCellPiece(p);
  CellPiece* copy = s.head;
  s.head = keepHead, s.tail = keepTail;
  return copy;
}

}  // namespace

MillCore& mill_core() {
  return session_context2d().parts.get<MillCore>();
}

void SetContourMillParams(double radius, double low, double safeZ, double intool2, double transZ, double topZ) {
  MillCore& m = mill_core();
  // Signs are normalised: the radius is stored positive, and a low of 2 or -2 both give a limit of
  // -2.
  m.radius = m.joinFactor = std::fabs(radius);
  m.lowLimit = -std::fabs(low);
  MillCoreLowLimit() = m.lowLimit;
  m.safeZ = safeZ;
  m.intool2 = intool2;
  m.transZ = transZ;
  // The current height starts at the top height, so each call also rewinds the descent.
  m.curZ = m.topZ = topZ;
  UpdateMitreLimit();
}

void SetContourMillPassParams(double intool, double depth, double layerStep, double clearStep, double hatchAngle,
                              double downPlus, double deltaH, int arcInterp) {
  MillCore& m = mill_core();
  m.intool = intool, m.depth = depth, m.layerStep = layerStep, m.clearStep = clearStep;
  m.hatchAngle = hatchAngle, m.downPlus = downPlus, m.deltaH = deltaH, m.arcInterp = arcInterp;
  UpdateMitreLimit();
}

void SetCornerEngraveParams(double depth, double ballRadius, double angleDegrees, int doCorners, double filling,
                            int mode) {
  MillCore& m = mill_core();
  m.cornerDepth = depth;
  m.cornerBallRadius = ballRadius;
  m.cornerAngle = angleDegrees * kDegree;
  // Depth 2 at 60 degrees gives 2 / (1 - 0.5) = 4; an angle near 0 gives 0 instead of a division
  // by zero. The corner angle is kept in radians, unlike the cutter angle, which is in degrees.
  m.cornerFactor = m.cornerAngle > kEps ? depth / (1 - std::cos(m.cornerAngle)) : 0.0;
  m.cornerDoCorners = doCorners;
  m.cornerFilling = filling;
  m.cornerMode = mode;
}

void SetMillCoreBaseReach() {
  MillCore& m = mill_core();
  // Radius 3 gives a reach of 30 at 60 degrees and 6.3 at 90. It is not updated when the radius
  // changes later.
  m.baseReach = (m.cutterAngle < 90.0 ? 10.0 : 2.1) * m.radius;
}

int MillCoreHasContours() { return mill_core().stored ? 1 : 0; }

void FreeMillCoreContours() { FreeStored(true); }

void FreeStoredMillContours() { FreeStored(false); }

// Handles only the list the builder holds, which is why FreeStored installs the stored contours
// there first.
void FreeMillCoreCells() { FreeCellsOf(bcnt_builder().head); }

BCnt* CopyBCntsWithCells(BCnt* target, const BCnt* source) {
  BCntBuilder& b = bcnt_builder();
  DetachBCntBuilder();
  b.head = target;
  // Walks to the last contour of the target, so the copies are appended behind it; a null target
  // starts a new list.
  for (BCnt* c = target; c; c = c->next) {
    b.current = c;
    b.first = c->first;
    b.last = c->last;
  }
  for (const BCnt* c = source; c; c = c->next) {
    BCntBuilderNewContour();
    if (!b.current) break;
    // The head keeps the source's closed flag and extents.
    BCnt* h = b.current;
    BCnt* next = h->next;
    const int id = h->id;
    *h = *c;
    // The whole head was overwritten, so its own link and id are put back and the element ends
    // cleared; otherwise the copy would share the source's elements.
    h->next = next, h->id = id, h->first = h->last = nullptr;
    for (const BCntElement* e = c->first; e; e = e->next) {
      BCntElement* before = b.last;
      BCntBuilderAppendElement(*e);
      BCntElement* copy = b.last;
      // An unchanged last element means that nothing was appended, so the rest of this contour is
      // left out and the next one still tried.
      if (!copy || copy == before) break;
      // The arc and point records belong to the build that made the source
      // and go with it; the copy outlives that build, and only a cell build
      // reads them, which a copy never undergoes.
      copy->segLink1 = copy->segLink2 = nullptr;
      // Cells are copied piece by piece, so each list can free its own.
      LineCellOf(copy) = CopyCell(static_cast<const CellPiece*>(e->linkIn));
      CornerCellOf(copy) = CopyCell(static_cast<const CellPiece*>(e->linkOut));
    }
  }
  return b.head;
}

void ReverseBCntList(BCnt* list) {
  for (BCnt* c = list; c; c = c->next) {
    ReverseElements(&c->first);
    UpdateBCnt(c);
  }
}

void SplitCellPieceAtRadius(CellPiece* piece, double r) {
  const CellSite& s = cell_state();
  CellPiece level{};
  if (s.kind == 1) {
    level.kind = kCellCircle, level.c3 = r;
  } else {
    level.kind = kCellLinear;
    // Piece values are held divided by the scale, so the level is too: r 3 at scale 2 is compared
    // as 1.5.
    level.v0 = r / s.scale;
  }
  level.t0 = piece->t0, level.t1 = piece->t1;
  level.v1 = CellPieceValue(&level, level.t1);
  double t[2], v[2];
  const int k = CrossCellPieces(piece, &level, t, v);
  if (k == 0) return;
  if (k == 2 && t[0] > t[1]) std::swap(t[0], t[1]);
  const double R = mill_core().radius;
  auto onCap = [&](const CellPiece* p) {
    // The middle is tested as well as the ends, since a curved piece can dip below the pass radius
    // between them.
    const double mid = CellPieceValue(p, (p->t0 + p->t1) / 2) * s.scale;
    return p->v0 * s.scale >= R - kEps && p->v1 * s.scale >= R - kEps && mid >= R - kEps;
  };
  // Later parts are cut from this untouched copy, because the piece itself is shortened next.
  // Crossings at 3 and 7 on a span of 0 to 10 leave the piece 0 to 3 and add 3 to 7 and 7 to 10.
  const CellPiece whole = *piece;
  const double oldEnd = piece->t1;
  piece->t1 = t[0];
  piece->v1 = CellPieceValue(&whole, t[0]);
  double from = t[0];
  for (int i = 0; i < k; ++i) {
    const double to = i + 1 < k ? t[i + 1] : oldEnd;
    CellPiece part = CutCellPiece(whole, from, to);
    if (CellPiece* n = AddCellPiece(&part)) {
      n->site = whole.site;
      // Parts at or above the pass radius get the current site as obstacle; the others inherit the
      // one of the uncut piece.
      n->obstacle = onCap(n) ? s.siteId : whole.obstacle;
    }
    from = to;
  }
  if (onCap(piece)) piece->obstacle = s.siteId;
}

int Zor2DRegisterEngravingCoreEntries() {
  ZorRegisterEntry("FreeMillCoreContours", reinterpret_cast<void*>(&FreeMillCoreContours));
  return 1;
}

}  // namespace zor2d
