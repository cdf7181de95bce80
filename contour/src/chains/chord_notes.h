#pragma once
// The chords a measuring walk took of a chain, each with the two points it
// was taken between. An offset layer's contour is measured when its clean-up
// assembles it; the next layer offsets a copy of it segment by segment, and
// the run's end turns it round and measures it again: each of those steps
// takes the root of every chord anew. A chord is a function of its two
// points alone (the root of the squares of their differences, whose signs
// the root drops), so a later step that finds both points where they were,
// bit for bit, reads the noted chord instead: the same value, whatever
// happened to the chain in between.
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "contour/records.h"

// A point of a chain and the chord to it from the point before (0 for the
// first point).
struct ChordNote {
  double x, y, chord;
};

// Whether e's point is the one noted at place `at` (none past the notes'
// end). The chord noted at a place, from the place before, is the chord of
// the two points there whenever both are noted so: equal coordinates may
// differ in the sign of a zero, which leaves their differences' squares as
// they are.
inline bool NotedPoint(std::span<const ChordNote> notes, std::size_t at, const BCntElement* e) {
  return at < notes.size() && notes[at].x == e->x && notes[at].y == e->y;
}

// Room for the notes of one chain, filled from `at` up to `end`: a walk
// notes no more than it holds (notes of a first part of its points serve as
// well as notes of all of them).
struct ChordNoteRoom {
  ChordNote* at = nullptr;
  ChordNote* end = nullptr;
};

// Notes of chains by the contour that held them when noted. A contour's
// address names its notes only until the contour changes or goes: readers
// test every chord's points (NotedPoint), so stale notes cost only the test.
class ChordNotes {
 public:
  // Room for up to `count` notes of `contour`'s chain, replacing any it had:
  // none where memory runs out. Done() tells where the notes end.
  ChordNoteRoom Start(const BCnt* contour, std::size_t count) {
    Forget(contour);
    try {
      Entry& e = entries_.emplace_back();
      e.contour = contour;
      e.notes = std::make_unique_for_overwrite<ChordNote[]>(count);
      return {e.notes.get(), e.notes.get() + count};
    } catch (const std::bad_alloc&) {
      if (!entries_.empty() && !entries_.back().notes) entries_.pop_back();
      return {};
    }
  }
  // The notes of the last Start end at `room.at`.
  void Done(const ChordNoteRoom& room) {
    if (entries_.empty() || !room.at) return;
    Entry& e = entries_.back();
    e.size = static_cast<std::size_t>(room.at - e.notes.get());
  }
  // The notes of `contour`; empty where it has none.
  std::span<const ChordNote> Of(const BCnt* contour) const {
    for (const Entry& e : entries_)
      if (e.contour == contour) return {e.notes.get(), e.size};
    return {};
  }
  void Forget(const BCnt* contour) {
    for (Entry& e : entries_)
      if (e.contour == contour) {
        e = std::move(entries_.back());
        entries_.pop_back();
        return;
      }
  }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    const BCnt* contour = nullptr;
    std::unique_ptr<ChordNote[]> notes;
    std::size_t size = 0;
  };
  std::vector<Entry> entries_;
};
