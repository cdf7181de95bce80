#pragma once
// The move codes of a path: the id of every move the pass modules append to
// the path accumulator, read back by the path writers and the clean-up.
//
// 0..100 point moves; -1..-4 2D link moves, -5 2D level mark; -6..-9 their
// 3D counterparts, -10 3D level mark; 700..709 cycle records, 800 state
// record; 1020 arc record; records of kind 1000 carry no point.

inline constexpr int kPathArcCode = 1020;
inline constexpr int kPathNoPointKind = 1000;
