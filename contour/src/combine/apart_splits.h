#pragma once
// Splits of groups at crossings that lie clearly apart. SplitGroupsAtCrossings
// takes the crossings in list order and splits, for each side, the group whose
// span holds it, probing where each half would end so that later crossings
// find the right half. Where every crossing side that falls on a group lies
// well inside it, and the sides a group takes lie well apart, every side
// splits and the pieces run from each position to the next along the
// contour, whatever the order: the spans and probes are not needed. These
// splits link the same groups, made in the same order, as the splits one by
// one do, and build each piece once from its range.
#include <cstddef>
#include <memory_resource>
#include <vector>

#include "contour/records.h"
#include "contour/stretches.h"

class ApartSplits {
 public:
  // The range a piece is built from.
  struct Piece {
    PieceGroup* group;
    double from, to;
    int owner;  // the group whose range it was cut from
  };

  explicit ApartSplits(std::pmr::memory_resource* pool)
      : sides_(pool), order_(pool), made_(pool), pieces_(pool) {}

  // Gathers the sides of the crossings z (nz of them) that fall on the
  // groups: true when the splits apart apply (few groups with items, each
  // side at least four accuracies inside the first of them in the list on
  // its contour and from the other sides it takes, positions small enough
  // for those margins to hold after rounding). May throw bad_alloc, before
  // anything changes.
  bool Plan(CrossNode* z, int nz, PieceGroup* groups);

  // Splits the groups at the gathered sides, taking the crossings in list
  // order: step(k) is called before crossing k (its status, when not 0, is
  // returned), each side makes its group's new half as a split one by one
  // does, and a group's items are freed at its first split. The groups
  // split so far are linked on every way out. 0, a step's status, or 1 when
  // out of memory.
  template <class Step>
  int Apply(CrossNode* z, Step step) {
    size_t at = 0;  // the next side, in list order
    int k = 0;
    for (CrossNode* c = z; c; c = c->next, ++k) {
      if (int r = step(k)) return Finish(r);
      for (; at < sides_.size() && sides_[at].node == c; ++at)
        if (Make(at)) return Finish(1);
    }
    return Finish(0);
  }

  // Builds the pieces, in the order of their groups in the list, as the
  // deferred build of splits one by one takes them: 0, or 1 when out of
  // memory. A group's first piece is found from the element its items
  // started on before the split, each later one from the element the one
  // before ended on (the builder finds the same first element from any
  // element of the chain), and no element of the chain is filed for the
  // search; Plan's checks stand for the build's checks of the range. Each
  // piece notes the arc its start was placed inside (startArc), for the
  // trace that starts there.
  int BuildPieces() const;

 private:
  struct Owner {
    PieceGroup* group;
    double from, to;
    size_t first, count;  // its sides in order_
    bool split;
    const BCntElement* start;  // the first element of its items
  };
  struct Side {
    CrossNode* node;
    int side;
    int owner;
  };
  // A side's position and its place in sides_.
  struct Place {
    double pos;
    size_t side;
  };
  // Groups this many or fewer are looked up by a scan.
  static constexpr int kMostOwners = 8;

  int Make(size_t at);
  int Finish(int status);

  Owner owners_[kMostOwners];
  int nOwners_ = 0;
  std::pmr::vector<Side> sides_;    // in list order
  std::pmr::vector<Place> order_;   // by owner, each owner's by position
  std::pmr::vector<PieceGroup*> made_;  // the half each side made, by side
  std::pmr::vector<Piece> pieces_;
};
