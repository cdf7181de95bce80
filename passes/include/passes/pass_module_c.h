#pragma once
// Pass module C: cutting along contours. Every contour that is cut is
// entered over a lead-in and left over a lead-out: short element chains
// from a free point onto the contour and away again, carrying the pierce
// point, the cutter-correction switch points and an optional pierce loop.
// The module places the leads clear of the other contours, searches the
// start of a cut where no lead fits at first, and writes each planned cut
// into the path accumulator as coded moves.
//
// A contour's role word (its head's id): bit 1 the contour is cut, bit 2
// the leads lie left of the direction of travel (else right), bit 4 leads
// on the right (corner arcs), bit 8 the free ends lie inside the contour.
//
// Lead chain elements: id is the mark (0 plain, 1 correction switch point,
// 3 pierce point, +-8 pierce loop point), kind the leg class (0 contour
// point, 1 leg next to the contour, 2 outer leg, 3 outermost leg, 8 loop).
#include "contour/records.h"
#include "passes/export.h"

// Lead kind bits (appRetKinds, inKinds, outKinds).
inline constexpr int kLeadNone = 1;
inline constexpr int kLeadNormal = 2;
inline constexpr int kLeadTangent = 4;
inline constexpr int kLeadArc = 8;
inline constexpr int kLeadInclined = 16;

// Results of the module's operations.
inline constexpr int kPassCDone = 0;
inline constexpr int kPassCFailed = 1;
inline constexpr int kPassCPathFailed = 5;
inline constexpr int kPassCCancelled = 10;

struct PassModuleCState {
  // Parameters (PassCSetParams).
  double shift;
  int cutFlags;  // 1 pierce marks, 2 start search, 4/8 given start points, 16 pierce loop
  double minlength;
  double handcutting;
  int startpoint;
  BCntElement* startPoints;
  int jumps;
  int appRetKinds;
  double lengthAppTang, lengthRetTang, lengthAppNorm, lengthRetNorm;
  double lengthInclin, lengthRetInclin, angInclinApp, angInclinRet;
  double radius, angl, radiusRet, lengthRetAngl;
  double minRetreat;
  int correctMode;
  double length_on, length_off;
  int right_left;
  int warnings;         // bit 1 a contour got no leads; bit 2 ... while startpoint was set
  int startPointInUse;
  double bridgeRefA[2], bridgeRefB[2];
  double arch_thickness;
  // The prepared contours' regions (set by the cutting operation) and
  // whether parts are cut from outside (their outer contours then are not
  // the first place to look for a cut start).
  BCntRegion* regions;
  int fromOutside;
  // The cutting operation's order and bridges.
  BCnt* inputContours;
  int nestMode;     // 1: inner contours before those around them; 2: also stay in a part
  int oder;         // order mode 0..4
  double cutDistance;
  int use_arch;
  const BCntElement* archSegments;
  // Derived lead state (SetLeadKinds, SelectLeadKind).
  int cutType;
  int inKinds, outKinds, inMarks, outMarks, inLegs, outLegs;
  double inLen, inLen2, outLen, outLen2;
  double lastInPoint[2], lastOutPoint[2];
  // Obstacles and limits.
  BCnt* moduleContours;
  BCntRegion* limitRegions;
  int limitOn;
  int running;  // one run at a time
  // The core's global tolerance (null: its value at start, 0.05).
  double (*toleranceSource)();
  // Instance options (kept by PassCSetParams). ownContoursOnly: the entry
  // check tests the module's contour list alone, never limit regions, and
  // turns a pierce leg square to the line from the second nearest contour
  // to the nearest, the left side first. singleLeadPass: the lead step goes
  // once through the items by order, each searched near the next one.
  int ownContoursOnly;
  int singleLeadPass;
};

// The module's state (read-only view for callers and tests).
PASSES_API const PassModuleCState& GetPassModuleCState();

