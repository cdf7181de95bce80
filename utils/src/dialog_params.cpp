#include "utils/dialog_params.h"

#include <cstring>

#include "param_file.h"
#include "utils/program_path.h"

int ZDP_Get(const ZdpParam* params, int count) {
  for (int i = 0; params && i < count; ++i) {
    const ZdpParam& p = params[i];
    if (!p.address) continue;
    switch (p.type) {
      case ZDP_INT: ZPRM_Get(p.key, ZPRM_INT, static_cast<int*>(p.address)); break;
      case ZDP_DOUBLE: ZPRM_Get(p.key, ZPRM_DOUBLE, static_cast<double*>(p.address)); break;
      case ZDP_TEXT_PTR: ZPRM_Get(p.key, ZPRM_TEXT, static_cast<const char**>(p.address)); break;
      case ZDP_TEXT_BUF: {
        const char* text = nullptr;
        if (ZPRM_Get(p.key, ZPRM_TEXT, &text)) {
          char* buf = static_cast<char*>(p.address);
          std::strncpy(buf, text, ZDP_TEXT_BUF_SIZE - 1);
          buf[ZDP_TEXT_BUF_SIZE - 1] = 0;
        }
        break;
      }
      default: break;
    }
  }
  return 1;
}

namespace {

// The text a text parameter holds: the pointed-to text, or the buffer cut
// to its size (a buffer need not end with a zero).
std::string param_text(const ZdpParam& p) {
  if (p.type == ZDP_TEXT_PTR) {
    const char* s = *static_cast<const char* const*>(p.address);
    return s ? s : "";
  }
  const char* buf = static_cast<const char*>(p.address);
  return std::string(buf, strnlen(buf, ZDP_TEXT_BUF_SIZE - 1));
}

// Hands every variable to put(key, store type, value) with the value in its
// own C++ type; 0 when put refused one of them.
template <typename Put>
int put_params(const ZdpParam* params, int count, Put put) {
  int ok = 1;
  for (int i = 0; params && i < count; ++i) {
    const ZdpParam& p = params[i];
    if (!p.address) continue;
    int r = 1;
    switch (p.type) {
      case ZDP_INT: r = put(p.key, ZPRM_INT, *static_cast<const int*>(p.address)); break;
      case ZDP_DOUBLE: r = put(p.key, ZPRM_DOUBLE, *static_cast<const double*>(p.address)); break;
      case ZDP_TEXT_PTR:
      case ZDP_TEXT_BUF: r = put(p.key, ZPRM_TEXT, param_text(p).c_str()); break;
      default: break;
    }
    if (!r) ok = 0;
  }
  return ok;
}

}  // namespace

int ZDP_Set(const ZdpParam* params, int count) {
  return put_params(params, count, [](const char* key, int type, auto value) { return ZPRM_Set(key, type, value); });
}

int ZDP_UpdateLocalIni(const char* path, const ZdpParam* params, int count) {
  IniLineBuffer buffer;
  // A file that is there but could not be held must not be written anew
  // from the dialog's entries alone: that would drop all the others.
  if (utils::detail::load_ini_lines(path, &buffer) == utils::detail::LoadStatus::NoMemory) return 0;
  int ok = put_params(params, count, [&buffer](const char* key, int type, auto value) {
    return ZPRM_UpdateIniPar(&buffer, key, type, value);
  });
  if (!ZPRM_SaveIni(path, &buffer, 1)) ok = 0;
  return ok;
}

int ZDP_UpdateIni(const ZdpParam* params, int count) {
  return ZDP_UpdateLocalIni(utils::param_file_path().c_str(), params, count);
}
