#pragma once
// Lists of segments in order, each segment with a box and (when it has one) a
// chord, gathered in runs of 4 and runs of 16 consecutive segments (a list
// that is only walked, in runs of 10), with the box and the capsule of each
// run and of each whole list: the chord from the first start to the last end
// and how far any point leaves that chord (not installed).
//
// A box alone cannot part a stretch from a stretch that runs alongside it at
// a fixed distance (an offset beside its source): across a slanting or
// curving stretch the boxes come nearer than the stretches do. A capsule
// follows the run's direction, so one test sets aside a whole run that keeps
// beyond the line of a segment (or of a run of them), and only the few
// segments right beside it are measured one by one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "box_runs.h"
#include "segment_bounds.h"

// A run's capsule: every point of the run lies within chord.sag of the chord
// segment from (chord.ax, chord.ay) to (chord.bx, chord.by), which is all the
// bounds of segment_bounds ask of a chord, so that they hold for the whole
// run.
struct RunCapsule {
  segment_bounds::Chord chord;
  // The chord's length, sqrt(chord.len2), taken once for every test of a
  // chord against the run's line (segment_bounds::ChordLine).
  double len;
  bool valid;  // false when a segment of the run has no chord
};

// The capsule of consecutive parts first..last (each one's end the next
// one's start): segments, or runs of them; chordOf(part) gives a part's
// chord, or null when it has none. A part lies within its sag of its chord
// and so, the distance to a segment being convex along a segment, within the
// farther of its chord's ends' distances plus its sag of the run's chord. The
// run's first start and last end are the run chord's own ends, at no
// distance from it. The thickness is widened by far more than the rounding
// of its own computation.
template <typename Part, typename ChordOfPart>
RunCapsule CapsuleOf(const Part* first, const Part* last, ChordOfPart chordOf) {
  RunCapsule c{};
  const segment_bounds::Chord* head = chordOf(*first);
  const segment_bounds::Chord* tail = chordOf(*last);
  if (!head || !tail) return c;  // not valid
  const double ax = head->ax, ay = head->ay, bx = tail->bx, by = tail->by;
  double far2 = 0, sag = 0;
  // A part's start is mostly the end before it, measured already: only a
  // start that differs is measured again.
  const segment_bounds::Chord* before = nullptr;
  for (const Part* s = first; s <= last; ++s) {
    const segment_bounds::Chord* k = chordOf(*s);
    if (!k) return c;
    if (before && (k->ax != before->bx || k->ay != before->by))
      far2 = std::max(far2, segment_bounds::PointSegment2(k->ax, k->ay, ax, ay, bx, by));
    if (s != last)
      far2 = std::max(far2, segment_bounds::PointSegment2(k->bx, k->by, ax, ay, bx, by));
    sag = std::max(sag, k->sag);
    before = k;
  }
  const double thick = std::sqrt(far2) + sag;
  const double dx = bx - ax, dy = by - ay;
  c.chord = {ax, ay, bx, by, thick * (1 + 1e-9) + 1e-12 * (1 + std::fabs(ax) + std::fabs(ay)),
             dx * dx + dy * dy};
  c.len = std::sqrt(c.chord.len2);
  c.valid = std::isfinite(c.chord.sag) && std::isfinite(c.chord.len2);
  return c;
}

