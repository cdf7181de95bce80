// The media library's registration: its entries handed to the layer, which
// loads the library on first use.
#include "media.h"
#include "screen_backend.h"

extern "C" ZORMEDIA_API int ZorMediaRegisterEntries() {
  using namespace plat::media;
  register_entries(Entries{face_size, glyph, release_text, plat::screen::make_sdl_backend, write_png, read_png});
  return 1;
}
