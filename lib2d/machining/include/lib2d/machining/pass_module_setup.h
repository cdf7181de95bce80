#pragma once
// The 2D library's side of the pass modules: what a run of the library must
// install in them before its commands drive them.

namespace zor2d {

// Makes the pass modules measure their smallest step against the core's
// global working tolerance (the one the user sets in the model settings).
// The host calls it once, when it registers the library's entries.
void Zor2DSetUpPassModules();

}  // namespace zor2d
