// The DXF import driver: the header values it uses, the LAYER table's
// level names, the index of block definitions and the entities of the
// ENTITIES section and of every inserted block.
#include <new>

#include "dxf_entities.h"
#include "import_undo.h"
#include "lib2d/exchange/drawing_import.h"
#include "base/messages.h"
#include "lib2d/param2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Holds for one import only: ToleranceScope2D carries it for the length of ImportDxfText.
constexpr double kImportTolerance = 1.1920929e-7;  // 2^-23
constexpr int kEmptyFile = 102;
constexpr int kNoMemory = 201;
constexpr const char* kUnclosed = "блок не закончен группой ENDBLK";

using EntityReader = void (*)(DxfImport&);

// Links a code-0 keyword to its reader. The reader is called with the keyword current and must
// leave the next code-0 group current, because read_entities does not advance after it.
struct Keyword {
  const char* word;
  EntityReader read;
};

// The entities the import makes objects of; INSERT and ENDBLK steer the
// block replay.
constexpr Keyword kEntities[] = {
    {"LINE", [](DxfImport& im) { DxfMakeLine(im, DxfReadLine(im)); }},
    {"3DLINE", [](DxfImport& im) { DxfMakeLine(im, DxfReadLine(im)); }},
    {"POINT", [](DxfImport& im) { DxfMakePoint(im, DxfReadPoint(im)); }},
    {"ARC", [](DxfImport& im) { DxfMakeArc(im, DxfReadArc(im, "ARC")); }},
    {"TRACE", [](DxfImport& im) { DxfMakeTrace(im, DxfReadTrace(im)); }},
    {"CIRCLE", [](DxfImport& im) { DxfMakeCircle(im, DxfReadArc(im, "CIRCLE")); }},
    {"ELLIPSE", [](DxfImport& im) { DxfMakeEllipse(im, DxfReadEllipse(im)); }},
    {"POLYLINE", [](DxfImport& im) { DxfMakePolyline(im, DxfReadPolylineHeader(im)); }},
    {"LWPOLYLINE", DxfReadLwPolyline},
    {"SPLINE", DxfReadSpline},
    {"TEXT",
     [](DxfImport& im) {
       // A local object, so its string is released even when reading or making the text throws.
       DxfText t;
       DxfReadText(im, t);
       DxfMakeText(im, t);
     }},
    {"DIMENSION",
     [](DxfImport& im) {
       DxfText t;
       DxfReadDimension(im, t);
       DxfMakeText(im, t);
     }},
    {"INSERT", [](DxfImport& im) { im.reader.DxfBeginInsert(); }},
    {"ENDBLK", [](DxfImport& im) { im.reader.DxfEndBlock(); }},
};

// Tests whether the current group is a code 2 with one of the names; it does not look for a
// SECTION group before it.
bool section(const DxfReader& r, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (r.is(2, n)) return true;
  return false;
}

// Header variables up to the first of the later sections; false when the
// file ends first.
bool read_header(DxfImport& im) {
  DxfReader& r = im.reader;
  while (!section(r, {"TABLES", "BLOCKS", "ENTITIES"})) {
    if (r.is(9, "$DIMTXT")) {
      // A variable's name stands in group 9 and its value in the group after it, so one more group
      // is read before the value is taken.
      if (!r.ReadDxfGroup()) return false;
      im.dim_text_height = r.number();
    } else if (r.is(9, "$CECOLOR")) {
      if (!r.ReadDxfGroup()) return false;
      const int c = DxfColorToIndex(r.integer());
      // A colour without an index becomes 8; mapped_colour later uses this default for entity
      // colours that have none.
      im.default_colour = c < 0 ? 8 : c;
    } else if (r.is(9, "$DWGCODEPAGE")) {
      if (!r.ReadDxfGroup()) return false;
      // Any other code page leaves the choice that ImportDxfText made from the program's setting.
      if (r.is(r.code(), "ANSI_1251")) im.oem_texts = false;
      if (r.is(r.code(), "dos850")) im.oem_texts = true;
    }
    if (!r.ReadDxfGroup()) return false;
  }
  return true;
}

// The LAYER entries name levels in their order, after those of the layers
// met before.
bool read_tables(DxfImport& im) {
  DxfReader& r = im.reader;
  while (!section(r, {"BLOCKS", "ENTITIES"})) {
    if (r.is_keyword("LAYER")) {
      const std::string name = r.DxfReadLayerEntry();
      if (!name.empty()) im.DxfLayerLevel(name);
      if (r.at_end()) return false;
      // Goes on without reading, since the group the entry reader left current may itself be the
      // next LAYER or a section name.
      continue;
    }
    if (!r.ReadDxfGroup()) return false;
  }
  return true;
}