PASSES_API void PassCSetParams(double shift, int cutFlags, double minlength, double handcutting,
                    int startpoint, BCntElement* startPoints, int jumps, int appRetKinds,
                    double lengthAppTang, double lengthRetTang, double lengthAppNorm,
                    double lengthRetNorm, double lengthInclin, double lengthRetInclin,
                    double inclinationDeg, double radius, double anglDeg, double radiusRet,
                    double lengthRetAnglDeg, double minRetreat, int correctMode,
                    double length_on, double length_off);
PASSES_API int PassModuleCSetContours(const BCnt* listA, const BCnt* listB);
PASSES_API void PassModuleCFree();
PASSES_API void PassModuleCSetLimits(int on, BCntRegion* regions);
// Where the module reads the core's global tolerance (the host sets it).
PASSES_API void SetPassModuleCTolerance(double (*source)());
// The instance options above (nonzero on).
PASSES_API void SetPassModuleCOwnContoursOnly(int on);
PASSES_API void SetPassModuleCSingleLeadPass(int on);

// Derived lead state.
void SetLeadKinds(int type);
void SelectLeadKind(int type, int k);
void SetLeadLengths(int k);

// Corner builders: which 0 a lead-in ending at the element's end point,
// 1 a lead-out starting there. 0 (the chain may be empty), 1 out of memory.
int NormalLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                        BCntElement** chain);
int TangentLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                         BCntElement** chain);
int ArcLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                     BCntElement** chain);
int InclinedLeadsAtCorner(const BCnt* contour, const BCntElement* element, int which,
                          BCntElement** chain);
// Position builders: both leads at the contour point of an arc-length
// position (a null output is not built).
int ArcLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                       BCntElement** leadOut);
int InclinedLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                            BCntElement** leadOut);
int NormalLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                          BCntElement** leadOut);
// Tangent leads exist at a position only on an arc (on a closed contour one
// that turns away from the lead side).
int TangentLeadsAtPosition(const BCnt* contour, double position, BCntElement** leadIn,
                           BCntElement** leadOut);
int PointLeads(const BCnt* contour, double x, double y, BCntElement** leadIn, double* inPos,
               BCntElement** leadOut, double* outPos);

// Placing and testing leads.
int PassCBuildCut(int type, double x, double y, const BCnt* contour, BCntElement** leadIn,
                  double* inPos, BCntElement** leadOut, double* outPos);
// The place functions of the kinds: fill the missing leads near (x, y),
// the corners next to the point first. A null lead pointer is a side not
// wanted; a lead already present is a side done. 0, 1 failure, 10 Esc.
int PlaceTangentLeads(const BCnt* contour, double x, double y, double* inPos,
                      BCntElement** leadIn, double* outPos, BCntElement** leadOut);
int PlaceArcLeads(const BCnt* contour, double x, double y, double* inPos, BCntElement** leadIn,
                  double* outPos, BCntElement** leadOut);
int PlaceNormalLeads(const BCnt* contour, double x, double y, double* inPos,
                     BCntElement** leadIn, double* outPos, BCntElement** leadOut);
int PlaceInclinedLeads(const BCnt* contour, double x, double y, double* inPos,
                       BCntElement** leadIn, double* outPos, BCntElement** leadOut);
// Bridges: a gap of `width` across the reference segment (bridgeRefA to
// bridgeRefB), or along the contour without one, left uncut about the
// contour point nearest to (x, y). BridgeGap gives single contour points
// (lead-in after the gap, lead-out before it); the others leads of their
// kind (the kind selected). 0, 1 out of memory.
int BridgeGap(const BCnt* contour, double x, double y, double width, double* inPos,
              BCntElement** leadIn, double* outPos, BCntElement** leadOut);
int NormalLeadsWithBridge(const BCnt* contour, double x, double y, double width,
                          double* inPos, BCntElement** leadIn, double* outPos,
                          BCntElement** leadOut);
int ArcLeadsWithBridge(const BCnt* contour, double x, double y, double width, double* inPos,
                       BCntElement** leadIn, double* outPos, BCntElement** leadOut);
