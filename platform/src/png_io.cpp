// PNG files of pictures: the file opened or replaced here, the picture
// coded by the media library.
#include <cstdio>

#include "media.h"
#include "platform/gdi.h"
#include "platform/replace_file.h"

namespace plat::gdi {

// The coder writes to the stream replace_file hands it, so a coding that fails is never committed
// and a regular file already at path stays as it was.
bool write_png(const Image& image, const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The product is taken in size_t, not in the type of the sides: a 3 by 2 picture must hold
  // exactly 6 pixels.
  if (image.width < 1 || image.height < 1 || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return fail("empty picture");
  std::string why;
  const media::Entries* m = media::entries(&why);
  if (!m) return fail("cannot write " + path.string() + ": " + why);
  std::string coded;  // the coder's reason, when it failed
  // When both could speak, the coder's own reason wins; why covers the opening, flushing and
  // renaming.
  if (!replace_file(path, [&](FILE* f) { return m->write_png(f, image, coded); }, {}, &why))
    return fail(coded.empty() ? why : "cannot write " + path.string() + ": " + coded);
  return true;
}

bool read_png(const std::filesystem::path& path, Image& image, std::string* error) {
  std::string why;
  const media::Entries* m = media::entries(&why);
  if (!m) {
    if (error) *error = "cannot read " + path.string() + ": " + why;
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open " + path.string();
    return false;
  }
  const bool ok = m->read_png(f, image, why);
  // Closed before ok is looked at, so a failed read does not leak the stream.
  std::fclose(f);
  if (!ok && error) *error = path.string() + ": " + why;
  return ok;
}

}  // namespace plat::gdi
