// The drawing export command and the sketch metafile of the APT front end.
#include "lib2d/exchange/block_pick2d.h"
#include "lib2d/context2d.h"
#include "lib2d/exchange/drawing_export.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib2d/detail.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/exchange/coord_text_writer.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/text_anchor.h"
#include "lib2d/numbering2d.h"
#include "lib2d/select2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "shell/file_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kPickPrompt = 471;
constexpr int kAllKinds = 223;
constexpr int kPathSize = 260;
constexpr int kWriting = 129;
constexpr int kTextFiles = 756;
constexpr double kFloatMax = 3.4028234663852886e38;

// What a writer needs: Detail takes the detail, CoordText the picked list, Sketch the extents and
// the asked values, Picture the extents alone.
enum class Writer { Detail, CoordText, Sketch, Picture };

struct ExportFormat {
  int code;
  const char* extension;
  int title;  // filter message of the save dialog
  Writer writer;
  const char* entry;  // the name the writer is registered under
  void* (*address)();
};

// A reinterpret_cast is not allowed in a constant expression, so the constexpr table stores a
// function that makes the cast when it is called.
template <auto F>
void* address_of() {
  return reinterpret_cast<void*>(F);
}

constexpr ExportFormat kFormats[] = {
    {1, ".igs", 754, Writer::Detail, "ExportIgesDrawing", &address_of<&ExportIgesDrawing>},
    {2, ".dxf", 753, Writer::Detail, "ExportDxfDrawing", &address_of<&ExportDxfDrawing>},
    {3, ".txt", 756, Writer::CoordText, "ExportCoordTextDrawing", &address_of<&ExportCoordTextDrawing>},
    {4, ".wmf", 761, Writer::Sketch, "ExportMetafileDrawing", &address_of<&ExportMetafileDrawing>},
    {5, ".plt", 760, Writer::Sketch, "ExportPlotterDrawing", &address_of<&ExportPlotterDrawing>},
    {6, ".eps", 759, Writer::Picture, "ExportPostScriptDrawing", &address_of<&ExportPostScriptDrawing>},
};

// The values asked in "ESKIZ": line widths, orientation, colour mode.
struct SketchValues {
  double width1 = 0.4, width2 = 0.2;
  int orientation = 0, colour_mode = 0;
};

struct ExportState {
  SketchValues export_values;  // the Export group's
  SketchValues eskiz_values;   // the APT front end's sketch
  // Form_eskiz2d returns a pointer to this buffer, so it has to outlive the call; the next call
  // that gets past the pick overwrites it.
  char eskiz_name[kPathSize] = {};
};
// Kept with the session, so the values entered in the dialog are still there the next time. The
// two groups are separate and do not change each other.
ExportState& state() {
  return session_context2d().parts.get<ExportState>();
}

const ExportFormat* format_of(int code) {
  for (const ExportFormat& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}

// The detail's path with another extension: work/plate.x and ".dxf" give work/plate.dxf.
std::string default_name(const char* extension) {
  return std::filesystem::path(DetailPath2D()).replace_extension(extension).string();
}

bool ask_sketch_values(SketchValues& v) {
  return SketchExportDialog(&v.width1, &v.width2, &v.orientation, &v.colour_mode) == 1;
}

struct Extents {
  // Starts inside out, each minimum above its maximum, which is the state of a box that holds
  // nothing.
  double xmin = kFloatMax, ymin = kFloatMax, xmax = -kFloatMax, ymax = -kFloatMax;
};

// Runs the format's writer on the picked list; the writer's result.
int write_picked(const ExportFormat& f, const char* path, ObjectList2D* list, const SketchValues& v) {
  Detail* d = current_detail();
  Extents e;
  if (f.writer == Writer::Sketch || f.writer == Writer::Picture) SelectionExtents(list, &e.xmin, &e.ymin, &e.xmax, &e.ymax);
  // The cases repeat the codes of kFormats, so a new format needs an entry in both places; a code
  // without a case gives 0.
  switch (f.code) {
    case 1: return ExportIgesDrawing(path, d);
    case 2: return ExportDxfDrawing(path, d);
    case 3: return ExportCoordTextDrawing(path, list);
    case 4:
      return ExportMetafileDrawing(d, path, e.xmin, e.ymin, e.xmax, e.ymax, v.orientation, v.width1, v.width2,
                                   v.colour_mode);
    case 5:
      return ExportPlotterDrawing(d, path, e.xmin, e.ymin, e.xmax, e.ymax, v.orientation, v.width1, v.width2,
                                  v.colour_mode);
    case 6: return ExportPostScriptDrawing(d, path, e.xmin, e.ymin, e.xmax, e.ymax);
    default: return 0;
  }
}

// Clears the selection states and lets the user pick; null when nothing
// was picked.
ObjectList2D* pick_objects() {
  RenumberDetailEntities(current_detail(), 0);
  ObjectList2D* list = nullptr;
  // The caller owns a returned list and frees it with FreeSelection2D; an empty or broken-off pick
  // is freed here.
  if (SelectObjects2D(kPickPrompt, kAllKinds, &list) < 1 || !list) {
    FreeSelection2D(&list);
    return nullptr;
  }
  return list;
}

}  // namespace

