// Operation 5 of the curve panel: the directions of a group of curves shown
// by arrows and reversed in place while the person asks for it.
#include <utility>
#include <vector>

#include "base/input_wait.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSelect = 9;
constexpr int kQuestionReverse = 77;
constexpr int kErrNoMemory = 201;

// Reverses the order of an entity's points in place: a curve record's
// array, or the linked points of a chain.
void reverse_points(Obj3D* e) {
  DisplayLock lock;
  if (CurveRecord* c = CurveOf(e)) {
    curve_reverse(c);
  } else if (PointChain* ch = ChainOf(e)) {
    int number = 1;
    for (PointNode* n = ch->head; n; n = n->prev) {
      std::swap(n->next, n->prev);
      n->number = number++;
    }
    std::swap(ch->head, ch->tail);
  }
}

int arrow_for(EntListNode* node) {
  double p[3], d[3];
  Obj3D_EvalPoint(node->entity, node->param, p, d, nullptr);
  return AddDirectionArrow(p, d);
}

}  // namespace

extern "C" {

int ReverseCurvesCommand() {
  EntListNode* list = nullptr;
  if (select_group(kPromptSelect, kSelLines | kSelSplines, &list) != kStatusPoint) return 0;
  std::vector<int> arrows;
  for (EntListNode* n = list; n; n = n->next) {
    const int index = arrow_for(n);
    if (index < 0) {
      error_message(kErrNoMemory);
      RemoveDirectionArrows(arrows.data(), static_cast<int>(arrows.size()));
      DeselectEntList(&list);
      return 0;
    }
    arrows.push_back(index);
  }
  bool reversed = false;
  int answer = zor_get_alternative_u(kQuestionReverse);
  while (answer == kStatusEnd) {
    reversed = !reversed;
    size_t i = 0;
    for (EntListNode* n = list; n; n = n->next, ++i) {
      reverse_points(n->entity);
      n->param = 1 - n->param;
      RemoveDirectionArrow(arrows[i]);
      arrows[i] = arrow_for(n);
    }
    answer = zor_get_alternative_u(kQuestionReverse);
  }
  // Esc gives the curves back the directions they had.
  if (answer < 0 && reversed)
    for (EntListNode* n = list; n; n = n->next) reverse_points(n->entity);
  RemoveDirectionArrows(arrows.data(), static_cast<int>(arrows.size()));
  DeselectEntList(&list);
  return answer == kStatusPoint ? 1 : 0;
}

}  // extern "C"
