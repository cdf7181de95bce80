// Attribute categories: the colour and line style a new entity takes from
// its type. A colour setting 0..11 is fixed; 12 cycles through 0..11.
#include "model/model_services.h"
#include "model/obj3d.h"
#include "entity_internal.h"
#include "model_context.h"

using zor::model::AttributeCategory;

namespace {

// The same number is the setting that asks for cycling and the length of the cycle, so it is also
// the highest setting accepted.
constexpr int kCycle = 12;
constexpr int kDefaultSettings[kCatCount] = {8, 6, 8, 12, 10};
constexpr const char* kSettingNames[kCatCount] = {"Sys/Main/PntColor", "Sys/Main/LinColor", "Sys/Main/SplColor",
                                                  "Sys/Main/SrfColor", "Sys/Main/PlgColor"};

zor::model::AttributeState& attributes() { return zor::model::model_context().attributes; }

// Fills the table on first use. The functions that read or change the categories call this first,
// directly or through next_colour.
void ensure_defaults() {
  if (attributes().initialised) return;
  attributes().initialised = true;
  // The current colour starts at 11 so that the first step of a cycling category wraps to colour
  // 0.
  for (int i = 0; i < kCatCount; ++i) attributes().categories[i] = {kCycle - 1, kDefaultSettings[i], 0};
}

// A fixed setting is also stored as the current colour. A category that hands out 8 and is then
// switched to cycling therefore continues with 9; after 11 comes 0.
int advance(AttributeCategory& c, bool store) {
  int next = c.setting == kCycle ? (c.current + 1 >= kCycle ? 0 : c.current + 1) : c.setting;
  if (store) c.current = next;
  return next;
}

// The category indexes the table unchecked, so the caller must pass one from 0 to kCatCount - 1.
int next_colour(int category) {
  ensure_defaults();
  return advance(attributes().categories[category], true);
}

bool valid(int category) { return category >= 0 && category < kCatCount; }

}  // namespace

extern "C" {

int NextPointColor() { return next_colour(kCatPoint); }
int NextLineColor() { return next_colour(kCatLine); }
int NextCurveColor() { return next_colour(kCatSpline); }
int NextSurfaceColor() { return next_colour(kCatSurface); }
int NextPolylineColor() { return next_colour(kCatPolyline); }

// Gives the colour that the next NextSurfaceColor call will hand out, without moving the cycle on.
int PeekSurfaceColor() {
  ensure_defaults();
  return advance(attributes().categories[kCatSurface], false);
}

int GetLastSurfaceColor() { return attributes().last_surface_colour; }
void SetLastSurfaceColor(int colour) { attributes().last_surface_colour = colour; }

int GetCategoryColorSetting(int category) {
  ensure_defaults();
  return valid(category) ? attributes().categories[category].setting : 0;
}
// A category or setting out of range is ignored and the old value stays.
void SetCategoryColorSetting(int category, int setting) {
  ensure_defaults();
  if (valid(category) && setting >= 0 && setting <= kCycle) attributes().categories[category].setting = setting;
}
int GetCategoryStyle(int category) {
  ensure_defaults();
  return valid(category) ? attributes().categories[category].style : 0;
}
void SetCategoryStyle(int category, int style) {
  ensure_defaults();
  if (valid(category) && style >= 0 && style <= 2) attributes().categories[category].style = style;
}

// Clearing the flag makes ensure_defaults fill the table again, which also restarts the cycles.
void ResetAttributeCategories() {
  attributes().initialised = false;
  ensure_defaults();
  attributes().last_surface_colour = 0;
}

// A parameter that cannot be read, or whose value the setter rejects, leaves the present setting
// in place.
void ReadAttributeSettings() {
  ensure_defaults();
  for (int i = 0; i < kCatCount; ++i) {
    int setting = 0;
    if (zor::model::param_get_int(kSettingNames[i], &setting)) SetCategoryColorSetting(i, setting);
  }
}

void WriteAttributeSettings() {
  ensure_defaults();
  for (int i = 0; i < kCatCount; ++i) zor::model::param_set_int(kSettingNames[i], attributes().categories[i].setting);
}

// Every call takes a colour, so setting the type of one entity twice moves a cycling category on
// by two. The type word is replaced as a whole: bits set in it earlier are lost unless the caller
// passes them again.
void Obj3D_SetType(Obj3D* entity, uint32_t type) {
  if (!entity) return;
  entity->type = type;
  int category = zor::model::category_of(type);
  entity->colour = next_colour(category);
  entity->style = attributes().categories[category].style;
}

}  // extern "C"
