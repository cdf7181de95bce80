#include "zor2d/machining/param_store_access.h"

#include <cstring>
#include <map>
#include <variant>

namespace zor2d {
namespace {

ParamStoreBackend& Backend() {
  static ParamStoreBackend b;
  return b;
}

using StoredValue = std::variant<int, double, std::string>;

std::map<std::string, StoredValue>& LocalTable() {
  static std::map<std::string, StoredValue> t;
  return t;
}

// A key that is unknown or stored with another type leaves the caller's variable untouched, so its
// value beforehand serves as the default. The result is 1 even then.
int LocalGet(const std::vector<ParamRow>& rows) {
  auto& t = LocalTable();
  for (const ParamRow& r : rows) {
    auto it = t.find(r.key);
    if (it == t.end()) continue;
    if (r.type == kParamInt && std::holds_alternative<int>(it->second)) {
      *static_cast<int*>(r.address) = std::get<int>(it->second);
    } else if (r.type == kParamDouble && std::holds_alternative<double>(it->second)) {
      *static_cast<double*>(r.address) = std::get<double>(it->second);
    } else if (r.type == kParamTextBuffer && std::holds_alternative<std::string>(it->second)) {
      const std::string& s = std::get<std::string>(it->second);
      char* buf = static_cast<char*>(r.address);
      // Longer text is cut so that the closing zero still fits the buffer.
      size_t n = s.size() < kParamTextBufferSize - 1 ? s.size() : kParamTextBufferSize - 1;
      std::memcpy(buf, s.data(), n);
      buf[n] = '\0';
    }
  }
  return 1;
}

// A refused row costs only itself: the others are still stored, and the result 0 tells that at
// least one was left out.
int LocalSet(const std::vector<ParamRow>& rows) {
  auto& t = LocalTable();
  int ok = 1;
  for (const ParamRow& r : rows) {
    StoredValue v;
    if (r.type == kParamInt) {
      v = *static_cast<const int*>(r.address);
    } else if (r.type == kParamDouble) {
      v = *static_cast<const double*>(r.address);
    } else if (r.type == kParamTextBuffer) {
      const char* buf = static_cast<const char*>(r.address);
      // The bounded length keeps the read inside the buffer even when no zero ends it.
      v = std::string(buf, strnlen(buf, kParamTextBufferSize - 1));
    } else {
      ok = 0;
      continue;
    }
    auto it = t.find(r.key);
    if (it != t.end() && it->second.index() != v.index()) {
      ok = 0;  // a name is used with one type only
      continue;
    }
    t[r.key] = std::move(v);
  }
  return ok;
}

}  // namespace

// The former backend is handed back so that the caller can reinstall it later.
ParamStoreBackend SetParamStoreBackend(ParamStoreBackend backend) {
  ParamStoreBackend previous = Backend();
  Backend() = std::move(backend);
  return previous;
}

void ResetLocalParamStore() { LocalTable().clear(); }

int ParamRowsGet(const std::vector<ParamRow>& rows) {
  return Backend().get ? Backend().get(rows) : LocalGet(rows);
}

int ParamRowsSet(const std::vector<ParamRow>& rows) {
  return Backend().set ? Backend().set(rows) : LocalSet(rows);
}

int ParamRowsUpdateLocalIni(const char* path, const std::vector<ParamRow>& rows) {
  return Backend().update_local_ini ? Backend().update_local_ini(path, rows) : 0;
}

}  // namespace zor2d
