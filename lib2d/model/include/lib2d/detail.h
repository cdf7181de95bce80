#pragma once
// The detail: one 2D part drawing in memory. A sorted point table whose
// coincident points are shared and counted, and the lists of elements,
// contours, texts and dimensions that refer to those points.
//
// Two rules hold for every object:
//  - deleted but kept: a deleted object keeps its place in its list with its
//    level bit-inverted (0 or negative); such objects count as absent;
//  - hidden: an object whose colour is bit-inverted (negative) is hidden.
#include <cstdint>
#include "lib2d/export.h"

// First 32-bit word of every object record.
enum ObjectKind2D : int32_t {
  kKindElement = 15,
  kKindContour = 16,
  kKindText = 64,
  kKindDimension = 128,
};

enum ElementType2D : int32_t {
  kElemMarker = 0,
  kElemLine = 1,
  kElemArc = 2,
  kElemCircle = 3,
  kElemSpline = 4,
};

// Dimension kinds.
enum DimensionKind2D : int32_t {
  kDimAligned = 6,
  kDimVertical = 7,
  kDimHorizontal = 8,
  kDimAngular = 9,
  kDimRadius = 10,
  kDimDiameter = 11,
};

// Two points closer than this in both coordinates are one point.
inline constexpr double kPointEps2D = 1.1920929e-7;  // 2^-23

struct DetailPoint {
  int32_t id;         // 0 = not numbered; the file reader and writer number 1, 2, 3 ...
  int32_t refcount;   // element ends that use the point
  double x, y;
  DetailPoint* next;  // the next greater point
  DetailPoint* prev;
};

struct SplineNode2D {
  SplineNode2D* next;
  double x, y;        // node point
  double in_x, in_y;  // incoming control point
  double out_x, out_y;  // outgoing control point
};

// Parameter k lies at the (k+1)-th node; one unit per segment. Several
// spline elements may share one node list.
struct SplineData2D {
  double first_param;
  double last_param;
  int32_t node_count;
  SplineNode2D* nodes;
};

struct ArcData2D {
  double inner_x, inner_y;  // a point between the ends: tells the side
  double cx, cy;
  double r;
};

union ElementGeometry2D {
  ArcData2D arc;
  double radius;  // circle
  SplineData2D spline;
};

struct Element2D {
  int32_t kind;       // kKindElement
  int32_t type;       // ElementType2D
  int32_t selected;   // 0, 1, -1 reversed; the file writer keeps its number here
  int32_t level;
  int32_t colour;
  int32_t contour_colour;  // copied from the owning contour while drawn
  int32_t contour_count;   // contours whose member lists hold the element
  Element2D* prev;
  Element2D* next;
  DetailPoint* start;
  DetailPoint* end;
  ElementGeometry2D geom;
};

// A primitive record (kind 1: the parameters of a rectangle, keyway ...) or
// a serial-numbering record of a text (kind 2). Objects may share one
// record; it is freed with its last holder.
enum AttachedRecordKind2D : int32_t { kRecPrimitive = 1, kRecSerial = 2 };

struct AttachedRecord2D {
  int32_t record_kind;  // AttachedRecordKind2D
  int32_t type;         // primitive type, or 200 for a serial record
  int32_t number;       // 0 in memory; numbered and negated only while a stream is written
  int32_t p1, p2;
  double d[7];          // primitive parameters
  char format[32];      // serial format text, at most 30 characters
  int32_t holders;      // objects that refer to the record
};
using PrimitiveRecord2D = AttachedRecord2D;
using TextSerial2D = AttachedRecord2D;

struct Contour2D;
struct ContourLink {
  ContourLink* prev;
  Element2D* element;
  ContourLink* next;
};

struct Contour2D {
  int32_t kind;  // kKindContour
  int32_t selected;
  int32_t level;
  int32_t colour;
  ContourLink* first;
  ContourLink* last;
  Contour2D* prev;
  Contour2D* next;
  DetailPoint* start;  // not counted references
  DetailPoint* end;
  AttachedRecord2D* record;
  double height;  // distance from the work plane along its normal
  double second;  // kept with the height in the file
};

