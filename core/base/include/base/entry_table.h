#pragma once
#include "base/export.h"
// The core's entry table: how the core calls code it does not link. The
// libraries loaded after the core (zor2d, uvpost) and the parts of the
// core that are not built yet are reached only through entries registered
// here by name; the host loads each library and calls its registration
// function, which calls ZorRegisterEntry for every entry it offers.
//
// A call through the table never pretends: an entry nobody registered
// answers with error 996 ("Команда %u недоступна: %s ...") or with the
// failure its caller documents (nothing drawn, nothing picked, 0).
//
// Registering (in the library, once, from its registration function):
//   ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(M2D_Points));
// Calling (in the core):
//   if (auto f = zor::shell::entry<int(int)>("M2D_Points")) return f(code);
//   return zor::shell::command_unavailable("M2D_Points");

extern "C" {

// Registers function under name (its export name); a null function removes
// the entry. Thread-safe; a later registration replaces an earlier one.
ZOR3D_API void ZorRegisterEntry(const char* name, void* function);

}  // extern "C"

namespace zor::shell {

// The registered entry of that name, or null.
ZOR3D_API void* find_entry(const char* name);
// Counts the registrations so far: a typed view of several entries (the
// 2D library's, say) looks them up again only when it has changed.
unsigned entry_generation();
// The registered entry as a function of type Fn, or null.
template <class Fn>
Fn* entry(const char* name) {
  return reinterpret_cast<Fn*>(find_entry(name));
}
// Calls a registered int (int) entry; error 996 and 0 when there is none.
ZOR3D_API int call_entry(const char* name, int argument);
// Calls a registered void (Args...) entry; nothing happens when there is
// none (for display and layout services whose absence changes nothing).
template <class... Args>
void call_if_registered(const char* name, Args... args) {
  if (auto f = entry<void(Args...)>(name)) f(args...);
}
// Shows that the running command's part of the system is not available
// (error 996 with the command's id and the entry's name); returns 0.
ZOR3D_API int command_unavailable(const char* handler);

}  // namespace zor::shell
