#pragma once
// Ball-cutter contour engraving: the inside of closed contours engraved as
// a groove of circular section with a ball-nosed cutter. Per region (an
// outer contour with its islands) the cells give the medial axis and the
// offset rings from the axis down to the groove's edge; every ring gets the
// tip height that makes the ball touch the groove's section, the rings are
// linked in 3D, and a centre pass and corner passes follow.
//
// The groove: depth d (corner depth), section radius Rb (corner ball
// radius; types 1 and 2 derive it from the filling and the region's widest
// half-width), the cutter's corner radius r (the engraving cutter's
// Radius), the ring spacing s (clearing step), the lift of the 3D links
// (trans Z). Heights are tip heights, 0 at the surface.
#include "contour/records.h"

namespace zor2d {

// closed nonzero orients and links the contours (negative: also reversed
// once); order 0 links the rings from the contours inwards; outC nonzero
// keeps the outer contour aside; type 0, 1 or 2. Takes over *contours.
// The passes go to the end of *out. 1 done; 0 when the loops could not be
// removed, or the user stopped the run (702): a run cut short is no
// toolpath to confirm.
int EngraveBallContours(int closed, int order, int outC, int type, BCnt** contours, BCnt** out);

// Tip heights at the lateral position x from the contour.
double BallGrooveDepth(double x);
// The same after the section radius was derived from the filling and the
// widest half-width (stored as the corner ball radius).
double BallGrooveDepthFilled(double x);
// Of a corner: x the lateral position, v the offset from the axis, c the
// half-width there.
double CornerGrooveDepth(double x, double v, double c);
// The tip height of a ring at the distance R from the contours with the
// groove's half-width w0 (the ring loop's rule).
double BallRingDepth(double R, double w0);

// The groove's geometry for a region of widest half-width M.
struct BallGroove {
  double Rb = 0;   // section radius
  double w0 = 0;   // half-width at the surface
  double wr = 0;   // innermost ring radius
  double low = 0;  // lowest ring radius
  double first = 0;  // first ring radius
  int levels = 0;  // level of the first ring
};
BallGroove PlanBallGroove(double M, int type);

// Every contour's ring radius (value1) and every element's z.
void SetBCntListZ(BCnt* list, double z, double ringRadius);
// Ids from 1 on, keeping their differences.
void RenumberBCntIds(BCnt* list);
void ClearBCntListCumulative(BCnt* list);

// ---- Depths from the corner chains (type 2) ----
// The chains' elements: P (x, y) the contact on the contour, S (param,
// paramIn) the axis point, V (cumLength) the radius there. The answer: the
// axis point found, its value and the fraction of the way from the contour
// to the axis. 1 found, 0 not.
int FindChainQuad(int restart, BCnt* chains, double qx, double qy, double* x, double* y, double* value,
                  double* ratio);
// Sets the element's z (the second point's with `second`); a point in no
// quad takes the nearest one. 1, or 0 when the chains are empty.
int SetPointDepthFromChains(int restart, int second, BCnt* chains, BCntElement* element);
int SetRingDepthsFromChains(int second, BCnt* chains, BCnt* rings);
// Points the last run placed in no quad (each counted once per run).
int ChainQuadMisses();
// The quad pairs the searches of the last run tested, per search.
double ChainQuadPairsPerSearch();

// The cone engraving's emitter: every point of the chains at the depth of
// rule 0 (BallGrooveDepth), 1 (BallGrooveDepthFilled), each of the
// element's radius, or 2 (CornerGrooveDepth of the distance to its
// auxiliary point); any other rule 0.0.
void WriteConeEngravingContours(BCnt* list, int depthRule);

}  // namespace zor2d
