// The core link of the 2D library: the entries the core calls on the
// detail of a work plane, and the registration of every entry of the
// library with the core, which the host calls once after loading it.
#include "lib2d/core_entries2d.h"

#include "base/entry_table.h"
#include "lib2d/alloc2d.h"
#include "lib2d/commands2d.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/exchange/drawing_export.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/metafile_writer.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/machining_groups.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/machining/region_properties.h"
#include "lib2d/machining/spline_conversion.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/mode2d.h"
#include "lib2d/point_commands2d.h"
#include "lib2d/plane_detail2d.h"
#include "lib2d/undo2d.h"
#include "model/entity_data.h"
#include "shell/command_handlers.h"

extern "C" void GetEntNumber2D(int* counts, int max_level) {
  Detail* d = current_detail();
  if (!counts || !d) return;
  auto count = [&](int level) {
    if (level >= 1 && level <= max_level) ++counts[level];
  };
  for (Contour2D* c = d->first_contour; c; c = c->next) count(c->level);
  for (Element2D* e = d->first_element; e; e = e->next)
    if (e->contour_count == 0) count(e->level);
  for (Text2D* x = d->first_text; x; x = x->next) count(x->level);
  for (Dimension2D* x = d->first_dimension; x; x = x->next) count(x->level);
}

// The detail a plane entity keeps: created empty, named "unknown", made
// current; freed with everything in it when the plane is deleted; its
// records written into and read from the core's open model file right
// after the plane's frame lines.
extern "C" void* CreateEmptyDetail() {
  Detail* d = create_detail("unknown");
  if (d) new_detail(d);
  return d;
}

extern "C" void DeleteDetail(void* detail) {
  auto* d = static_cast<Detail*>(detail);
  if (!d) return;
  delete_detail(d);
  if (current_detail() == d) set_current_detail(nullptr);
  release_drawing_settings(d);
  free2d(d);
}

namespace {

bool holds_nothing(const Detail* d) {
  return !d->points && !d->first_element && !d->first_contour && !d->first_text && !d->first_dimension;
}

}  // namespace

// A plane that never carried a drawing keeps the record a model without
// drawings has: no 2D records while its detail holds nothing.
extern "C" int WriteDetail(void* detail) {
  auto* d = static_cast<Detail*>(detail);
  if (d && !d->from_model_file && holds_nothing(d)) return 1;
  return write_detail_embedded(d);
}
extern "C" int ReadDetail(void* detail, Obj3D* plane) {
  auto* d = static_cast<Detail*>(detail);
  if (!read_detail_embedded(d)) return 0;
  d->from_model_file = 1;
  // Origin, normal and x axis of the plane in 3D; the drawing read becomes
  // the twins of its objects on the plane.
  zor2d::take_core_plane_frame(plane, d);
  zor2d::convert_detail_to_core(d, plane);
  return 1;
}

// The core deletes the 2D twin of an entity it deletes. A contour member
// goes with its contour only; texts and dimensions are deleted as such.
extern "C" int DeleteObject2D(void* detail, void* object) {
  if (!detail || !object) return 0;
  Detail* was = current_detail();
  set_current_detail(static_cast<Detail*>(detail));
  switch (*static_cast<const int32_t*>(object)) {
    case kKindElement:
      if (static_cast<Element2D*>(object)->contour_count == 0) delete_element(static_cast<Element2D*>(object));
      break;
    case kKindContour: delete_contour(static_cast<Contour2D*>(object)); break;
    case kKindText: delete_text(static_cast<Text2D*>(object)); break;
    case kKindDimension: delete_dimension(static_cast<Dimension2D*>(object)); break;
    default: break;
  }
  set_current_detail(was);
  return 1;
}

// The core calls the 2D library only through the entries registered here;
// the host calls this once, right after loading the library.
extern "C" int Zor2DRegisterEntries() {
  ZorRegisterEntry("GetEntNumber2D", reinterpret_cast<void*>(GetEntNumber2D));
  ZorRegisterEntry("CreateEmptyDetail", reinterpret_cast<void*>(CreateEmptyDetail));
  ZorRegisterEntry("DeleteDetail", reinterpret_cast<void*>(DeleteDetail));
  ZorRegisterEntry("WriteDetail", reinterpret_cast<void*>(WriteDetail));
  ZorRegisterEntry("ReadDetail", reinterpret_cast<void*>(ReadDetail));
  ZorRegisterEntry("DeleteObject2D", reinterpret_cast<void*>(DeleteObject2D));
  ZorRegisterEntry("Create_2D_Object", reinterpret_cast<void*>(&Create_2D_Object));
  // The core's 3D strategies approximate curves by lines and arcs.
  ZorRegisterEntry("crlapr", reinterpret_cast<void*>(&crlapr));
  // The core's sketch export writes its metafile records here.
  ZorRegisterEntry("WMF_Init", reinterpret_cast<void*>(&zor2d::WMF_Init));
  ZorRegisterEntry("WMF_Polyline", reinterpret_cast<void*>(&zor2d::WMF_Polyline));
  ZorRegisterEntry("WMF_Term", reinterpret_cast<void*>(&zor2d::WMF_Term));
  Zor2DRegisterCreationEntries();
  Zor2DRegisterViewEntries();
  Zor2DRegisterCommandEntries();
  // The division of a contour takes the machining layer's conversion.
  point_command_hooks2d().contour_to_spline = zor2d::ContourToSpline;
  point_command_hooks2d().spline_to_arc_contour = zor2d::SplineToArcContour;
  Zor2DRegisterModeEntries();
  zor2d::Zor2DRegisterCutterPageEntries();
  // The file commands release the engraving core's stored contours.
  zor2d::Zor2DRegisterEngravingCoreEntries();
  zor2d::Zor2DSetUpPassModules();
  Zor2DRegisterToolpathEntries();
  Zor2DRegisterMachiningGroups();
  Zor2DRegisterPlaneEntries();
  Zor2DRegisterUtilityEntries();
  zor2d::Zor2DRegisterRegionProperties();
  zor2d::Zor2DRegisterExportEntries();
  zor2d::Zor2DRegisterImportEntries();
  return 1;
}
