// Access to the parameter store under a section prefix ("Sys/Main/").
#include <cctype>
#include <cstring>
#include <string>

#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/session.h"

using namespace zor::model;

namespace {

// Puts a section prefix, held in the session, in front of parameter names. ZprmSetSection stores
// the prefix; the get and set calls join it to their key through name_of and pass the full name to
// the parameter store. An empty section leaves keys as they are.
constexpr std::size_t kMaxName = 1024;
// The section parameter names are taken in, for the session.
struct SectionState {
  std::string section;
};
SectionState& current() { return zor::model::session().state<SectionState>(); }

// The length limit covers the key alone, so the joined name can exceed kMaxName. On false the
// callers return 0 without reaching the store.
bool name_of(const char* key, std::string& name) {
  if (!key || std::strlen(key) >= kMaxName) return false;
  name = current().section + key;
  return true;
}

}  // namespace

extern "C" {

int ZprmSetSection(const char* prefix) {
  if (!prefix || std::strlen(prefix) >= kMaxName) return 0;
  std::string s(prefix);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  // "Sys/Main " becomes "Sys/Main/"; a blank prefix stays empty, with no slash.
  if (!s.empty() && s.back() != '/') s += '/';
  current().section = s;
  return 1;
}

int ZprmGetDouble(const char* key, double* value) {
  std::string name;
  return name_of(key, name) ? param_get_double(name.c_str(), value) : 0;
}
int ZprmGetInt(const char* key, int* value) {
  std::string name;
  return name_of(key, name) ? param_get_int(name.c_str(), value) : 0;
}
int ZprmSetDouble(const char* key, double value) {
  std::string name;
  return name_of(key, name) ? param_set_double(name.c_str(), value) : 0;
}
int ZprmSetInt(const char* key, int value) {
  std::string name;
  return name_of(key, name) ? param_set_int(name.c_str(), value) : 0;
}

}  // extern "C"
