#pragma once
// The contour builder: machining contours (the contour engine's BCnt heads
// and element chains) made from the drawing's objects, element by element,
// and drawing contours made back from machining contours.
//
// Arcs and splines become elements in one of two modes: exact (an arc
// stays one arc element) or approximated (chords within a quarter of the
// 2D tolerance, each chord linked to a record of its arc). Every element
// carries a point bucket: one box per 50 consecutive points of a contour.
//
// One build at a time, in the worker thread of the running command.
#include "contour/records.h"

struct Contour2D;
struct DetailPoint;
struct ObjectList2D;
struct SplineData2D;
struct Text2D;

namespace zor2d {

// An arc cut into chords; the chords' elements (all but the arc's last)
// link it through segLink1.
struct BCntArcRecord {
  double cx, cy, r;
  int direction;   // +1 counter-clockwise, -1 clockwise
  int count;       // elements the arc produced
  double xmin, xmax, ymin, ymax;
  BCntArcRecord* next;
};

// Up to 50 consecutive points of one contour (and the last point of the
// bucket before it); elements link their bucket through segLink2.
struct BCntPointBucket {
  int capacity;
  double xmin, xmax, ymin, ymax;
  BCntPointBucket* next;
};

struct BCntBuilder {
  BCnt* head = nullptr;          // the list being built
  BCnt* current = nullptr;
  BCntElement* first = nullptr;  // of the current contour
  BCntElement* last = nullptr;
  int elementCounter = 0, contourCounter = 0;
  int exact = 0;
  int chordLimitOn = 0;
  double chordLimit = 0;
  BCntArcRecord* arcs = nullptr;
  BCntArcRecord* arcsTail = nullptr;
  BCntPointBucket* buckets = nullptr;
  BCntPointBucket* bucketsTail = nullptr;
  int countdown = 0, newContour = 0;
  double prevX = 0, prevY = 0;
};

BCntBuilder& bcnt_builder();

// Takes the built list away (the caller frees it with FreeBCntList) and
// resets the builder, so that it names no record the caller may free.
BCnt* TakeBCntBuilderList();

// The builder's mode for the builds that follow: exact arcs (nonzero) or
// chords; and the chord limit, on (nonzero flag) with the given length or
// off.
void set_bcnt_exact_join(int exact);
void set_max_chord_length(int on, double length);

void BCntBuilderNewContour();
// Appends a copy of the template unless its point coincides with the last
// one (0.1 x the 2D tolerance approximated, 2^-23 exact).
void BCntBuilderAddElement(const BCntElement& element);
void BCntBuilderAddElementAlways(const BCntElement& element);
// Appends unless x, y and z together lie within 2^-23 of the last point;
// keeps the template's length and links, no bucket. 0 appended or
// skipped, 1 out of memory.
int BCntBuilderAddElement3D(const BCntElement& element);
// Appends an unchanged copy (id and links kept), no test, no extents.
void BCntBuilderAppendElement(const BCntElement& element);
// Appends a copy with a new id and no links, no test, no extents.
void BCntBuilderPushElement(const BCntElement& element);
// A copy with a new id linked between `prev` and `next` (either may be
// null), outside the current contour's bookkeeping; null when out of
// memory.
BCntElement* InsertBCntElement(BCntElement* prev, BCntElement* next, const BCntElement& element);
void BCntBuilderAddLine(double x, double y);
// An arc from the last point through (mx, my) to (ex, ey).
void BCntBuilderAddSegment(double mx, double my, double ex, double ey, double cx, double cy,
                           double r);
void BCntBuilderAddSpline(const SplineData2D& spline, int reversed);
void BCntBuilderAddBezierSpan(const double x[4], const double y[4]);

// One contour per picked element or contour, in list order; the drawing
// is not changed (a reversed pick is built reversed). With `closedOnly`,
// open objects are skipped and error 820 is shown once.
void BuildBCnts(const ObjectList2D* list, int exact, int closedOnly);
// How BuildBCnts adds the strokes of a text, each stroke a contour of its
// own: the exchange layer, which draws text strokes through its primitive
// output, registers it when the library is loaded. Without it a text adds
// nothing.
void SetBCntTextStrokes(void (*add_strokes)(const Text2D* text));
// The stretch of a drawing contour from `from` to `to` (direction -1
// swaps them; `reverse` 1 walks the contour against its direction). 1
// built, 0 when `from` is not met.
int BuildBCntBetweenPoints(const Contour2D* contour, const DetailPoint* from,
                           const DetailPoint* to, int direction, int reverse);
// A new list of one contour through the visible point markers of the
// current detail; returns its first element.
BCntElement* BuildPointMarkerChain();

void FreeBCntBuilder();
// Frees the element chain from the builder's first element and forgets
// the list.
void DiscardBCntBuilderPool();
void FreeBCntElementChain(BCntElement* first);
int CountBCntElements(const BCntElement* first);
void DetachBCntBuilder();
void FreeBuilderSegmentList();
void FreeBuilderPointList();
// Negates the direction of each arc record along the chain once.
void ToggleOwnerOrientation(BCntElement* first);

// A drawing contour of lines and arcs from the chain, drawn; null for an
// empty chain or one of which nothing could be made.
Contour2D* BCntToEntity(const BCntElement* first);
// BCntToEntity for every head, stored in its owner; the number of heads.
int BCntsToEntities(BCnt* list);
// BCntsToEntities with the 2D tolerance at 2^-23 for the conversion, so
// that no piece is refused as too short; the tolerance is restored.
int all_BCnts_to_2D(BCnt* list);
// The same lines and arcs as free elements, without a contour and
// without drawing.
void BCntToFreeElements(const BCntElement* first);
void BCntsToFreeElements(const BCnt* list);

}  // namespace zor2d
