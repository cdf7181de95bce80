#pragma once
// The working records and state of pass module B, shared by its stages:
// the run with its loop trees, the entries, the links and the emission.
#include "passes/pass_module_b.h"
#include "contour/records.h"
#include "contour/stretches.h"

struct PassBLoop {
  int group;           // 1-based group number (a nesting key while the first group is nested)
  int tree;            // 1-based tree number
  int loopCount;       // root: 1 + the loops of its tree
  int topGroup;        // root: the largest group number in its tree
  PassBLoop* startLoop;        // root: where the machining of the tree begins
  BCntElement* startVertex;    // root: vertex of the start loop where the entry arrives
  double p1x, p1y, p2x, p2y, p3x, p3y;  // root: entry points
  int entrySense;      // root: sense of an arc entry
  int entryKind;       // root: 0 plunge, 1 ramp, 2 arc (the entry it could take)
  int island;          // attached as an island or nested in a loop of its own group
  int orientation;     // ContourOrientation of the contour; -1 for 0
  int linkState;       // 0 free, 1 adopted by a sibling, 2 on a start chain, 3..5 transient
  int runState;        // 0 not run, 1 entered at its link vertex, 3 elsewhere, 2/4 finished
  BCntElement* chain;  // the loop's own copy of the contour
  PassBLoop* parent;
  PassBLoop* firstChild;
  BCntElement* linkVertex;        // vertex of this loop where its link attaches
  BCntElement* parentLinkVertex;  // vertex of the neighbour where the link arrives
  PassBLoop* nextSibling;
  PassBLoop* prevSibling;
  PassBLoop* nextInGroup;
};

struct PassBParams {
  int tag, mode, sense;
  double diameter, cornerTerm, spareDistance;
  int spareValue;
  double step, startX, startY, rampX, rampY, allowance, entrySize;
};

struct PassBEntry {
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0;
  int sense = 1;
};

// An area left uncut because no entry fits into its tree.
struct PassBSkipped {
  double x, y;   // a point of the area (the tree's first vertex)
  double area;   // mm^2 enclosed by the tree's outer loop
};
inline constexpr int kPassBSkippedKept = 32;  // areas kept for the caller; more are counted

struct PassBState {
  PassBParams given{};
  PassBParams work{};
  double radius = 0.0;           // clearance radius R
  const BCnt* clearance = nullptr;
  // The clearance contours cut into pieces once a run: the clearance tests
  // of the links and entries ask about them again and again.
  PieceItem* clearancePieces = nullptr;
  PassBLoop* clearanceCopies = nullptr;
  PassBLoop* groups = nullptr;   // groups by nextInGroup; a group's loops from its firstChild
  PassBLoop* roots = nullptr;    // chain of roots by nextSibling
  PassBLoop* skippedRoots = nullptr;  // roots no entry fits into, by nextSibling
  double percent = 0.0;
  double stageEnd = 0.0;
  int stackCapacity = 0;
  int stackTop = -1;
  PassBLoop** stack = nullptr;
  PassBLoop* startRoot = nullptr;
  PassBLoop* startLoop = nullptr;
  BCntElement* startVertex = nullptr;
  int filterOn = 0;
  double filterDistance = 0.0;
  int cleanUpOff = 0;            // 1: no clean-up of the material the layers left
  int skippedCount = 0;
  PassBSkipped skipped[kPassBSkippedKept]{};
};

extern PassBState& gPassB;

// Inner answer of the link helpers: no vertex to link at (the callers turn
// it into the module's 6 or leave the loop to a later stage).
inline constexpr int kPassBNoLinkInner = 106;

// Status of a planned straight move: 1 clear, 0 too close, 2 out of memory, 10 Esc.
int PassBSegmentClear(double x1, double y1, double x2, double y2);
int PassBReport();                 // progress at the current percent; 10 on Esc
int PassBAdvance(double amount);   // percent += amount (below the stage end), report
int PassBFinishStage();            // percent = stage end, report
int PassBStackPush(PassBLoop* loop);
PassBLoop* PassBStackPop();
// Depth-first order of a tree (the root first).
int PassBTreeLoops(PassBLoop* root, PassBLoop*** loops, int* count);

PassBLoop* PassBRootOf(PassBLoop* loop);
void PassBRotateChain(PassBLoop* parent, PassBLoop* child);
void PassBUnlinkChild(PassBLoop* child);
void PassBPushFrontChild(PassBLoop* parent, PassBLoop* child);
void PassBNearestPoint(double x, double y, const BCntElement* chain, double* dist, double* px,
                       double* py, double* pos, BCntElement** element);
int PassBSplitAt(BCntElement* chain, double pos, BCntElement** vertex);
// Running sense of a loop: true when it runs against its element order.
bool PassBReversed(const PassBLoop* loop);

// The run's stages up to the trees (each returns the module's status).
void PassBFreeLoops();
int PassBPrepare(BCnt* clearance, BCnt* loops);
int PassBCornerSpikes();
int PassBNestFirstGroup();
int PassBAttachGroups();
int PassBClassifyLoops(PassBLoop* parent);
int PassBNestSiblingsAll();
int PassBNumberTrees();

// Entries (start loops and entry moves).
int PassBStartPoint();
int PassBStartEntry(PassBLoop* loop, PassBEntry* out, double* dist, BCntElement** element);
int PassBLinkLoops(PassBLoop* root, PassBLoop* loop, PassBEntry* out, BCntElement** vertex);
int PassBLinkMove(double ax, double ay, PassBLoop* loop, PassBEntry* out);
int PassBEntryClearance(double fx, double fy, double* tx, double* ty);
int PassBEntryPoint(PassBLoop* loop, int kind, PassBEntry* out, BCntElement** vertex);
int PassBChooseStartLoops();

// Links between loops.
int PassBChainNested();
int PassBChainSiblingsAll();
int PassBChainSiblings(PassBLoop* loop);
int PassBLinkRemaining();
int PassBLinkPoint(double ax, double ay, BCntElement** vertex, PassBLoop* loop, double nx,
                   double ny, double npos, BCntElement* nelement, double dist, bool test);

// Entry kind of a mode: 2 arc (bit 16), 1 ramp (bit 1), else 0 plunge.
int PassBEntryKindOf(int mode);
// Trees no entry fits into: recorded, reported, and left out of the path.
int PassBSkipUnenterable();

// Clean-up: cutting moves through the material the layers left.
int PassBCleanUp();

// Emission.
int PassBEmit(BCnt** path);
// A straight move from the path's last point: a cut (code 0, kind 1) when it
// keeps clear of the clearance contours, else a link move (-4). 0 or 9.
int PassBMoveTo(double x, double y);
int PassBEmitRun(PassBLoop* loop, BCntElement* from, BCntElement* to, bool reversed);
int PassBEmitLoop(PassBLoop* loop, BCntElement* vertex, bool reversed);
