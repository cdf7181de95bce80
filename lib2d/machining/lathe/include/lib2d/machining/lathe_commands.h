#pragma once
// The turning commands of the milling group on a lathe drawing (x the
// spindle axis, y the radius): an axial hole drilled, the part profile
// finished, and the zone between stock and part roughed. Each writes the
// work file "path.tmp" in the binary toolpath form.
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/path_element.h"

struct BCnt;
struct BCntElement;

namespace zor2d {

// Element ids of the lathe paths: the start element, an element of the
// part contour, an approach or retract element.
inline constexpr int kLatheStartId = 0, kLathePartId = 2, kLatheApproachId = 3;

// The two points of the hole; false when the hole does not run the way
// its approach goes (towards smaller x with AppRet 0, larger x with 1).
bool LatheDrillPoints(const LatheDrillStrategy& s, double p1[2], double p2[2]);
// The lathe cutter record of the drill: edge angles from the point angle.
LatheTool LatheDrillCutter(const DrillTool& tool, const LatheDrillStrategy& s);
// The shifts of the reference point from the nose centre by shape and
// orientation (shape 1 none, shape 2 by the nose radius, else as typed).
void LatheTipShifts(const LatheTool& t, double* dx, double* dy);
// The insert position handed to the nose-centre path.
int LatheInsertCase(const LatheTool& t);
// Writes the cutter record as record (2,3).
int WriteLatheCutterRecord(const LatheTool& t);
int ReadLatheCutterRecord(LatheTool* t);

// The roughing defaults of the first and second direction (#5, #6) and
// of the choices #3 and #7 from the tool.
void LatheRoughDefaults(const LatheTool& t, int* r3, int* r5, int* r6, int* r7);

// The path of the insert's reference point along a part profile: the
// nose-centre path at the nose radius plus the allowance on the side
// (+1 or -1) of the profile, moved by the tip shifts; false when empty.
bool LatheReferencePath(const LatheTool& t, const BCntElement* profile, int side, double allowance,
                        PathElementChain* out);

// The ids of a lathe path (the start 0, the part's elements 2) with the
// approach from a start point and the retract to an end point (id 3),
// when given.
void MarkLathePath(PathElementChain& chain, const double* start, const double* end);
// Moves every point and arc centre of an element chain.
void ShiftElementChain(BCntElement* first, double dx, double dy);

// Lathe contour finishing. With a stored toolpath's name its cutter and
// settings (and, from_file, its part contour) are the starting values;
// the dialogs and picks can be skipped. The result value (1 after a pick)
// when "path.tmp" was written, else 0.
int LatheContourRun(const char* name, bool skip_cutter, bool skip_dialog, bool from_file);

// The kind of any toolpath file: a binary file's kind word, 20 for the APT
// form, for the text form 2 (tool axis), 1 (3D feed) or 0 (2D) by its
// first feed move; 1 when known.
int GetToolpathFileKind(const char* path, int* kind);
// 1 and the kind word of a readable binary toolpath, which stays open for
// reading; else 0 (kind 0).
int ReadBinaryToolpathKind(const char* path, int* kind);
// A binary toolpath's kind and lathe values (-16 for a finishing path
// with the switch of its record (3,4) set); 1 when it holds a cutter.
int ReadBinaryLatheValues(const char* path, int* kind);
// The same reading and the file's move chain as a new contour of the
// machining-contour builder (expected empty); null when there is none.
BCnt* ReadBinaryToolpathContour(const char* path, int* kind);
// The header comment of a closed binary toolpath, at most 80 characters.
int WriteBinaryToolpathComment(const char* path, const char* text);
// Lathe roughing: the cutter, the roughing dialog, the picks of the part,
// the stock and the start point, then the passes; 1 when "path.tmp" holds
// them. With a stored roughing toolpath's name its cutter and values (and,
// from_file, its part, stock and start point) are the starting values;
// the dialogs can be skipped.
int LatheRoughingRun(const char* name, bool skip_cutter, bool skip_dialog, bool from_file);
// A chain of its own copied from the machining-contour builder's first
// contour (ids, kinds and points; arc data of arcs only), up to the start
// of the next contour; 1, or 0 when out of memory (nothing is kept).
int CopyFirstContourChain(BCntElement** out);
// Runs the lathe command of a chosen stored lathe toolpath again from its
// values; 1 when one was chosen and read.
int RecomputeLatheToolpath();

}  // namespace zor2d

extern "C" {
int LatheContourCommand(int);
// 1 when "path.tmp" was written with the roughing passes, else 0.
int LatheRoughingCommand(int);
// -1 the dialog was cancelled, 0 failed, 1 the path was written.
int LatheDrillingCommand(int);
// A point picked with the prompt: its x (and y); 1 picked, 0 cancelled.
int PickCoordinateX(int prompt, double* x);
int PickCoordinateXY(int prompt, double* x, double* y);
}

void Zor2DRegisterLatheCommands();
