#pragma once
#include "contour/export.h"
// The records of the 2D contour engine: contour heads, their element chains,
// regions (an outer contour with its islands) and crossing records, with the
// operations that create, link, copy and free them.
//
// A contour list is a chain of heads linked through `next`; an element chain
// is a doubly linked chain of elements. Element k (k >= 1) describes the
// segment from the point of element k-1 to its own point: a line when
// `arcDir` is 0, else an arc on (cx, cy, radius). The first element holds only
// the start point. Records are allocated zero-filled, one allocation each, and
// freed with the Free* functions below.
//
// Results: 0 success, 1 out of memory, unless a function says otherwise.
#include <cstdint>

struct BCntElement {
  // The fields a walk along the chain reads come first, within 64 bytes.
  BCntElement* prev;
  BCntElement* next;
  double x, y;        // the point: end of the segment that leads here
  double cumLength;   // arc length from the chain's start to this point
  int id;             // element id; the move code in path lists
  int kind;           // 0 start point, 1 line, 2 arc (other codes in path lists)
  int arcDir;         // 0 line, +1 counter-clockwise arc, -1 clockwise arc
  int pointFlag;
  int codeIn;         // side code of the incoming segment
  int codeOut;        // side code of the outgoing segment
  double z;
  double cx, cy;      // arc centre
  double radius;      // arc radius
  // Three values attached to the point. The 2D library keeps the element's
  // second point in `param` and `paramIn`.
  double param;
  double paramIn;     // value on the incoming side of the point
  double paramOut;    // value on the outgoing side of the point
  void* linkIn;       // link of the incoming segment (never followed here)
  void* linkOut;      // link of the outgoing segment
  std::intptr_t pointLink;
  // Two links attached to the segment that leads here; they travel with the
  // arc data. The 2D library keeps its arc record link in `segLink1` and its
  // point bucket link (the box record of a run of points) in `segLink2`.
  void* segLink1;
  void* segLink2;
};

struct BCnt {
  int id;
  BCnt* next;
  BCntElement* first;
  BCntElement* last;
  int closed;         // 1 when the end lies strictly within tolFar of the start
  void* owner;        // object the contour belongs to or derives from
  std::intptr_t tag;  // word free for the owner of the list; copied by cloning
  double xmin, xmax, ymin, ymax;
  void* source;       // drawing object the 2D library built the contour from
  double value1;      // contour value taken over from a 2D contour entity
  double value2;
  void* sourceLink1;  // two further links into the source drawing object
  void* sourceLink2;
};

// An outer contour with its islands. `level`: the nesting level (1 at the
// top) for regions made by grouping; a sign for combination results.
struct BCntRegion {
  BCnt* outer;              // one-head list; null for the whole plane
  BCnt* islands;            // contour list of the holes
  BCntRegion* enclosing;    // region in one of whose islands this one lies
  BCnt* hole;               // the island of `enclosing` it lies in
  int level;
  BCntRegion* next;
};

// One crossing of two contours, element chains or piece groups (sides A and B).
struct CrossNode {
  union { void* refA; BCnt* contourA; };  // side A: first element or contour head
  union { void* refB; BCnt* contourB; };
  double posA;   // arc-length position along side A
  double posB;
  double xA, xB;
  double yA, yB;
  union { int stateA; int kindA; };  // -1 from the searches; side codes; visit states
  union { int stateB; int kindB; };
  CrossNode* next;
  CrossNode* prev;
};

// Monotone node: the nodes of a chain are the points where it turns in y and
// its end; the piece between consecutive nodes is monotone in y.
struct MonotoneNode {
  double x, y;
  double position;
  BCntElement* chain;  // first element of the chain the node lies on
  int direction;       // 1 y rises, 2 falls, 0 ignore the piece ending here
  MonotoneNode* next;
};

CONTOUR_API int AddBCnt(BCnt** cursor, int id, BCntElement* first, BCntElement* last, int closed);
CONTOUR_API int AddBCntElement(BCntElement** cursor, int id, int kind, int arcDir, double x, double y,
                   double z, double cx, double cy, double radius, double param,
                   double paramIn, double paramOut, double cumLength);
// Copies of a chain, or of its elements from `first` to `last` (null: to the
// end); `end`, where given, takes the copy's last element (null with no
// copy), which the copying reaches anyway.
CONTOUR_API int CopyBCntElements(const BCntElement* source, BCntElement** out, BCntElement** end = nullptr);
CONTOUR_API int CopyBCntElementRange(const BCntElement* first, const BCntElement* last, BCntElement** out,
                         BCntElement** end = nullptr);
CONTOUR_API void FreeBCntList(BCnt** list);
CONTOUR_API void FreeBCntElements(BCntElement** chain);
CONTOUR_API void FreeCrossNodeList(CrossNode** list);

// Frees one head with its element chain (not the heads after it).
CONTOUR_API void FreeBCnt(BCnt* head);
// Unlinks the head from the list (not freed) and clears its next link;
// returns it, or null when it is not on the list.
CONTOUR_API BCnt* RemoveBCnt(BCnt* head, BCnt** list);

// Small helpers used throughout the engine.
CONTOUR_API int CountElements(const BCntElement* chain);
CONTOUR_API BCntElement* LastElement(BCntElement* chain);
inline double ChainLength(const BCntElement* chain) {
  const BCntElement* e = chain;
  if (!e) return 0.0;
  while (e->next) e = e->next;
  return e->cumLength;
}
