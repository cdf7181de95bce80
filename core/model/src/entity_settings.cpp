/*
 * Changes the colour and level of an entity and passes each change on to its 2D twin when there is
 * one, erases its screen image, and rounds numbers to the tolerance kept in the parameter store.
 */
#include "model/entity_settings.h"

#include <cmath>

#include "entity_internal.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

constexpr int kPropertyLevel = 0;
constexpr int kPropertyColour = 1;
constexpr double kDefaultTolerance = 0.05;
constexpr double kSmallestTolerance = 2.220446049250313e-16;

bool has_twin(const Obj3D* e) { return (e->type & kTypeHasTwin) && e->twin; }

}  // namespace

extern "C" {

void Obj3D_SetColour(Obj3D* entity, int colour) {
  if (!entity) return;
  SetModelChanged(1);
  {
    DisplayLock lock;
    entity->colour = colour;
    // A new colour also puts the style back to that of the entity's category.
    entity->style = GetCategoryStyle(category_of(entity->type));
  }
  if (has_twin(entity) && lib2d().set_property) lib2d().set_property(entity->twin, kPropertyColour, colour);
}

void Obj3D_SetLevel(Obj3D* entity, int level) {
  if (!entity) return;
  DisplayLock lock;
  entity->level = level;
  if (has_twin(entity) && lib2d().set_property) lib2d().set_property(entity->twin, kPropertyLevel, level);
}

void Obj3D_Erase(Obj3D* entity) {
  if (entity) erase_image(entity->id);
}

double RoundToTolerance(double x) {
  double t = kDefaultTolerance;
  param_get_double("Sys/Main/Tolerance", &t);
  // Written as a negation so that NaN is caught along with zero and negative values; the division
  // below needs a positive divisor.
  if (!(t >= kSmallestTolerance)) t = kSmallestTolerance;
  const double q = x / t;
  double k = std::floor(q);
  // Halves go up, also below zero: with t = 0.5, 1.25 becomes 1.5 and -1.25 becomes -1.0.
  if (q - k >= 0.5) k += 1;
  return k * t;
}

}  // extern "C"
