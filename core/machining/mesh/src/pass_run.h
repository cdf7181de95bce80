#pragma once
// One run of a mesh pass engine: the guide, the sample under test with the
// last accepted one, and the buffers of the section being built. Shared by
// the steps of the run (guide, drop, step control, recording, sections).
#include <vector>

#include "mesh/pass_engine.h"

namespace zor::mesh {

// The guide of the second engine: a segment in space.
constexpr int kGuideSpace = 3;
// No run of samples is open (the run count's "none").
constexpr int kNoRun = -1;

// Sets a flag of the machining state for the length of a run and puts the
// value it had back on every way out.
class StateFlagScope {
 public:
  StateFlagScope(int MachiningState::*flag, int value) : flag_(flag), kept_(MeshMachining().*flag) {
    MeshMachining().*flag_ = value;
  }
  ~StateFlagScope() { MeshMachining().*flag_ = kept_; }
  StateFlagScope(const StateFlagScope&) = delete;
  StateFlagScope& operator=(const StateFlagScope&) = delete;

 private:
  int MachiningState::*flag_;
  int kept_;
};

// What the step control compares between a trial and the last accepted
// sample: the surface normal and the contact's code, mesh and facet.
struct SampleContact {
  MeshPoint N{1.0, 1.0, -1.0};
  int kind = -100, mesh = -1000, facet = -1000;
};

// The arrays a run fills and the stamps of its height queries: the
// machining state's own for a run in the command's thread, a worker's for
// a pass of a batch (PassWorker).
struct PassArrays {
  Item32Array* results;
  PointArray* resultContacts;
  int* resultCount;
  Item32Array* section;
  PointArray* sectionContacts;
  Item32Array* run;
  PointArray* runContacts;
  PointArray* facetPoints;
  int** stamps;
  int* stamp;
  int stampMeshes;
};
// Those of the machining state.
PassArrays StateArrays(MachiningState& s);

// The flags of the engines as a run reads them, taken when it starts: a
// pass of a batch keeps those of its entry while the command's thread
// runs other passes.
struct PassFlags {
  int clipAtTop = 0;
  int edgeContactCheck = 0;
  int simplify = 1;
  int outputMode = 2;
};
PassFlags StateFlags(const MachiningState& s);

struct PassRun {
  PassRun(MachiningState& state, const PassArrays& arrays, const PassFlags& flags)
      : s(state), work(arrays), flags(flags) {}
  MachiningState& s;
  PassArrays work;
  PassFlags flags;
  // Where the pieces go: null, the result lists as entities; else these
  // pieces, in the order of the pass.
  std::vector<PassPiece>* capture = nullptr;

  // The guide: kind, ends, arc and length.
  int guide = kGuideSegment;
  MeshPoint a{0.0, 0.0, 0.0}, c{0.0, 0.0, 0.0};
  Obj3D* curve = nullptr;
  MeshPoint centre{0.0, 0.0, 0.0};
  double radius = 0.0, startAngle = 0.0, totalAngle = 0.0;
  double L = 0.0, Hmax = 0.0;
  // The second engine: the rise allowed above the segment and the lift
  // e0 = Allowance + Accuracy.
  double rise = 0.0, e0 = 0.0;
  MeshPoint spaceA{0.0, 0.0, 0.0}, spaceB{0.0, 0.0, 0.0};  // its segment
  // Heights meaning "no contact" and the lowest result height.
  double noContact = 0.0, floorLimit = 0.0;
  // What a recorded point's height gets when it enters the section.
  double lift = 0.0;

  // The sample under test: distance along the guide, step, position.
  double dist = 0.0, dist0 = 0.0, h = 0.0;
  double x = 0.0, y = 0.0, t = 0.0;
  double line = 0.0;  // the second engine's segment height lowered by e0
  double z = 0.0, zp = 0.0;
  double chord = 0.0;  // of the step just tried
  int counter = 0;     // samples of the section
  MeshPoint contact{0.0, 0.0, 0.0};
  SampleContact now;       // of the trial
  SampleContact accepted;  // of the last accepted sample, to which a halved trial returns
  int found = 0;
  bool touched = false;  // some trial of the run touched a facet

  // The section buffer, the thinning run and its anchor.
  int sectionCount = 0;
  int runCount = kNoRun;
  Item32 anchor{0.0, 0.0, 0.0, 0.0};
  int firstUnemitted = 0;
};

// Runs the engine of the guide set up in r (steps 1 to 9): its status.
int RunPass(PassRun& r);
// Sets up the first and the second engine's run: the guide and the
// heights of no contact.
void SetUpPass(PassRun& r, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Obj3D* curve, int kind);
void SetUpPass2(PassRun& r, const MeshPoint& a, const MeshPoint& b, double rise);

// ---- The guide (pass_guide.cpp)
// Sets up the guide of MeshPassEngine; an arc whose points are collinear
// or too close becomes the segment a->c.
void SetUpGuide(PassRun& r, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, Obj3D* curve, int kind);
// The second engine's guide: the segment a->b in space.
void SetUpSpaceGuide(PassRun& r, const MeshPoint& a, const MeshPoint& b);
// Plan position of the guide at distance d (no end handling).
void GuidePoint(const PassRun& r, double d, double* x, double* y);
// Position, t (and line height) of the trial at r.dist; at or past the
// end the guide's end point with t = 1 and dist = L.
void TrialPosition(PassRun& r);

// ---- Step control (pass_steps.cpp)
// True when the trial is accepted (it becomes the accepted sample); a
// refused trial has been halved and its contact state set back.
bool AcceptTrial(PassRun& r);
// The step after an accepted sample other than the first of its section.
void GrowStep(PassRun& r);

// ---- Recording and sections (pass_record.cpp)
// 0 go on; 1 the section ends here; -1 out of memory.
int RecordSample(PassRun& r);
// Closes the section: floor clamp, top clip and the pieces into the
// lists. 0, or -1 when a piece could not be kept (the lists are emptied).
int EndSection(PassRun& r);
// Deletes every polyline of both lists and frees their nodes, or empties
// the captured pieces.
void DropResults(PassRun& r);
void DropResults(MachiningState& s);
// The two-point piece a-b: at the front of PassPolylines, or captured. 0,
// or -1 when it could not be kept (nothing of the run is then: both lists
// emptied).
int KeepSegment(PassRun& r, const MeshPoint& a, const MeshPoint& b);

// The positions of n records with the surface normal at each contact; a
// vertical move gets its foot point twice, so that the normal of its upper
// end runs along it and the normal changes at its foot. pos and second
// hold 2n points; returns the points written.
int PassNormalPoints(const Item32* results, const MeshPoint* contacts, int n, MeshPoint* pos, MeshPoint* second);
// The points of a piece of n records as EmitPassPolylines makes them
// (mode 3: the contacts beside the positions; else the normals). pos and
// second hold 2n points; returns the points written.
int PiecePoints(const Item32* results, const MeshPoint* contacts, int n, int outputMode, MeshPoint* pos,
                MeshPoint* second);

}  // namespace zor::mesh