struct FontEntry {
  char name[260];  // stroke-font file path or TrueType face name
  FontEntry* prev;
  FontEntry* next;
  int32_t truetype;
  void* stroke_data;  // loaded stroke font; filled by the font layout
};

// A text; a block of the same layout is embedded in every dimension.
struct Text2D {
  int32_t kind;  // kKindText
  FontEntry* font;
  int32_t selected;
  int32_t level;
  int32_t colour;
  int32_t attribute;   // kept with colour and level in the file
  int32_t layout;      // 1 straight baseline, 2 along an arc
  int32_t per_char_flag;
  double x, y;
  double arc_cx, arc_cy, arc_r;  // radius -1 when not along an arc
  double height;       // negative mirrors across the baseline
  double width;        // character width; negative mirrors along it
  double spacing1, spacing2;
  double slant, angle;  // degrees
  Text2D* prev;
  Text2D* next;
  char* string;        // owned
  signed char* per_char;  // one byte per character, or null; owned
  double laid_length, low_extent, high_extent;  // computed by the layout
  int32_t alignment;   // 0 start, 1 end, 2 middle
  AttachedRecord2D* record;  // serial record or null
  double contour_height;
};

struct Point2D {
  double x, y;
};

struct Dimension2D {
  int32_t kind;  // kKindDimension
  int32_t dim_kind;  // DimensionKind2D
  int32_t selected;
  int32_t colour;
  int32_t level;
  Text2D text;       // embedded; its string is owned by the dimension
  int32_t arrows;    // 1: arrowhead at the first end only
  Dimension2D* next;
  Dimension2D* prev;
  int32_t orientation;  // 0 along the dimension, 1 horizontal, 2 vertical
  double upper_dev, lower_dev;
  AttachedRecord2D* record;
  Point2D pts[5];    // kinds 6..9 use five, 10 and 11 three
  int32_t style[3];
};

struct DrawingSettings2D;
struct DetailContext2D;

struct Detail {
  char name[40];
  DetailPoint* points;
  Element2D* first_element;
  Element2D* last_element;
  Contour2D* first_contour;
  Contour2D* last_contour;
  Text2D* first_text;
  Text2D* last_text;
  Dimension2D* first_dimension;
  Dimension2D* last_dimension;
  Detail* next;  // chain of details (blocks)
  Detail* prev;
  // origin, normal, x-axis direction of the work plane in 3D; a block keeps
  // its six placement numbers in the first six.
  double plane[9];
  double window[4];  // x0, y0, width, height
  // 1 when the detail was read from its plane's record in a model file:
  // its records are written back even while it holds nothing.
  int32_t from_model_file;
  // A plane's drawing: the settings its records were read with or it was
  // last edited with (owned; null until then). See DrawingSettings2D.
  DrawingSettings2D* drawing;
  // The detail's own state while it is edited and after (owned; null until
  // it is first edited). See lib2d/context2d.h.
  DetailContext2D* context;
};

// A reference to any 2D object, as picking, the undo journal, the core and
// macro values hold it.
struct ObjectRef2D {
  int32_t kind;       // ObjectKind2D, 0 = none
  void* object;
  void* sub_object;
  int32_t selected;
  double x, y, t;     // picked point and parameter
};

// ---- Module state ----
Detail* current_detail();
ZOR2D_API void set_current_detail(Detail* d);
// The detail the 2D mode edits (its settings are the module's); null in
// the 3D mode.
Detail* edited_detail();
void set_edited_detail(Detail* d);
// A plane drawing's own settings: taken from the module (keep), put into
// the module (apply, when it has them), dropped with the detail (release).
void keep_drawing_settings(Detail* d);
void apply_kept_drawing_settings(const Detail* d);
void release_drawing_settings(Detail* d);
Detail* first_chain_detail();
ZOR2D_API Detail* last_chain_detail();
int detail_changed();
void set_detail_changed(int flag);
// Creation date text "dd-mm-yyy" (month from 0, years since 1900) of the
// detail being edited; set by create_detail, written into the file header.
const char* detail_creation_date();
void set_detail_creation_date(const char* text);

