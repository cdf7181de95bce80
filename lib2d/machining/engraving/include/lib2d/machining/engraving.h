#pragma once
// The tool's path over the marked objects of the detail, written into the
// text toolpath the caller has opened: contours and free elements followed
// by the contour path writer, points visited, texts engraved stroke by
// stroke, each object taken once, in pick order or by a nearest-object
// search from the tool's position.
struct Contour2D;
struct Element2D;
struct ObjectList2D;
struct Text2D;

namespace zor2d {

// What a search found: 0 nothing left, 1 a contour, 2 an element, 3 a text.
struct EngraveCandidate {
  int kind = 0;
  void* object = nullptr;
  double inX = 0, inY = 0;    // entry
  double outX = 0, outY = 0;  // exit
};

// The engraving state of one command.
struct EngraveState {
  int mode = 0;            // 0 chain from the last exit, 1 nearest to the start, 2 from the last entry
  int tangential = 0;      // a turn of the tool costs
  double threshold = 0;    // degrees: turns below it cost nothing
  double x = 0, y = 0;     // the tool's position
  double direction = 0;    // the tool's direction, degrees
};

int NextObjectNearest(const EngraveState& s, EngraveCandidate* c);
int NextObjectNearestStart(const EngraveState& s, EngraveCandidate* c);
int NextObjectTangential(const EngraveState& s, EngraveCandidate* c);
int NextObjectDrill(const EngraveState& s, EngraveCandidate* c);
int NextElementNearest(const EngraveState& s, EngraveCandidate* c);
// The cost of entering with a turn: hypot(distance, turn), a turn below
// the threshold (degrees, folded into -180..180) costing nothing.
double TangentialCost(double distance, double turn, double threshold);

// 1 when every object was written, 0 after Esc or a path that could not
// be written. Modes 0 and 2 hand the final position back in (x, y).
int EngraveObjects(int mode, int tangential, double threshold, double* x, double* y, ObjectList2D* picks,
                   int* pointsMode);
// The strokes of one text; nothing when its font cannot be loaded. 0 when
// a curve of it could not be written (the toolpath lacks that stroke).
int EngraveTextStrokes(Text2D* text);
// Chains the marked free elements into new contours from (x, y); 1.
int ChainElementsToContours(double* x, double* y);

}  // namespace zor2d