// Picks first, then asks for the file name and, for the Sketch formats, the drawing values.
// Breaking off any step gives 0, and once something is picked the list is freed and the detail
// redrawn whatever the outcome.
int ExportDrawing2D(int code) {
  const ExportFormat* f = format_of(code);
  if (!f) return 0;
  ObjectList2D* list = pick_objects();
  if (!list) return 0;
  int result = 0;
  char path[kPathSize];
  // The buffer carries the proposed name into the dialog and is then used as the output path; a
  // proposal longer than 259 characters is cut.
  std::snprintf(path, sizeof path, "%s", default_name(f->extension).c_str());
  SketchValues& v = state().export_values;
  if (file_save_dialog2d(path, nullptr, 1, f->title) >= 1 && (f->writer != Writer::Sketch || ask_sketch_values(v)))
    result = write_picked(*f, path, list, v);
  FreeSelection2D(&list);
  RedrawDetail();
  return result;
}

void Zor2DRegisterExportEntries() {
  // The unary plus turns the lambda into a plain function pointer, which can then be cast.
  ZorRegisterEntry("ExportDrawing2D", reinterpret_cast<void*>(+[](int code) { return ExportDrawing2D(code); }));
  ZorRegisterEntry("Form_eskiz2d", reinterpret_cast<void*>(&Form_eskiz2d));
  ZorRegisterEntry("WritePickedToTextFile2D", reinterpret_cast<void*>(&WritePickedToTextFile2D));
  // The writers themselves, for callers that pick and ask on their own.
  for (const ExportFormat& f : kFormats) ZorRegisterEntry(f.entry, f.address());
  Zor2DRegisterBlockPick();
}

}  // namespace zor2d

// Writes the metafile beside the detail without asking for a name. The returned name lives in the
// session state, so callers must not free it; null means that the pick, the dialog or the writing
// did not succeed.
extern "C" const char* Form_eskiz2d() {
  using namespace zor2d;
  // Code 4 is in the table, so the lookup cannot give null here.
  const ExportFormat& f = *format_of(4);
  ObjectList2D* list = pick_objects();
  if (!list) return nullptr;
  ExportState& s = state();
  std::snprintf(s.eskiz_name, sizeof s.eskiz_name, "%s", default_name(f.extension).c_str());
  const bool written = ask_sketch_values(s.eskiz_values) && write_picked(f, s.eskiz_name, list, s.eskiz_values) == 1;
  FreeSelection2D(&list);
  RedrawDetail();
  return written ? s.eskiz_name : nullptr;
}

extern "C" int WritePickedToTextFile2D() {
  using namespace zor2d;
  char path[kPathSize];
  // Only the stem is used, without the folder that default_name keeps: work/plate.x gives
  // plate.txt.
  std::snprintf(path, sizeof path, "%s.txt", std::filesystem::path(DetailPath2D()).stem().string().c_str());
  const int asked = file_save_dialog2d(path, nullptr, 1, kTextFiles);
  if (asked <= 0) return asked;
  if (!CoordTextOpen(path)) return 0;
  RenumberDetailEntities(current_detail(), 0);
  int result = 1;
  // Every round adds one selection to the same open file, until a pick brings nothing. A negative
  // pick also makes the result -1, but the file is still closed below.
  for (;;) {
    ObjectList2D* list = nullptr;
    const int picked = SelectObjects2D(kPickPrompt, kAllKinds, &list);
    if (picked < 1 || !list) {
      FreeSelection2D(&list);
      if (picked < 0) result = -1;
      break;
    }
    message2d(kWriting);
    CoordTextPicked(list);
    message2d(0);
    FreeSelection2D(&list);
  }
  const int closed = CoordTextClose();
  RedrawDetail();
  // A broken-off pick outranks the result of closing the file.
  return result < 0 ? result : closed;
}
