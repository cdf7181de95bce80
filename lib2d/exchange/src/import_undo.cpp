/*
 * Remembers where the lists of the current detail ended and later deletes whatever was appended
 * behind those places; separately, reads an import file whole after checking its size. The undo
 * object must be created before the import adds anything, and the remembered objects must still
 * exist when it is used.
 */
#include "import_undo.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/messages.h"
#include "lib2d/exchange/dxf_reader.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kCannotRead = 101;

}  // namespace

ImportUndo2D::ImportUndo2D()
    : detail_(current_detail()),
      contour_(detail_ ? detail_->last_contour : nullptr),
      element_(detail_ ? detail_->last_element : nullptr),
      text_(detail_ ? detail_->last_text : nullptr) {}

void ImportUndo2D::take_back() {
  // The marks are only valid for the detail they were taken from, so nothing is deleted if another
  // one is current.
  if (!detail_ || detail_ != current_detail()) return;
  // Contours first: their members are then free elements like the rest.
  for (Contour2D* c = contour_ ? contour_->next : detail_->first_contour; c;) {
    Contour2D* next = c->next;
    delete_contour(c);
    c = next;
  }
  for (Element2D* e = element_ ? element_->next : detail_->first_element; e;) {
    Element2D* next = e->next;
    delete_element(e);
    e = next;
  }
  for (Text2D* t = text_ ? text_->next : detail_->first_text; t;) {
    Text2D* next = t->next;
    delete_text(t);
    t = next;
  }
}

bool read_import_file(const char* path, size_t max_bytes, std::string* text) {
  std::error_code ec;
  const auto size = path ? std::filesystem::file_size(path, ec) : 0;
  if (!path || ec) {
    error_message2d(kCannotRead, path ? path : "");
    return false;
  }
  // Checked before reading, so an oversized file never reaches memory.
  if (size > max_bytes) {
    error_message2d(kDxfTooLarge, path, ("файл больше " + std::to_string(max_bytes) + " байт").c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_message2d(kCannotRead, path);
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error_message2d(kCannotRead, path);
    return false;
  }
  return true;
}

}  // namespace zor2d
