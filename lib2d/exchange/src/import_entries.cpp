#include "base/entry_table.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/raster_picture.h"

namespace zor2d {

void Zor2DRegisterImportEntries() {
  ZorRegisterEntry("ReadDxfFile", reinterpret_cast<void*>(&ReadDxfFile));
  ZorRegisterEntry("ImportEpsOutlines", reinterpret_cast<void*>(&ImportEpsOutlines));
  ZorRegisterEntry("PasteCommandLine2D", reinterpret_cast<void*>(&PasteCommandLine2D));
  ZorRegisterEntry("LoadPictureFromEps", reinterpret_cast<void*>(&LoadPictureFromEps));
  RegisterPictureRecordHooks();
}

}  // namespace zor2d
