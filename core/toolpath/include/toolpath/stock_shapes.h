#pragma once
// The entities of the stock: the box outline, the preview of a box (its
// edges and, in shaded display, its faces), the outline curves of a prism
// stock and the box of an entity list. Every entity made here is a new
// pending entity; the functions that return a list leave nothing behind
// when they fail.
#include "model/ent_list.h"
#include "model/obj3d.h"

extern "C" {

// Closed polyline of five points round the box's bottom rectangle at z 0:
// (min x, min y), (min x, max y), (max x, max y), (max x, min y) and back.
Obj3D* BlockOutline(const double min[3], const double max[3]);
// The box of all entities of the list (the union of their stored extents);
// 0 for an empty list (the corners are left alone).
int ListExtent(const EntListNode* list, double min[3], double max[3]);
// A ruled surface between the lines a1-a2 and b1-b2 (each made a straight
// spline) put at the head of the list; 1 done, 0 when a step failed.
int AddRuledFace(EntListNode** list, const double a1[3], const double a2[3], const double b1[3], const double b2[3]);
// The preview of a box: a polyline of 16 points along its twelve edges and,
// in shaded display, its six faces; colour 6 and the marker bit, drawn at
// once (or marked for shading). Null on failure.
EntListNode* BuildStockPreview(const double min[3], const double max[3]);
// Deletes the listed entities and frees the list.
void FreeStockEntities(EntListNode** list);
// The box of the stock while its preview is shown, for the scene extents
// (in view coordinates from its eight corners when in_view is set): 1, or 0
// when no stock is shown.
int StockBlockExtent(double min[3], double max[3], int in_view);

}  // extern "C"

namespace zor::toolpath {

// Diagonals up to this length make a degenerate box.
inline constexpr double kStockBoxEpsilon = 1.1920928955078125e-7;
// The closing tolerance of outline curves.
inline constexpr double kOutlineClosingTolerance = 0.05;

// Where a definition starts: the stored box when the auto-size flag is off
// and the stored box is not degenerate, else the given corners.
void stock_start_box(double min[3], double max[3]);
// The box shown as the stock (null clears it).
void set_shown_stock_box(const double min[3], const double max[3]);

// The circle through three points as a closed spline of four cubic
// quarters; null when the points are collinear or memory ran out.
Obj3D* circle_through_points(const double p1[3], const double p2[3], const double p3[3]);
// -1 when the closed curve runs clockwise seen from +z (the stock outline
// runs counter-clockwise), else 1.
int outline_orientation(const Obj3D* curve);
// The outline a picked curve gives: a copy, made a spline (from a line,
// polyline or point chain), closed by a straight cubic piece when its end
// lies farther than the tolerance from its start, turned counter-clockwise,
// its extent updated. Null on failure.
Obj3D* stock_outline_of(Obj3D* curve, double closing_tolerance);
// A copy of a spline with every point at height z.
Obj3D* spline_at_height(Obj3D* spline, double z);
// A ruled surface between two splines, its display lines made; null on
// failure.
Obj3D* ruled_surface_between(Obj3D* first, Obj3D* second);
// Preview colour and marks on a new entity, and its drawing.
void show_as_stock(Obj3D* entity);

}  // namespace zor::toolpath
