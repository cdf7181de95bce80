#pragma once
// Touching the records ahead of a walk along a long chain of records. A walk
// reaches each record only through the link the one before it holds, so
// along a chain too long for the caches every step waits for memory. The
// pool carves the records of a chain built in one go one after another, a
// fixed number of bytes apart: the record some steps on along the walk then
// most likely lies as many records on in memory (down through memory where
// the chain was turned round), and asking for it now lets memory work while
// the walk goes on. A guess that misses costs a load and nothing else:
// touching never faults.
#include <cstddef>
#include <cstdint>

#include "contour/records.h"
#include "record_pool.h"

namespace chain_ahead {

// How many records ahead: far enough that the loads arrive before the walk.
constexpr std::size_t kRecords = 64;
// The bytes between two element records carved one after the other.
constexpr std::size_t kElementStride =
    record_pool::CarvedBytes(record_pool::ClassOfSize(sizeof(BCntElement)));

// Asks for the first line of the records kRecords on from `record` either
// way in a chain of records `stride` bytes apart: a walk along the chain
// runs one way or the other through memory (down where the chain was turned
// round), and the record as far behind it, met on the way, most likely lies
// in the cache still, so that touching it costs next to nothing. Telling
// the way apart would cost more than that at every step.
// The addresses are worked out as numbers: they may lie outside any record.
inline void Touch(const void* record, std::size_t stride) {
  const auto at = reinterpret_cast<std::uintptr_t>(record);
  __builtin_prefetch(reinterpret_cast<const void*>(at + kRecords * stride));
  __builtin_prefetch(reinterpret_cast<const void*>(at - kRecords * stride));
}

}  // namespace chain_ahead

// The same along a chain of elements: the line that holds the fields a walk
// reads.
inline void TouchChainAhead(const BCntElement* e) {
  chain_ahead::Touch(e, chain_ahead::kElementStride);
}
