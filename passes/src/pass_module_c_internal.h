#pragma once
// Pass module C's shared internals: its state bound to the passes context,
// and the small geometry and chain helpers its stages share.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "passes/pass_module_c.h"
#include "passes_context.h"

extern PassModuleCState& gPassC;

inline constexpr double kPi = 3.141592653589793;

// The lead side of a contour: +1 left of the direction of travel, -1 right.
inline int LeadSide(const BCnt* contour) { return (contour->id & 2) ? 1 : -1; }

// Appends a point element with mark `mark` and leg class `legClass`.
int AddLeadPoint(BCntElement** cursor, int mark, int legClass, double x, double y);

// Finishes a lead chain: normalizes it (a single point stays as it is) and
// fixes the element cursor after dropped points.
void FinishLeadChain(BCntElement* chain);

// Frees a lead and its placeholder-free pointer.
inline void DropLead(BCntElement** lead) { FreeBCntElements(lead); }
inline void DropLeads(BCntElement** a, BCntElement** b) {
  FreeBCntElements(a);
  FreeBCntElements(b);
}

// The leads of a bridge cut (the types other than 0, 2 and 4), with the
// derived lead state set for the type. 0, 1 failure, 10 Esc.
int BuildBridgeCut(int type, double x, double y, const BCnt* contour, BCntElement** leadIn,
                   double* inPos, BCntElement** leadOut, double* outPos);

// A point put in front of a lead-in.
struct LeadPoint {
  int mark, legClass;
  double x, y;
};
// Puts the points in front of the lead-in, in the order given, and
// finishes the chain. 0, 1 out of memory (the lead-in unchanged).
int PrependLeadPoints(BCntElement** leadIn, std::initializer_list<LeadPoint> points);

// The point nearest to (x, y) on the outer contours and islands of all
// regions (*dist 1e10 when there is none), polling Esc after each contour.
// 0, 10 Esc.
int NearestRegionBoundary(double x, double y, BCntRegion* regions, double* nx, double* ny,
                          double* dist);

// The core's global tolerance as the module sees it.
double PassCGlobalTolerance();

// The lead kind masks of the planning passes (the enabled kinds, then
// with the no-lead kind for the contours the first pass left); the number
// of passes, 1 or 2. Sets the derived lead state for the chaining type.
int KindPassMasks(int masks[2]);

// Ranks entries by position (1 first): with `right_left` 0 the larger
// position first, else the smaller; of two equal positions the later entry
// first; `tol` > 0 leaves positions closer than it unranked against each other.
std::vector<int> RankByPosition(const std::vector<double>& pos, double tol);
// Rotates ranks so that rank s becomes 1.
void RotateRanks(std::vector<int>& rank, int s);

struct ModuleCItem;

// A lead-in and a lead-out with their positions, built together.
struct LeadPair {
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double inPos = 0, outPos = 0;
  bool Both() const { return in && out; }
  void Drop() { DropLeads(&in, &out); }
};

// Splits the cut of contour c (its last item) at new leads: that piece now
// ends at the new lead-out, and a new item runs from the new lead-in to
// where the piece ended. The leads are taken over. 0, 1 out of memory,
// 3 when c has no item.
int SplitLastItem(ModuleCItem** items, BCnt* c, LeadPair* leads);
