#pragma once
// What the OpenGL drawing, selection and context files share: the thin
// wrappers over OpenGL calls and the polygon buffer of the shaded meshes.
#include <GL/gl.h>

#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::model::gl {

void line_strip(const double* points, int n);
void polygon_arrays(int on);
void polygon(const double* points, int n);
void shaded_arrays(int on);
void shaded_polygon(const double* points, const double* normals, int n);
void set_color(int colour);
void set_line_width(int k);
void lighting(int on);
void depth_test(int on);
void blend_curves(int on);
void blend_transparent(int on);
void overlay_begin();
void overlay_end();
void draw_axis_symbol();
void draw_buffer(int back);
void finish();
void swap();
void new_list(int n);
void call_list(int n);
void delete_list(int n);
void set_projection(int width, int height, const double window[4], double radius);
void clear();
void draw_background(const double window[4]);
void set_material(int palette_colour);

// The polygon of a display mesh as drawn: consecutive repeats and a
// closing repeat dropped. Fewer than 3 corners: no polygon.
struct Polygon {
  std::vector<double> xyz, normals;
  int n = 0;
};
void clean_polygon(int n, const double* xyz, const double* normals, Polygon& out);

// Entities of the model and pending lists, in order.
template <class Visit>
void for_each_entity(Visit visit) {
  for (EntityList* list : {&model_list(), &pending_list()})
    for (Obj3D* e = list->head; e; e = e->next) visit(e);
}

}  // namespace zor::model::gl
