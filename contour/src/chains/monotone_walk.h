#pragma once
// The walk of MonotonePieces one element at a time, for a walk over a long
// chain that files more than its monotone pieces: the chain is read once
// (not installed).
#include "contour/records.h"

// The nodes a monotone walk has made so far.
struct MonotoneNodeList {
  MonotoneNode* first = nullptr;
  MonotoneNode* last = nullptr;
  const BCntElement* chainRef = nullptr;  // stored in the nodes the walk makes
  // Room the caller lends for the first nodes, which take no allocation;
  // the rest are allocated one by one.
  MonotoneNode* room = nullptr;
  int roomLeft = 0;

  // Adds a node, or moves the last one when it has the same direction.
  bool Add(double x, double y, double pos, int dir);
  bool Append(double x, double y, double pos, int dir, const BCntElement* chain);
};

// MonotonePieces(chain, out) as: MonotoneWalk w(chain); w.Step(e) for every
// element e after the first, in chain order; w.Finish(out).
class MonotoneWalk {
 public:
  explicit MonotoneWalk(const BCntElement* chain);
  // The same, its first `roomSize` nodes made in `room`, which outlives
  // it: for a caller that reads the nodes where the walk keeps them
  // (Finish(const MonotoneNode**)) rather than taking them over.
  MonotoneWalk(const BCntElement* chain, MonotoneNode* room, int roomSize);
  ~MonotoneWalk();  // frees the nodes Finish did not hand out
  MonotoneWalk(const MonotoneWalk&) = delete;
  MonotoneWalk& operator=(const MonotoneWalk&) = delete;
  // False when memory ran out; the walk then makes nothing more.
  bool Step(const BCntElement* e);
  // 0 with the nodes in `out`, or 1 when memory ran out (out null).
  // Not for a walk given room.
  int Finish(MonotoneNode** out);
  // The same, the nodes staying the walk's: read while it lives.
  int Finish(const MonotoneNode** nodes);

 private:
  bool Close();
  MonotoneNodeList nodes_;
  int d_ = 0;
  double px_ = 0, py_ = 0, s_ = 0;
  const BCntElement* lastEl_ = nullptr;
  bool failed_ = false;
  int roomSize_ = 0;
};
