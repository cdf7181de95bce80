#include "base/entry_table.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/mil_file.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/raster_picture.h"

namespace zor2d {
namespace {

// The path text as the copy command takes it: the buffer stays this
// library's until it is freed.
char* selection_to_path_text(ObjectList2D* picked) { return const_cast<char*>(SelectionToPathText(picked)); }
void free_path_text() { FreePathText(); }

}  // namespace

void Zor2DRegisterImportEntries() {
  ZorRegisterEntry("ReadDxfFile", reinterpret_cast<void*>(&ReadDxfFile));
  ZorRegisterEntry("ImportEpsOutlines", reinterpret_cast<void*>(&ImportEpsOutlines));
  ZorRegisterEntry("ReadMilFile", reinterpret_cast<void*>(&ReadMilFile));
  ZorRegisterEntry("SelectionToPathText", reinterpret_cast<void*>(&selection_to_path_text));
  ZorRegisterEntry("FreePathText", reinterpret_cast<void*>(&free_path_text));
  ZorRegisterEntry("PasteCommandLine2D", reinterpret_cast<void*>(&PasteCommandLine2D));
  ZorRegisterEntry("LoadPictureFromEps", reinterpret_cast<void*>(&LoadPictureFromEps));
  RegisterPictureRecordHooks();
}

}  // namespace zor2d
