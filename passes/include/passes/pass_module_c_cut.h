#pragma once
// Pass module C's cutting operation: the parts of a sheet are offset by the
// kerf, get their lead sides, are ordered (inner contours first, by bands
// over the layout, keeping a distance between consecutive cuts) and cut
// with leads, possibly leaving bridges, into one toolpath.
#include "passes/export.h"
#include "passes/pass_module_c.h"

// One cut: a contour with its lead-in and lead-out and the stretch between.
struct ModuleCItem {
  BCnt* contour;  // not owned
  int order;      // 1 = cut first; -1 when made, 0 while unnumbered
  int yBand;      // order modes 1..4: band of the centroid's y; mode 0: input number
  int xBand;
  int depth;      // number of contours that enclose this one
  double inPos, outPos;
  double cx, cy, area;
  int eligible;   // 0 may be cut next, 1 not now, 2 preferred (temporary)
  int savedOrder;
  BCntElement* leadIn;   // owned
  BCntElement* leadOut;  // owned
  ModuleCItem* next;
};

// Appends an item and takes over the two chains (the caller's pointers are
// cleared). 0, or 1 when out of memory (the chains are then freed).
int AddModuleCItem(ModuleCItem** items, int order, int eligible, BCnt* contour, double inPos,
                   BCntElement** leadIn, double outPos, BCntElement** leadOut);
void FreeModuleCItems(ModuleCItem** items);

// Makes one item per contour of the module's regions that is cut and
// numbers them in cut order. 0, 1 out of memory, 10 Esc.
int PlanItemOrder(ModuleCItem** items);
// Numbers the unnumbered items of the extreme band (by x or by y bands,
// the smallest or the largest) along the other band index.
void TakeBandItems(ModuleCItem* items, int byX, int minFirst, int ascending, int* counter);
// Marks the items that may be cut next (after `last`, or null) and
// returns their number.
int MarkEligibleItems(ModuleCItem* items, const ModuleCItem* last);

// Lead steps: every item gets a lead-in and a lead-out; the list is
// replaced by the items in cut order (without those that got no leads).
// 0, 1 failure, 10 Esc.
int PassCItemLeads(ModuleCItem** items);
// As PassCItemLeads, leaving a bridge at every given bridge point on a
// contour (its cut split in pieces).
int PassCBridgeItemLeads(ModuleCItem** items);
// Appends the items of one contour cut in pieces between its bridge points
// (each element: point, its position in `param`); frees the points.
int PassCBridgeCuts(ModuleCItem** items, BCntElement** bridges, BCnt* contour,
                    const BCnt* reference);

// Writes the items (every one with both leads) into a new path.
// 0, or 5 when the path cannot be extended (the path is freed).
int EmitModuleCItems(const ModuleCItem* items, BCnt** path);
// Reports the warnings of the last run (messages 21616..21619, one line
// each) as an information report through the module's report hook.
void ShowModuleCWarnings();
// Where the module shows its information reports (null: nowhere).
void SetPassModuleCReportHook(void (*report)(int message, const char* text));
// The warning text of a warnings word: the messages of its bits in bit
// order, separated by a carriage return, at most `size` - 1 characters.
void ModuleCWarningText(int warnings, char* buffer, int size);

// Jump mode: given segments link neighbouring parts so that they are cut
// in one run along a tree of links.
struct ModuleCJump {
  BCntElement* segment;  // start point; end point in param and paramIn
  BCnt* contourA;
  BCnt* contourB;
  double ax, ay, posA;  // where the segment meets A
  double bx, by, posB;
  int visited;
  ModuleCJump* next;
};

struct ModuleCJumpLink {
  ModuleCJump* jump;
  BCnt* contour;
  double pos;        // of the jump on this contour
  double parentPos;  // of the jump on the parent's contour
  int work;
  ModuleCJumpLink* parent;
  ModuleCJumpLink* firstChild;
  ModuleCJumpLink* nextSibling;
  ModuleCJumpLink* next;  // in the link list
};

// The jumps of the given segments between the regions' outer contours
// (one per pair of contours). 0, 1 out of memory (the list freed).
int PassCCollectJumps(const BCntElement* segments, ModuleCJump** jumps);
// The tree of the jumps reachable from `start` (the root on its contour B,
// or A with `endFlag`); the other jumps are dropped. 0, 1 (links freed).
int PassCLinkJumps(ModuleCJump** jumps, ModuleCJump* start, int endFlag,
                   ModuleCJumpLink** links);
int AddJumpLink(ModuleCJumpLink** links, ModuleCJumpLink* parent, ModuleCJump* jump,
                BCnt* contour);
// The contour the linked cut starts on, with its leads. 0, 1, 10.
int PassCPlanOrder(ModuleCJump* jumps, ModuleCJump** start, int* endFlag, double* inPos,
                   BCntElement** leadIn, double* outPos, BCntElement** leadOut);
// The items of a jump set in cut order (the jumps freed). A set whose
// start gets no leads is dropped with warnings bit 1. 0, 1, 10.
int PassCPlanJumps(ModuleCJump** jumps, ModuleCItem** items);
// The walk over the link tree: each contour cut from where its jump
// arrives, the parent's cut split at every jump. 0, 1, 2 a contour got no
// leads, 3 a parent has no item, 10.
int PassCCollectItems(ModuleCJumpLink* links, double inPos, BCntElement** leadIn, double outPos,
                      BCntElement** leadOut, ModuleCItem** items);
void FreeModuleCJumps(ModuleCJump** jumps);
void FreeJumpLinks(ModuleCJumpLink** links);

// The parameters of the cutting operation (angles in degrees).
struct ModuleCCutParams {
  double shift = 0;
  double correctRadius = 0;
  double cornerAngleA = 0, cornerAngleB = 0;  // MAObk, MAObr
  int clearance = 0;    // offset the contours one by one
  int right_left = 2;   // 0 right, 1 left, 2 by the input contour's sense
  int contbillet = 0;   // the outermost contours are the billet
  int fromOutside = 1;
  int nestMode = 0;
  int oder = 0;
  double cutDistance = 0;
  int jumps = 0;
  int cutFlags = 0;
  double minlength = 0, handcutting = 0;
  int startpoint = 0;
  const BCntElement* startPoints = nullptr;  // point, second point in param/paramIn
  int appRetKinds = 2;
  double lengthAppTang = 0, lengthRetTang = 0, lengthAppNorm = 0, lengthRetNorm = 0;
  double lengthInclin = 0, lengthRetInclin = 0, lengthAngInclin = 0;
  double radius = 0, angl = 0, radiusRet = 0, lengthRetAngl = 0;
  double minRetreat = 0;
  int use_arch = 0;
  const BCntElement* archSegments = nullptr;  // point, end point in param/paramIn
  double arch_thickness = 0;
  int correctMode = 0;
  double length_on = 0, length_off = 0;
};

// The whole cutting operation. The contours' role words are rewritten
// (their elements are kept). 0 success (see the module's warnings), 1 out
// of memory (message 201; also while writing the path) or a failed kerf
// offset (message 811), 10 Esc (message 702).
PASSES_API int PassModuleCCut(BCnt* contours, const ModuleCCutParams& params, BCnt** path);
