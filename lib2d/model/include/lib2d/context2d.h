#pragma once
// Where the 2D library's mutable state lives. Two kinds of owner:
//  - the detail being edited (the document): its settings, default colours,
//    the contour engine's tolerances, its changed flag and creation date,
//    and what the upper layers keep per
//    detail (the current cutter, the machining parameters, ...);
//  - the session of the 2D mode: what lasts for the program run whichever
//    detail is open (dialog values, the work folders, ...).
// A detail gets its context the first time it is edited, as a copy of the
// one in force then, so a new drawing starts from the settings the user
// last worked with; from then on it keeps its own, and editing another
// detail never changes it. While no detail is edited (the 3D mode, a
// detail read from a model file) the session's own context is in force:
// it carries on the values of the detail last left.
//
// Layers above the model keep their state as parts: one object of each
// class type (copyable in a detail's context), made on first use by
// value-initialisation (or by the given maker).
//   MillingTool2D& tool = detail_context2d().parts.get<MillingTool2D>();
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "lib2d/engine_tolerance.h"
#include "lib2d/settings2d.h"

struct Detail;

// Default colours of the seven object categories (dimension, text,
// contour, line, arc, marker, spline) and the running colours of the
// categories that cycle.
struct ColourState2D {
  int32_t setting[7] = {11, 11, 8, 11, 11, 11, 11};
  int32_t run_dim = -1, run_text = -1, run_contour = -1, run_line = -1, run_marker = -1, run_arc = -1,
          run_circle = -1, run_spline = -1;
};

// The number a part type is known by in every context; given once per type.
std::size_t next_context_part_slot2d();
template <class T>
std::size_t context_part_slot2d() {
  static const std::size_t slot = next_context_part_slot2d();  // immutable once given
  return slot;
}

[[noreturn]] void too_many_context_parts2d(std::size_t limit);

// The state of the upper layers in one context, one object per type. A
// part is made on first use; reading an existing one takes no lock (the
// machining threads read parts while the dialogs run). The parts of a
// detail are copied with it (into the next new detail); the session's are
// never copied, so they may own what cannot be (open files, folders).
template <bool kCopied>
class ContextParts {
 public:
  // Kinds of part the whole library may use (a slot each in every context).
  static constexpr std::size_t kMaxParts = 512;

  ContextParts() = default;
  ContextParts(const ContextParts& other) requires kCopied { copy_from(other); }
  ContextParts& operator=(const ContextParts& other) requires kCopied {
    if (this != &other) {
      clear();
      copy_from(other);
    }
    return *this;
  }
  ~ContextParts() { clear(); }

  template <class T>
  T& get() {
    return find_or_add<T>([] { return new Part<T>(); });
  }
  template <class T, class Make>
  T& get(Make make) {
    return find_or_add<T>([&] { return new Part<T>(make()); });
  }

 private:
  template <class T, class New>
  T& find_or_add(New make_part) {
    static_assert(!kCopied || std::is_copy_constructible_v<T>, "a detail's part is copied with its context");
    static_assert(std::is_class_v<T>, "a part is known by its type: give a plain value a struct of its own");
    std::atomic<PartBase*>& slot = slot_for(context_part_slot2d<T>());
    PartBase* p = slot.load(std::memory_order_acquire);
    if (!p) {
      PartBase* made = make_part();
      if (slot.compare_exchange_strong(p, made, std::memory_order_acq_rel))
        p = made;
      else
        delete made;  // another thread made it first: p holds that one
    }
    return static_cast<Part<T>*>(p)->value;
  }

  struct PartBase {
    virtual ~PartBase() = default;
    virtual PartBase* clone() const = 0;
  };
  template <class T>
  struct Part final : PartBase {
    template <class... A>
    explicit Part(A&&... a) : value(std::forward<A>(a)...) {}
    PartBase* clone() const override {
      if constexpr (std::is_copy_constructible_v<T>)
        return new Part(value);
      else
        return nullptr;  // only in a session's parts, which are never copied
    }
    T value;
  };

  std::atomic<PartBase*>& slot_for(std::size_t slot) {
    if (slot >= kMaxParts) too_many_context_parts2d(kMaxParts);
    return slots_[slot];
  }
  void copy_from(const ContextParts& other) {
    for (std::size_t k = 0; k < kMaxParts; ++k) {
      const PartBase* p = other.slots_[k].load(std::memory_order_acquire);
      slots_[k].store(p ? p->clone() : nullptr, std::memory_order_release);
    }
  }
  void clear() {
    for (std::atomic<PartBase*>& slot : slots_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
  }

  std::array<std::atomic<PartBase*>, kMaxParts> slots_{};
};
using ContextParts2D = ContextParts<true>;
using SessionParts2D = ContextParts<false>;

// The state of one detail (document).
struct DetailContext2D {
  Settings2D settings;
  ColourState2D colours;
  EngineTolerances2D engine_tolerances{0.01, 0.01 / 9, 0.01 / 3, 0.01 / 30, 0.05};
  // Whether the drawing changed since it was last read or written (the 2D
  // mode asks to save it when it did), and the date it was made, as its
  // file records it.
  int changed = 0;
  char creation_date[10] = {};
  ContextParts2D parts;
};

// The state of the 2D mode's session.
struct SessionContext2D {
  SessionParts2D parts;
};

// The context of the active document: the detail being edited, or the
// session's own while none is.
DetailContext2D& detail_context2d();
// The session's context.
SessionContext2D& session_context2d();

// The detail d's context, made from the one in force when it has none yet
// (null for null).
DetailContext2D* own_context2d(Detail* d);
// Puts d's context in force (the session's own for null): called when the
// edited detail changes. Leaving every detail hands the values of the last
// one to the session's own context.
void activate_detail_context2d(Detail* d);
// Drops d's context with the detail; when it is in force, the session's own
// takes over its values.
void release_detail_context2d(Detail* d);
