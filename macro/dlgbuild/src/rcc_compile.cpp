/*
 * Turns a parsed dialog script into the structure that encode_rrc makes bytes of. compile_file
 * runs the whole chain: it loads the script, parses it with ReadResourceScript, maps the result
 * through compile_description and writes the encoded bytes. Texts are copied without conversion,
 * so they keep the script's code page.
 */
#include "rcc_compile.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/paths.h"
#include "platform/replace_file.h"

namespace dlgbuild {
namespace {

// An absent caption and an empty one both come out as an empty string here.
zsldlg::RrcControl common(const RccControlRecord& r) {
  zsldlg::RrcControl c;
  c.number = r.number;
  c.name = r.symbol;
  c.x = r.x;
  c.y = r.y;
  c.width = r.width;
  c.height = r.height;
  c.caption = r.caption.value_or("");
  return c;
}

template <class Out>
Out with_state(const RccControlRecord& r) {
  // The cast assigns the shared base part only; the state lies outside it and is set separately.
  Out o;
  static_cast<zsldlg::RrcControl&>(o) = common(r);
  o.state = r.state;
  return o;
}

}  // namespace

zsldlg::RrcDialog compile_description(const RccDialogDescription& d) {
  zsldlg::RrcDialog out;
  out.header = common(d.header);
  for (const auto& r : d.push_buttons) out.push_buttons.push_back(common(r));
  for (const auto& r : d.edits) {
    zsldlg::RrcEdit e;
    static_cast<zsldlg::RrcControl&>(e) = common(r);
    out.edits.push_back(e);
  }
  for (const auto& r : d.statics) out.statics.push_back(common(r));
  for (const auto& r : d.group_boxes) out.group_boxes.push_back(common(r));
  for (const auto& r : d.radios) out.radios.push_back(with_state<zsldlg::RrcStateControl>(r));
  for (const auto& r : d.checks) out.checks.push_back(with_state<zsldlg::RrcStateControl>(r));
  for (const auto& r : d.drop_lists) {
    zsldlg::RrcDropList l;
    static_cast<zsldlg::RrcControl&>(l) = common(r);
    l.items = r.items;
    l.selected = r.selected;
    out.drop_lists.push_back(std::move(l));
  }
  for (const auto& r : d.bitmaps) {
    zsldlg::RrcPicture p;
    static_cast<zsldlg::RrcControl&>(p) = common(r);
    p.second_text = r.path;
    // A picture that could not be read keeps its entry, with its path and an empty bitmap.
    p.bitmap = r.picture.value_or(std::vector<uint8_t>{});
    out.pictures.push_back(std::move(p));
  }
  return out;
}

bool compile_file(const std::string& script_path, const std::string& output_path, std::string* error) {
  std::ifstream in(plat::resolve_path(script_path), std::ios::binary);
  if (!in) {
    if (error) *error = script_path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<uint8_t> bytes = zsldlg::encode_rrc(compile_description(ReadResourceScript(text.str())));
  // A short write makes the callback return false, which is how it reports a failure to
  // replace_file.
  return plat::replace_file(
      plat::resolve_path(output_path),
      [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }, {}, error);
}

}  // namespace dlgbuild
