#pragma once
// The detail's record stream: the .det file (with header and level table)
// and the same records embedded in the core's model file.
#include <cstdio>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"

// Reads a .det file into the detail. merge 0 replaces the detail's content,
// merge 1 adds the file's content to it. Returns the detail, or null when
// the file cannot be opened or the read fails or stops short of the end
// record; then the detail and the library's settings are as before.
ZOR2D_API Detail* read_detail(Detail* d, const char* path, int merge);
// Reads the embedded form from the model file (Readf); 1 done, 0 failed.
int read_detail_embedded(Detail* d);
// The reason of the last failed read ("" after a good one).
const std::string& last_detail_read_error();

// Writes the file form: 0, or the error number shown (101 cannot open,
// 801 write failure). The new file is written beside the old one and
// replaces it only when complete; the previous file is kept as ".bak".
ZOR2D_API int write_detail(Detail* d, const char* path);
// Writes the embedded form through Writef: 1 every line written, else 0.
int write_detail_embedded(Detail* d);
// The marked objects of the detail and the blocks chained after it.
int write_detail_selection(Detail* d, const char* path);
// The given first line, then the marked objects, without settings.
int write_marked_objects(Detail* d, const char* path, const char* first_line);
// The file form with header into an open file; deleted objects purged first.
int write_detail_to_file(Detail* d, std::FILE* f);

void set_keep_levels(int flag);

// ---- Line tools over an open text file (the cutter memory's punch outlines) ----
void set_detail_read_file(std::FILE* f);
void set_detail_write_file(std::FILE* f);

// An element of a machining contour as the punch-outline records carry it.
struct PunchElement2D {
  int kind;  // 0 start point, 1 line, 2 arc
  double x, y;
  int arc_mark;
  double cx, cy, r;
};
// Receives the outline read: a new contour, then its elements.
struct PunchOutlineSink2D {
  virtual ~PunchOutlineSink2D() = default;
  virtual void new_contour() = 0;
  virtual void add_element(const PunchElement2D& e) = 0;
};
// Reads one 81 record; 1 when the code line held 81.
int read_punch_outline(PunchOutlineSink2D& sink);
// Reads one 82 record; 1 when the code line held 82.
int read_punch_point(double* x, double* y);
void write_punch_outline(const std::vector<PunchElement2D>& outline);
void write_punch_outlines(const std::vector<std::vector<PunchElement2D>>& outlines);
void write_punch_point(double x, double y);

// ---- The detail plane in 3D ----
void set_plane_frame(double nx, double ny, double nz, double xx, double xy, double xz,
                     double ox, double oy, double oz);
void project_to_plane(double x, double y, double z, double* u, double* v);
int project_to_plane_checked(double x, double y, double z, double* u, double* v, double* w);
void set_plane_normal_origin(double nx, double ny, double nz, double ox, double oy, double oz);
void restore_saved_plane();
// Reads "plane.tmp" of the current folder when it exists; 1 when read.
int read_plane_file();
Detail* new_plane_block();
// The kept frame: normal, x axis, y axis, origin.
void get_plane_frame(double n[3], double x[3], double y[3], double o[3]);

// ---- Hooks of the parts of the library built later ----
// Font path of a stroke font name; the text layout of a text and of a
// dimension's text; the background picture's text; the redraw.
struct DetailFileHooks {
  std::string (*resolve_font_path)(const char* name) = nullptr;  // null: the name as given
  void (*layout_text)(Text2D* t) = nullptr;
  void (*layout_dimension_text)(Text2D* t, double upper, double lower) = nullptr;
  // The picture's text when there is a picture (written as record 110).
  bool (*picture_text)(std::string* text) = nullptr;
  // Null text: the detail has no picture.
  void (*set_picture_text)(const char* text, size_t length) = nullptr;
  void (*redraw)() = nullptr;
};
ZOR2D_API DetailFileHooks& detail_file_hooks();