// Item: a segment with `box` (RunBox), `chord` (segment_bounds::Chord) and
// `chorded` (false for an arc of more than a half turn).
template <typename Item>
class ChordRuns {
 public:
  // The length of the runs of a list that is only walked (see Close).
  static constexpr size_t kWalkedRun = 10;
  // A new segment at the end of the open list, to be filled in at once.
  Item& Append() { return items_.emplace_back(); }
  // Closes the open list (gathering its runs) and returns its number; an
  // empty list reaches nothing. A list closed with `runsOnly` gathers only
  // runs of kWalkedRun, all ForRuns looks at: for a list that is only
  // walked, never searched, the longer runs would be gathered for nothing
  // (Reaches and NearRuns still answer for it, run by run). Its runs are
  // longer than a searched list's: each is tested as a whole against the
  // lists it is walked along, and a walk in runs of 4 tested twice as many
  // runs, mostly beside the same few runs of the other list, for hardly
  // fewer pairs of segments.
  size_t Close(bool runsOnly = false) {
    List l{{}, outer_.size(), outer_.size(), false, runsOnly};
    const size_t end = items_.size();
    if (listBegin_ < end) {
      // The runs of 4 (of kWalkedRun) from the segments, those of 16 and the
      // whole list from the runs of 4.
      const size_t innerFirst = inner_.size();
      const size_t step = runsOnly ? kWalkedRun : kInner;
      for (size_t i = listBegin_; i < end; i += step)
        inner_.push_back(ItemsRun(i, std::min(end, i + step)));
      if (runsOnly) {
        l.whole.begin = listBegin_;
        l.whole.end = end;
        l.whole.innerBegin = innerFirst;
        l.whole.innerEnd = inner_.size();
      } else {
        for (size_t k = innerFirst; k < inner_.size(); k += kOuter / kInner)
          outer_.push_back(RunsRun(inner_, k, std::min(inner_.size(), k + kOuter / kInner)));
        l.whole = RunsRun(inner_, innerFirst, inner_.size());
        l.outerEnd = outer_.size();
      }
      l.any = true;
    }
    listBegin_ = end;
    lists_.push_back(l);
    return lists_.size() - 1;
  }
  // Room for n segments in all, in up to `lists` lists, taken at once (a
  // store that grows from nothing takes and copies its records again at each
  // doubling). Not inlined: it would crowd the searches' own inlining.
  [[gnu::noinline]] void Reserve(size_t n, size_t lists = 1) {
    items_.reserve(n);
    inner_.reserve(n / kInner + lists);
    outer_.reserve(n / kOuter + lists);
    lists_.reserve(lists);
  }
  void Clear() {
    items_.clear();
    inner_.clear();
    outer_.clear();
    lists_.clear();
    listBegin_ = 0;
  }
  const Item& At(size_t i) const { return items_[i]; }
  // The number of segments in all lists.
  size_t Size() const { return items_.size(); }
  // Calls fn(box, capsule or null (when not valid), begin, end) for the runs
  // of 4 of the list (of kWalkedRun for a list closed with `runsOnly`) in
  // order, [begin, end) their segments for At; stops when fn is false.
  template <typename Fn>
  void ForRuns(size_t list, Fn fn) const {
    const List& l = lists_[list];
    if (!l.any) return;
    for (size_t r = l.whole.innerBegin; r < l.whole.innerEnd; ++r) {
      const Run& run = inner_[r];
      if (!fn(run.box, run.capsule.valid ? &run.capsule : nullptr, run.begin, run.end)) return;
    }
  }
  // True when some segment of the list may come within reach of a segment
  // (or a run) with `box` and `chord` (null when it has none): apart(box,
  // box) and chordApart(chord, capsule) (a RunCapsule, valid) tell what
  // lies out of reach.
  template <typename Apart, typename ChordApart>
  bool Reaches(size_t list, const RunBox& box, const segment_bounds::Chord* chord, Apart apart,
               ChordApart chordApart) const {
    const List& l = lists_[list];
    return l.any && (l.runsOnly || !Away(l.whole, box, chord, apart, chordApart));
  }
  // The runs of 4 of the list within reach (as in Reaches) of a run with
  // `box` and `chord`, in order, into `near`: what each of the run's
  // segments may come near.
  template <typename Apart, typename ChordApart>
  void NearRuns(size_t list, const RunBox& box, const segment_bounds::Chord* chord, Apart apart,
                ChordApart chordApart, std::vector<size_t>* near) const {
    near->clear();
    const List& l = lists_[list];
    if (l.runsOnly) {
      for (size_t ri = l.whole.innerBegin; ri < l.whole.innerEnd; ++ri)
        if (!Away(inner_[ri], box, chord, apart, chordApart)) near->push_back(ri);
      return;
    }
    for (size_t oi = l.outerBegin; oi < l.outerEnd; ++oi) {
      const Run& o = outer_[oi];
      if (Away(o, box, chord, apart, chordApart)) continue;
      for (size_t ri = o.innerBegin; ri < o.innerEnd; ++ri)
        if (!Away(inner_[ri], box, chord, apart, chordApart)) near->push_back(ri);
    }
  }
  // Calls fn(item) in order for the segments of the runs `near` (from
  // NearRuns for a run that holds the segment with `box` and `chord`) whose
  // runs are within reach of the segment (as in Reaches): fn tests each
  // segment itself, in the order cheapest for its own shapes. The
  // predicates are read afresh at each run, so that a shrinking reach takes
  // effect at once. Stops when fn is false.
  template <typename Apart, typename ChordApart, typename Fn>
  void ForNear(const std::vector<size_t>& near, const RunBox& box,
               const segment_bounds::Chord* chord, Apart apart, ChordApart chordApart,
               Fn fn) const {
    ForNearRuns(
        near,
        [&](const RunBox& runBox, const RunCapsule* capsule) {
          return apart(box, runBox) || (chord && capsule && chordApart(*chord, *capsule));
        },
        fn);
  }
  // The same with one predicate, away(box, capsule or null (when not
  // valid)) of each run, for a caller that chooses its own tests.
  template <typename Away, typename Fn>
  void ForNearRuns(const std::vector<size_t>& near, Away away, Fn fn) const {
    for (size_t ri : near) {
      const Run& r = inner_[ri];
      if (away(r.box, r.capsule.valid ? &r.capsule : nullptr)) continue;
      const Item* const end = items_.data() + r.end;
      for (const Item* it = items_.data() + r.begin; it != end; ++it)
        if (!fn(*it)) return;
    }
  }

