#pragma once
// The current transform of the 2D library (move, rotate, scale, mirror,
// stretch across a line), its application to points, record values, text
// blocks and dimension geometry, copies of objects through it, and the
// rounding of values to a tenth of the tolerance or of a step.
#include <cstdint>

#include "lib2d/detail.h"

enum TransformKind2D : int32_t {
  kTransformNone = 0,
  kTransformMove = 1,
  kTransformRotate = 2,
  kTransformScale = 3,
  kTransformMirror = 4,
  kTransformStretch = 5,
};

void set_transform_move(double dx, double dy);
void set_transform_rotate(double cx, double cy, double angle);
void set_transform_scale(double cx, double cy, double k);
void set_transform_mirror(double x1, double y1, double x2, double y2);
void set_transform_stretch(double x1, double y1, double x2, double y2, double k);
void set_transform_none();
int32_t get_transform_kind();

void transform_point(double* x, double* y);
void transform_record_values(double* a, double* b, double* c, double* d, double* angle);
void transform_text_block(Text2D* t);
// Every transform moves the points of the geometry; the numbers that are
// lengths in it (the radius kept in a radius dimension) scale with it.
void transform_dimension_geometry(Dimension2D* d);
DetailPoint* create_point_transformed(double x, double y);

// ---- Rounding and angles ----
double round_to_tolerance(double x);
double round_to_step(double x, double step);
void split_degrees(double angle, double* degrees, double* minutes, double* seconds);
