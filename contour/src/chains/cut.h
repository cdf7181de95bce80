#pragma once
// Pieces between two arc-length positions of an element chain. The input
// chain is never changed; results are new chains owned by the caller.
#include "contour/records.h"
#include "chain_edit_internal.h"
#include "point_relations_internal.h"

// An end of a cut piece: the values of the chain element `base` at the
// point (x, y), with the values interpolated on the segment when the point
// lies inside it.
struct CutEnd {
  const BCntElement* base;
  double x, y;
  bool interpolated;
  double z, param, paramIn, paramOut;
  void* linkIn;
  void* linkOut;
};
// A cut's start as the cut worked it out for `chain` at the position `at`:
// a later cut of the same chain from the same position takes it as it is
// rather than finding the point again (a caller that cuts a chain it has not
// changed from one position more than once keeps one). `found` is the
// element whose segment holds the point. A record with no chain holds
// nothing.
struct CutStart {
  const BCntElement* chain;
  double at;
  const BCntElement* found;
  CutEnd end;
};

// The piece from s1 to s2 (reversed when s1 > s2); null when shorter than
// tolAccuracy. 0 done, 1 out of memory.
int CutElementsPiece(const BCntElement* chain, double s1, double s2, BCntElement** out);
// The same, its positions searched from `hint`, an element of the chain near
// the piece (null: its start); the piece does not depend on the hint.
int CutElementsPieceFrom(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
                         BCntElement** out);
// CutElementsPieceFrom for a piece normalized again before its lengths are
// read: it may keep stale lengths (see NormalizeElementsLeavingLengths).
int CutElementsPieceLeavingLengths(const BCntElement* chain, const BCntElement* hint, double s1,
                                   double s2, BCntElement** out);
// The same, its ends found as PointAtLengthKnowing finds them: a point
// `known` holds is taken rather than placed again.
struct ArcPointsKnown;
int CutElementsPieceLeavingLengthsKnowing(const BCntElement* chain, const BCntElement* hint,
                                          double s1, double s2, const ArcPointsKnown& known,
                                          BCntElement** out);
// CutElementsPieceLeavingLengthsKnowing, `standing` set to the piece's last
// element where the piece is known to stand as NormalizeElementsLeavingLengths
// leaves it (which then leaves it as it is), and to null otherwise.
int CutElementsPieceLeavingLengthsStanding(const BCntElement* chain, const BCntElement* hint,
                                           double s1, double s2, const ArcPointsKnown& known,
                                           BCntElement** out, BCntElement** standing);
// CutElementsPieceLeavingLengths for s1 <= s2 (2 otherwise, nothing cut)
// with the piece's first element written into `firstRecord`, a record of the
// caller's, which heads the piece where it is not empty: a piece joined on to
// a chain whose end its first point repeats drops that element, which then
// costs no allocation. `tail`, the chain's last element where the caller
// knows it (else null), spares a walk for a piece up to its length.
// `standing`: the caller knows the chain NormalizedAsItStands (see
// CutGivesWholeChain); the whole of it then needs no look for normalizing.
int CutElementsPieceLeavingLengthsInto(const BCntElement* chain, const BCntElement* tail,
                                       double s1, double s2, BCntElement* firstRecord,
                                       BCntElement** out, bool standing = false,
                                       CutStart* start = nullptr);
int CutBCntPiece(const BCnt* head, double s1, double s2, BCntElement** out);
// CutElementsPiece for s1 <= s2 (2 otherwise, nothing cut) into the
// caller's `firstRecord` and knowing the chain's last element `tail` (or
// null), as CutElementsPieceLeavingLengthsInto: the piece normalized and
// measured, for a caller that frees it right after reading it. With
// `secondRecord` too, a chain of one element (`tail` its second) has its
// piece wholly in the two records: firstRecord.next is then secondRecord
// where the piece has a second element, and the cut takes no block.
// `start`, where given, is taken if it holds this chain's start at the
// cut's lower position, and otherwise is left holding it (see CutStart).
// `measured`, where given, tells whether the piece was normalized: its
// lengths then come from its points as they stand, and a first element
// that is a line has for its cumLength its chord Dist(first, e), or 0
// within the accuracy (false where nothing was cut, or normalizing gave up
// and left the lengths as cut).
int CutElementsPieceInto(const BCntElement* chain, const BCntElement* tail, double s1, double s2,
                         BCntElement* firstRecord, BCntElement** out,
                         BCntElement* secondRecord = nullptr, CutStart* start = nullptr,
                         bool* measured = nullptr);
// True when CutElementsPiece(chain, s1, s2) would give the chain's own
// points, arcs and lengths: the cut runs from the start to at least the
// length of `last`, the chain's last element; the chain is
// NormalizedAsItStands (its lengths measured under the tolerances in force,
// which the caller vouches for); its first element holds a point and no arc;
// no element but the last lies within tolAccuracy of either end along the
// chain. The cut's first element may still carry other words. A caller that
// only reads the piece's geometry can read the chain instead. `standing`:
// the caller knows the chain NormalizedAsItStands, which is then not tested.
bool CutGivesWholeChain(const BCntElement* chain, const BCntElement* last, double s1, double s2,
                        bool standing = false);
// For a closed chain: the piece outside the two positions, over the start
// point, running from s1 to s2. Null for an open chain.
int CutClosedPiece(const BCntElement* chain, double s1, double s2, BCntElement** out);
int CutClosedBCntPiece(const BCnt* head, double s1, double s2, BCntElement** out);
void PieceExtents(const BCntElement* chain, double s1, double s2, double* xmin, double* ymin,
                  double* xmax, double* ymax);