 private:
  static constexpr size_t kInner = 4, kOuter = 16;
  struct Run {
    RunBox box;
    RunCapsule capsule;
    size_t begin, end;            // its segments
    size_t innerBegin, innerEnd;  // the runs of 4 in a longer run
  };
  struct List {
    Run whole;  // only its segments and runs for a list of runs only
    size_t outerBegin, outerEnd;
    bool any;
    bool runsOnly;
  };
  static const segment_bounds::Chord* ChordOfItem(const Item& i) {
    return i.chorded ? &i.chord : nullptr;
  }
  static const RunBox& BoxOfItem(const Item& i) { return i.box; }
  static const RunBox& BoxOfRun(const Run& r) { return r.box; }
  static const segment_bounds::Chord* ChordOfRun(const Run& r) {
    return r.capsule.valid ? &r.capsule.chord : nullptr;
  }
  Run ItemsRun(size_t begin, size_t end) const {
    return {HullOf(&items_[begin], &items_[end - 1], BoxOfItem),
            CapsuleOf(&items_[begin], &items_[end - 1], ChordOfItem), begin, end, 0, 0};
  }
  // The run of the runs first..end-1 of `runs`.
  static Run RunsRun(const std::vector<Run>& runs, size_t first, size_t end) {
    return {HullOf(&runs[first], &runs[end - 1], BoxOfRun),
            CapsuleOf(&runs[first], &runs[end - 1], ChordOfRun), runs[first].begin,
            runs[end - 1].end, first, end};
  }
  template <typename Apart, typename ChordApart>
  static bool Away(const Run& r, const RunBox& box, const segment_bounds::Chord* chord,
                   Apart& apart, ChordApart& chordApart) {
    return apart(box, r.box) || (chord && r.capsule.valid && chordApart(*chord, r.capsule));
  }
  std::vector<Item> items_;
  std::vector<Run> inner_, outer_;
  std::vector<List> lists_;
  size_t listBegin_ = 0;
};
