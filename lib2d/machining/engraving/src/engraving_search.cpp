// The nearest-object searches of the engraving.
#include <cmath>
#include <functional>

#include "lib2d/detail.h"
#include "lib2d/group_list2d.h"
#include "lib2d/machining/engraving.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_anchor2d.h"

namespace zor2d {
namespace {

// Picks the next object for the engraving head by scanning the current detail's contours, then its
// free elements, then its texts. The public functions differ in the cost they pass to `run`, in
// which objects and entry ends count, and in how close a candidate must be to end the scan. `run`
// turns a live object into an Entry, has it priced and offers it to a Search, which keeps the
// cheapest so far. The winner is handed back as its kind (1 contour, 2 element, 3 text) with its
// entry and exit points.
constexpr double kZero = 1.1920928955078125e-07;
constexpr double kStartBest = 1e8;

bool live(int level, int selected) { return level > 0 && selected != 0; }

// Brings an angle in degrees into -180..180 by whole turns: 270 becomes -90 and -190 becomes 170,
// while 180 and -180 both stay as they are.
double fold(double a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

// One candidate with its cost of entering at its start and at its end.
struct Entry {
  int kind;
  void* object;
  double sx, sy, ex, ey;
  double startCost, endCost;
};

// The search over the contours, the free elements and the texts: the
// first below `immediate` is taken at once, else the cheapest (the first
// in list order on a tie).
class Search {
 public:
  explicit Search(double immediate) : immediate_(immediate) {}
  // true when the search is over (taken at once).
  bool offer(const Entry& e, bool startOnly) {
    // On equal costs the end wins, so a closed contour, whose two ends coincide, is entered at its
    // end point.
    const bool atEnd = !startOnly && e.endCost <= e.startCost;
    const double cost = atEnd ? e.endCost : e.startCost;
    // The strict comparison keeps the earlier object on a tie. A cost of 1e8 or more is never
    // recorded.
    if (cost < best_) {
      best_ = cost;
      // The first pair of coordinates is where the tool enters and the second where it leaves, so
      // entering at the end swaps them.
      found_ = {e.kind, e.object, atEnd ? e.ex : e.sx, atEnd ? e.ey : e.sy, atEnd ? e.sx : e.ex,
                atEnd ? e.sy : e.ey};
    }
    return cost < immediate_ || (!startOnly && !atEnd && e.startCost < kZero);
  }
  int result(EngraveCandidate* c) const {
    *c = found_;
    return found_.kind;
  }

 private:
  double immediate_;
  double best_ = kStartBest;
  EngraveCandidate found_;
};

using Costs = std::function<void(Entry&)>;

// The closed contour made of arcs about one centre (a circle): its centre.
bool circle_centre(const Contour2D* c, double* x, double* y) {
  double r = 0;
  return ContourCircle2D(c, x, y, &r);
}

int run(const EngraveState& s, double immediate, bool startOnly, bool drill, bool elementsOnly, const Costs& costs,
        EngraveCandidate* out) {
  Search search(immediate);
  Detail* d = current_detail();
  // Without a detail the answer is 0 and `out` is left untouched.
  if (!d) return 0;
  if (!elementsOnly)
    for (Contour2D* c = d->first_contour; c; c = c->next) {
      if (!live(c->level, c->selected) || !c->first || !c->start || !c->end) continue;
      Entry e{1, c, c->start->x, c->start->y, c->end->x, c->end->y, 0, 0};
      // For drilling, a circle shrinks to its centre: entry and exit become the same point and
      // both costs are equal.
      if (drill && circle_centre(c, &e.sx, &e.sy)) e.ex = e.sx, e.ey = e.sy;
      costs(e);
      if (search.offer(e, startOnly)) return search.result(out);
    }
  for (Element2D* el = d->first_element; el; el = el->next) {
    // Elements that belong to a contour are skipped here, because they are reached through the
    // contour loop.
    if (!live(el->level, el->selected) || el->contour_count > 0 || !el->start) continue;
    const DetailPoint* end = el->end ? el->end : el->start;
    Entry e{2, el, el->start->x, el->start->y, end->x, end->y, 0, 0};
    costs(e);
    if (search.offer(e, startOnly)) return search.result(out);
  }
  if (!elementsOnly)
    for (Text2D* t = d->first_text; t; t = t->next) {
      if (!live(t->level, t->selected)) continue;
      double x = t->x, y = t->y;
      TextAnchorPoint(t, &x, &y);
      Entry e{3, t, x, y, x, y, 0, 0};
      // A text has one anchor point and no direction, so it is priced by plain distance here, even
      // in the tangential search, and never reaches `costs`.
      e.startCost = e.endCost = std::hypot(x - s.x, y - s.y);
      if (search.offer(e, true)) return search.result(out);
    }
  return search.result(out);
}

Costs distances(const EngraveState& s) {
  // The state is captured by reference, so the returned function must not outlive the caller's
  // `s`; here it is used only during the `run` call.
  return [&s](Entry& e) {
    e.startCost = std::hypot(e.sx - s.x, e.sy - s.y);
    e.endCost = std::hypot(e.ex - s.x, e.ey - s.y);
  };
}

double immediate() { return 2 * get_Zor_epsilon_2d(); }

}  // namespace

double TangentialCost(double distance, double turn, double threshold) {
  // Distance and degrees are combined as the two legs of a right triangle. With distance 3 and
  // turn 364 the fold gives 4: a threshold of 1 yields a cost of 5, a threshold of 5 drops the
  // turn and yields 3.
  double t = fold(turn);
  if (std::fabs(t) < threshold) t = 0;
  return std::hypot(distance, t);
}

int NextObjectNearest(const EngraveState& s, EngraveCandidate* c) {
  return run(s, immediate(), false, false, false, distances(s), c);
}

int NextObjectNearestStart(const EngraveState& s, EngraveCandidate* c) {
  return run(s, immediate(), true, false, false, distances(s), c);
}

int NextObjectDrill(const EngraveState& s, EngraveCandidate* c) {
  return run(s, immediate(), false, true, false, distances(s), c);
}

int NextElementNearest(const EngraveState& s, EngraveCandidate* c) {
  return run(s, 0.1 * get_Zor_epsilon_2d(), false, false, true, distances(s), c);
}

int NextObjectTangential(const EngraveState& s, EngraveCandidate* c) {
  return run(s, immediate(), false, false, false,
             [&s](Entry& e) {
               double a = 0, b = 0;
               if (e.kind == 1) {
                 contour_start_angle(static_cast<Contour2D*>(e.object), &a);
                 contour_end_angle(static_cast<Contour2D*>(e.object), &b);
               } else {
                 element_start_angle(static_cast<Element2D*>(e.object), &a);
                 element_end_angle(static_cast<Element2D*>(e.object), &b);
               }
               e.startCost = TangentialCost(std::hypot(e.sx - s.x, e.sy - s.y), a - s.direction, s.threshold);
               // Entering at the end means travelling the object backwards, hence the extra 180:
               // an end angle of 180 with a tool direction of 0 counts as no turn.
               e.endCost = TangentialCost(std::hypot(e.ex - s.x, e.ey - s.y), b - s.direction - 180, s.threshold);
             },
             c);
}

}  // namespace zor2d
