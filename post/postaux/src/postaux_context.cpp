#include "postaux_context.h"

namespace postaux {

PostauxContext::~PostauxContext() {
  // A program left unfinished when the library goes away is not presented
  // as done.
  AbandonProgram();
}

PostauxContext& postaux_context() {
  static PostauxContext c;
  return c;
}

}  // namespace postaux