int InclinedLeadsWithBridge(const BCnt* contour, double x, double y, double width,
                            double* inPos, BCntElement** leadIn, double* outPos,
                            BCntElement** leadOut);
int AcceptLead(const BCnt* contour, BCntElement* chain);
int LeadCollides(BCntElement* chain, int which);
// The entry check against the module's contour list: atEnd 1 for a chain
// that ends on its contour (a lead-in), 0 for one that starts there. A
// chain that starts with a pierce point (mark 3) may have that point moved
// sideways, keeping the first leg's length. 0 clear, 1 crosses a contour,
// 2 failure, 10 Esc.
int CutPassByBoundaries(BCntElement* chain, int atEnd);
int SegmentClear(double x0, double y0, double x1, double y1);
// The leg from (x0, y0) to the pierce point (*px, *py); when clear the
// pierce point takes its (possibly sideways-moved) place.
// 0 clear, 1 collides, 2 failure, 10 Esc.
int StartSegmentClear(double x0, double y0, double* px, double* py);

// Searching the start of a cut of a closed contour; reference may be null.
int PassCFindCutStart(int type, const BCnt* contour, const BCnt* reference,
                      BCntElement** leadIn, double* inPos, BCntElement** leadOut,
                      double* outPos);

// Leads whose lead-in begins on the boundary of the region (of `regions`)
// its free end lies in. 0 (both leads or neither), 1 failure, 10 Esc.
int PassCLeadsFromRegion(const BCnt* contour, double x, double y, BCntRegion* regions,
                         BCntElement** leadIn, double* inPos, BCntElement** leadOut,
                         double* outPos);

// The lead of one side only (which: 1 lead-in, 0 lead-out) at the contour
// point nearest to (x, y): the first kind in force for that side (tangent,
// tangential arc, inclined, normal, then no lead) that collides with
// nothing. 0 (the lead or none), 1 failure, 10 Esc.
int PassCOneSideLead(int type, int which, double x, double y, const BCnt* contour,
                     BCntElement** leadIn, double* inPos, BCntElement** leadOut, double* outPos);

// Leads of an open contour as close to its two ends as they fit; without a
// lead-in none, without a lead-out the lead-in alone. 0, 1 failure, 10 Esc.
int PassCOpenLeads(int type, const BCnt* contour, BCntElement** leadIn, double* inPos,
                   BCntElement** leadOut, double* outPos);

// Leads of a contour for a given start point A (B: a second point, the
// pierce point with pierce marks), with A put in front of the lead-in.
// 0 (both leads or neither), 1 failure, 10 Esc.
PASSES_API int MakeEntryElements(int type, const BCnt* contour, const BCntElement* start, double ax,
                      double ay, double bx, double by, BCntElement** leadIn, double* inPos,
                      BCntElement** leadOut, double* outPos);
// The best of the module's start points for a contour (nearest within
// `handcutting`). A start point element keeps its second point in param
// and paramIn. 0, 1 failure, 10 Esc.
int PassCAddEntry(const BCnt* contour, double* inPos, BCntElement** leadIn, double* outPos,
                  BCntElement** leadOut);

// Plans a lead-in and a lead-out for every contour (kept in the head's
// owner link and tag word) and, with emit, writes the cuts into `path`.
// 0, 1 failure, 10 Esc, 5 path failure; on failure the path is freed.
PASSES_API int PassModuleCRun(BCnt* contours, int firstOnly, int emit, const BCnt* obstacles,
                   BCntRegion* regions, BCnt** path);

// In a lead-in, a pierce point followed by the correction switch point that
// ends the leg (or comes before an arc) changes places with it, a plain
// point back to the switch point's place after them: the correction is on
// before the pierce. 0, 1 out of memory.
PASSES_API int SwapPierceAndSwitch(BCntElement* leadIn);

// Writes one planned cut into the path; `first` set begins the path.
// 0, or 5 when a move cannot be added (the path is freed).
PASSES_API int PathFromContour(const BCnt* contour, int* first, const BCntElement* leadIn, double inPos,
                    const BCntElement* leadOut, double outPos, BCnt** path);
