#pragma once
// The working profile of the lathe cutter insert geometry: a forward list
// of nodes made from a machining element chain (each node the end of the
// segment that leads to it, the first the start point), the node edits the
// insert's clipping and nose-centre path make on it, the finishing steps
// (sharp corners for moderate corner arcs, no steps shorter than the 2D
// tolerance) and the way back to an element chain.
#include "contour/records.h"
#include "lathe_primitives.h"

namespace zor2d::lathe {

// Marks a corner arc that the finishing turns into a sharp corner.
constexpr int kCornerArcId = 255;

struct ProfileNode {
  bool mark = false;  // a run-in or run-out node of the nose-centre path
  int id = 0;
  ProfileNode* next = nullptr;
  int kind = 0;       // 0 start point, 1 line, 2 arc
  int direction = 0;  // arcs: +1 counter-clockwise, -1 clockwise
  Vec2 point{0, 0};
  Vec2 centre{0, 0};
  double radius = 0;
};

// One set-up's state: the working profile, the side of the profile the
// tool runs on (+1 left, -1 right of its direction of travel) and the
// corner margin (a corner arc turning by less than pi minus it is
// sharpened).
struct LatheWork {
  ProfileNode* head = nullptr;
  int side = 1;
  double margin = 1.0;
};

ProfileNode* CopyBCntChainToProfile(const BCntElement* first);
BCntElement* ProfileToBCntChain(const ProfileNode* first);
void FreeProfile(ProfileNode* first);

ArcSegment ArcSegmentOf(const ProfileNode* first, const ProfileNode* node);
// The same when the node's predecessor is known (no walk from the first).
ArcSegment ArcSegmentAfter(const ProfileNode* predecessor, const ProfileNode* node);
ProfileNode* NewProfileNode();
ProfileNode* InsertNodeAfter(ProfileNode* node);
ProfileNode* InsertNodeBefore(LatheWork& w, ProfileNode* node);
ProfileNode* PredecessorNode(ProfileNode* from, const ProfileNode* node);
ProfileNode* LastProfileNode(ProfileNode* first);
// 0 the same node, -1 b follows a, 1 b lies before a.
int ProfileNodeOrder(const ProfileNode* a, const ProfileNode* b);
// Makes b a line when it is an arc; frees the nodes strictly between a
// and b and links a to b.
void RemoveNodesBetween(ProfileNode* a, ProfileNode* b);
void SetNodeLine(ProfileNode* node, Vec2 p);
void SetNodeArc(ProfileNode* node, const ArcSegment& s);
void TranslateProfile(ProfileNode* first, Vec2 d);
void RotateProfileAbout(ProfileNode* first, Vec2 centre, double angle);
void RotateArcSegmentAbout(ArcSegment& s, Vec2 centre, double angle);

// Replaces every corner arc (id 255) by the two tangents meeting at their
// crossing; parallel tangents leave the arc.
void SharpenCornerArcs(const LatheWork& w, ProfileNode* first);
// Drops every node within the 2D tolerance of the one before it in x and
// y; the first stays.
void DropShortSteps(LatheWork& w);

}  // namespace zor2d::lathe