bool read_blocks(DxfImport& im) {
  DxfReader& r = im.reader;
  while (!section(r, {"ENTITIES"})) {
    if (r.is_keyword("BLOCK")) {
      r.DxfReadBlockHeader();
      if (r.at_end()) return false;
      // As in read_tables, the group left current is tested before another is read.
      continue;
    }
    if (!r.ReadDxfGroup()) return false;
  }
  return true;
}

// Null for anything the table does not list; read_entities then passes over that entity group by
// group.
EntityReader entity_reader(const DxfReader& r) {
  if (r.code() != 0) return nullptr;
  for (const Keyword& k : kEntities)
    if (r.is_keyword(k.word)) return k.read;
  return nullptr;
}

void read_entities(DxfImport& im) {
  DxfReader& r = im.reader;
  // Steps past the section name. A file that ends here is accepted and makes no objects.
  if (!r.ReadDxfGroup()) return;
  for (;;) {
    if (EntityReader read = entity_reader(r)) {
      read(im);
      // The file broke off inside an entity. What was made so far is kept, and ImportDxfText
      // reports the entity's name.
      if (!im.truncated.empty()) return;
      if (r.at_end()) {
        if (r.inside_insert()) r.fail(kDxfBlockFault, kUnclosed);
        return;
      }
      continue;
    }
    // The section must not end while a block is being replayed, as its ENDBLK would be what
    // returns to the drawing.
    if (r.is_keyword("EOF") || r.is_keyword("ENDSEC")) {
      if (r.inside_insert()) r.fail(kDxfBlockFault, kUnclosed);
      return;
    }
    if (!r.ReadDxfGroup()) {
      if (r.inside_insert()) r.fail(kDxfBlockFault, kUnclosed);
      return;
    }
  }
}

void run_import(DxfImport& im) {
  DxfReader& r = im.reader;
  // Each phase starts on the group where the one before stopped. A file without TABLES or BLOCKS
  // therefore passes straight through those steps, and false means that ENTITIES was never
  // reached.
  const bool found = r.ReadDxfGroup() && read_header(im) && read_tables(im) && read_blocks(im);
  if (!found) throw DxfError(kDxfNoEntities, "");
  read_entities(im);
}

// Starting colours for entities without a group 62; take_colour replaces them during the import.
void start_colours(DxfImport& im) {
  im.colour.contour = current_contour_color();
  im.colour.text = current_text_color();
  im.colour.spline = current_spline_color();
  im.colour.line = current_line_color();
  im.colour.arc = current_arc_color();
  im.colour.marker = current_marker_color();
}

}  // namespace

int ImportDxfText(std::string text, const DxfLimits& limits, const char* name) {
  if (text.empty()) {
    error_message2d(kEmptyFile);
    return 0;
  }
  ToleranceScope2D tolerance(kImportTolerance);
  // Created before any object is made, so that take_back can remove everything a failed import
  // added.
  ImportUndo2D made;
  DxfReader reader(std::move(text), limits);
  DxfImport im(reader);
  // Only the starting choice; $DWGCODEPAGE in the header may change it before texts are read.
  im.oem_texts = text_code_page2d() == 0;
  start_colours(im);
  try {
    run_import(im);
  } catch (const DxfError& e) {
    made.take_back();
    // This error carries an empty detail text, so its message takes the file name alone.
    if (e.error() == kDxfNoEntities)
      error_message2d(kDxfNoEntities, name);
    else
      error_message2d(e.error(), name, e.what());
    return 0;
  } catch (const std::bad_alloc&) {
    made.take_back();
    error_message2d(kNoMemory);
    return 0;
  }
  // A truncated file still counts as imported: the user gets a message, the objects stay and the
  // result is 1.
  if (!im.truncated.empty()) error_message2d(kDxfTruncated, name, im.truncated.c_str());
  return 1;
}

int ImportDxfFile(const char* path, const DxfLimits& limits) {
  std::string text;
  // The size limit applies while reading, before any of the text is parsed.
  if (!read_import_file(path, limits.max_file_bytes, &text)) return 0;
  return ImportDxfText(std::move(text), limits, path);
}

}  // namespace zor2d

extern "C" int ReadDxfFile(const char* path) { return zor2d::ImportDxfFile(path, zor2d::DxfLimits{}); }