// ---- Details and blocks ----
ZOR2D_API Detail* create_detail(const char* name);
ZOR2D_API void new_detail(Detail* d);
Detail* new_block(const char* name, const double placement[6]);
ZOR2D_API void free_block(Detail* d);
ZOR2D_API void delete_detail(Detail* d);
void reset_lookup_cursors();

// ---- Points ----
DetailPoint* create_point(double x, double y);
DetailPoint* append_point(double x, double y);
void release_point(DetailPoint* p);
DetailPoint* find_point_by_id(int32_t id);
DetailPoint* last_point();
// 1 when a is ordered after b (x greater, or x equal and y greater).
int compare_points(const DetailPoint* a, double x, double y);

// ---- Elements ----
Element2D* new_element(int32_t type, const ElementGeometry2D* geom, DetailPoint* start, DetailPoint* end);
void delete_element(Element2D* e);
Element2D* find_element_by_number(int32_t n);
Element2D* next_spline_sharing_data(SplineNode2D* nodes);
SplineNode2D* new_bezier_node(const double point[2], const double incoming[2], const double outgoing[2]);
void free_spline_nodes(SplineNode2D* first);
// Frees a node list unless a spline element of the detail still holds it.
void free_unheld_spline_nodes(Detail* d, SplineNode2D* nodes);
Element2D* last_element();
int detail_has_arcs();

// ---- Contours ----
Contour2D* new_contour();
int add_contour_element(Contour2D* c, Element2D* e);
ContourLink* append_contour_link(Contour2D* c, Element2D* e);
ContourLink* prepend_contour_link(Contour2D* c, Element2D* e);
void set_preferred_start_point(DetailPoint* p);
int remove_contour_end(int at_end, Contour2D* c);
void dissolve_contour(Contour2D* c);
void delete_contour(Contour2D* c);
int contour_has_element(const Contour2D* c, const Element2D* e);
int contour_member_direction(const Contour2D* c, const Element2D* e, int* direction);
Contour2D* last_contour();
int contour_member_count(const Contour2D* c);

// ---- Texts, dimensions, records, fonts ----
Text2D* new_text(const Text2D* block);
void delete_text(Text2D* t);
Dimension2D* new_dimension(int32_t dim_kind, const Point2D geometry[5], const int32_t style[3]);
void delete_dimension(Dimension2D* d);
Text2D* last_text();
Dimension2D* last_dimension();
AttachedRecord2D* new_primitive(int32_t type, int32_t p1, int32_t p2, const double d[7]);
AttachedRecord2D* new_text_serial(int32_t p1, int32_t p2, const char* format);
// Shares a record with one more holder / drops one holder (freed with the last).
void hold_record(AttachedRecord2D* r);
void release_record(AttachedRecord2D* r);
// Replaces the record of a contour, text or dimension (slot of the object).
void attach_record(AttachedRecord2D** slot, AttachedRecord2D* r);

ZOR2D_API FontEntry* get_font(const char* name, int32_t truetype);
FontEntry* find_font(const char* name, int32_t truetype);
FontEntry* last_font();
FontEntry* first_font();
void free_font_list(FontEntry* first);
int current_font_is_truetype();

// ---- Colours ----
int32_t ZorSetDimColor(int32_t c);
int32_t ZorSetTextColor(int32_t c);
int32_t ZorSetConturColor(int32_t c);
int32_t ZorSetLineColor(int32_t c);
int32_t ZorSetArcColor(int32_t c);
int32_t ZorSetMarkerColor(int32_t c);
int32_t ZorSetSplineColor(int32_t c);
int32_t current_dimension_color();
int32_t current_text_color();
int32_t current_contour_color();
int32_t current_line_color();
int32_t current_marker_color();
int32_t current_arc_color();
int32_t current_circle_color();
int32_t current_spline_color();
int32_t current_element_color(int32_t type);

// Default colour settings in the order of the file's colour record:
// texts, contours, markers, lines, arcs, splines, dimensions.
void get_colour_settings(int32_t out[7]);
void set_colour_settings(const int32_t in[7]);
// Default settings and running colours as at start.
ZOR2D_API void reset_colour_state();

// ---- Deletion of everything marked ----
void purge_deleted_entities(Detail* d);
