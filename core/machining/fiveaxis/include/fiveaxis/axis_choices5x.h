#pragma once
#include "model/entity_data.h"
#include "model/ent_list.h"
#include "model/obj3d.h"
#include "fiveaxis/picks5x.h"
// The directions the 5-axis strategies ask the user for at a curve or
// surface point, and the vectors they stand for: tangents, normals, chords
// and tool axes interpolated along a guide. All result vectors are unit
// vectors (or the fallback named).
namespace zor::fiveaxis {

// 1 for the curve's unit tangent T at t, -1 for -T, 0 cancelled (prompt 137).
int ask_curve_direction(Obj3D* curve, double t);
// At the surface point: 1 / -1 for the arrows -dv / dv (flag 0) or -du /
// du (flag 1), 0 cancelled (prompt 137).
int ask_iso_direction(const PickedSurface5x& at, int flag);
// 1..n: the arrow taken at the curve point at t (prompt 2214), 0
// cancelled. With the surface the five arrows b, du, -du, dv, -dv at the
// curve point's foot on the surface; without it b, a x b, b x a.
int choose_axis_direction(const SurfaceData* s, Obj3D* curve, double t, const Point3d& a, const Point3d& b,
                          int use_surface);
// The direction choose_axis_direction offered under choice, evaluated anew
// at the curve point at t; (0, 0, 1) without surface or curve, or for a
// choice outside the offered ones.
Point3d axis_direction_of_choice(const SurfaceData* s, Obj3D* curve, double t, int choice, const Point3d& a,
                                 const Point3d& b, int use_surface);
// Three frame direction codes asked at the surface point (prompts 2203,
// 2204, 2205 over the arrows N, -N, du, -du, dv, -dv = codes 30, -30, 10,
// -10, 20, -20): the answer to 2204 first, to 2205 second and to 2203
// third; an unanswered question keeps (0, 0, 1)'s component.
Point3d choose_frame_codes(const PickedSurface5x& at);

// sign x the unit surface normal at the foot of the curve point at t;
// (0, 0, 0) when there is none.
Point3d surface_normal_at_curve_point(const SurfaceData* s, Obj3D* curve, double t, double sign);
// sign x the unit tangent at t; (0, 0, 1) without a curve or tangent.
Point3d curve_tangent_signed(Obj3D* curve, double t, double sign);
// From the curve's first point to its last; (0, 0, 1) when the curve
// cannot be sampled or closes on itself.
Point3d curve_chord_direction(Obj3D* curve);
// The tool axis at h of a list of pairs (vector point entity, key point
// entity whose x is the key), keys ascending: linear between the two keys
// round h, the end pair's vector outside them; (0, 0, 1) for an empty list.
Point3d interp_axis_by_key(double h, const EntListNode* list);

}  // namespace zor::fiveaxis
