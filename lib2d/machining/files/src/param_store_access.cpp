/*
 * Turns rows of ParamRow into the ZdpParam table the ZDP calls take, hands it over for a single
 * call and returns that call's result unchanged.
 */
#include "lib2d/machining/param_store_access.h"

#include "utils/dialog_params.h"

namespace zor2d {
namespace {

// Each entry borrows the row's key text and address, so rows must outlive the table. A type other
// than kParamInt and kParamDouble goes through as ZDP_TEXT_BUF, whose buffer size the assertion
// ties to kParamTextBufferSize.
std::vector<ZdpParam> ToZdp(const std::vector<ParamRow>& rows) {
  static_assert(kParamTextBufferSize == ZDP_TEXT_BUF_SIZE);
  std::vector<ZdpParam> out;
  out.reserve(rows.size());
  for (const ParamRow& r : rows) {
    int type = r.type == kParamInt ? ZDP_INT : r.type == kParamDouble ? ZDP_DOUBLE : ZDP_TEXT_BUF;
    out.push_back({r.key.c_str(), type, r.address});
  }
  return out;
}

}  // namespace

int ParamRowsGet(const std::vector<ParamRow>& rows) {
  std::vector<ZdpParam> t = ToZdp(rows);
  return ZDP_Get(t.data(), static_cast<int>(t.size()));
}

int ParamRowsSet(const std::vector<ParamRow>& rows) {
  std::vector<ZdpParam> t = ToZdp(rows);
  return ZDP_Set(t.data(), static_cast<int>(t.size()));
}

int ParamRowsUpdateLocalIni(const char* path, const std::vector<ParamRow>& rows) {
  std::vector<ZdpParam> t = ToZdp(rows);
  return ZDP_UpdateLocalIni(path, t.data(), static_cast<int>(t.size()));
}

int ParamRowsUpdateIni(const std::vector<ParamRow>& rows) {
  std::vector<ZdpParam> t = ToZdp(rows);
  return ZDP_UpdateIni(t.data(), static_cast<int>(t.size()));
}

}  // namespace zor2d
