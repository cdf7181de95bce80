/*
 * Asks fontconfig which TrueType families are installed and which file holds the plainest style of
 * a family. Each call loads a configuration, lists the fonts through an empty pattern, which
 * matches every font, and destroys all it made before returning. Strings read from a pattern
 * belong to that pattern, so they are copied into standard strings before the font set is
 * destroyed.
 */
#include "platform/font_families.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace plat {

std::vector<std::string> truetype_font_families() {
  // Each style of a family is listed as a font of its own; the set folds them into one name and
  // sorts the result.
  std::set<std::string> families;
  // A configuration of its own, so that the call leaves no state behind.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  // When an allocation failed, fonts stays null, the loop is skipped and the cleanup below still
  // runs.
  FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* format = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
    if (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      families.insert(reinterpret_cast<const char*>(family));
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return {families.begin(), families.end()};
}

std::string truetype_font_file(const std::string& family) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  int best = -1;  // the plainest style of the family: regular weight and width, upright
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* f = fonts->fonts[i];
    FcChar8* format = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(f, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 ||
        FcPatternGetString(f, FC_FILE, 0, &path) != FcResultMatch)
      continue;
    bool named = false;
    FcChar8* name = nullptr;
    // A font can carry several family names, for instance in different languages; any of them may
    // match, regardless of ASCII case.
    for (int k = 0; !named && FcPatternGetString(f, FC_FAMILY, k, &name) == FcResultMatch; ++k)
      named = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    if (!named) continue;
    // These values stand when the font does not state the property, so it then adds nothing to the
    // distance.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(f, FC_SLANT, 0, &slant);
    FcPatternGetInteger(f, FC_WIDTH, 0, &width);
    // Roman slant is 0, so slant counts directly. Upright bold (200 against 80) is 120 away and
    // regular italic 100, so the italic would be preferred.
    const int distance = std::abs(weight - FC_WEIGHT_REGULAR) + slant + std::abs(width - FC_WIDTH_NORMAL);
    // Equal distances go to the path that sorts first, so the choice does not depend on the order
    // of fontconfig's list.
    if (best < 0 || distance < best ||
        (distance == best && std::strcmp(reinterpret_cast<const char*>(path), file.c_str()) < 0)) {
      best = distance;
      file = reinterpret_cast<const char*>(path);
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace plat
