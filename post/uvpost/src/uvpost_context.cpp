/*
 * Both accessors return references into one static context, built on first use.
 */
#include "uvpost_context.h"

namespace uvpost {

UvpostContext& context() {
  static UvpostContext c;
  return c;
}

zor::shell::DialogPlace& dialog_place(const std::string& name) { return context().dialog_places[name]; }

}  // namespace uvpost
