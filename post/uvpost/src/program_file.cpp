// The binary machining program file: little-endian, field by field, so the
// layout does not depend on how the compiler packs a structure.
#include "uvpost/program_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codepage.h"
#include "base/messages.h"
#include "utils/file_utils.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

class Writer {
 public:
  void bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  // Keeps the low 16 bits, low byte first: 0x1234 is written as 34 12. A value outside 16 bits
  // loses its upper part.
  void i16(int v) {
    const uint16_t u = static_cast<uint16_t>(v);
    const char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    bytes(b, 2);
  }
  void i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) out_.push_back(static_cast<char>(u >> (8 * k) & 0xFF));
  }
  void f64(double v) {
    // memcpy takes the bit pattern as it is, so the value read back is identical, with no rounding
    // through text.
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) out_.push_back(static_cast<char>(u >> (8 * k) & 0xFF));
  }
  // A NUL-terminated text in a field of n bytes (cut to n - 1 characters).
  void text(const std::string& s, size_t n) {
    // The field takes exactly n bytes whatever the length of s, filled up with zeros. n must be at
    // least 1, or n - 1 would wrap around.
    std::string f(n, '\0');
    std::memcpy(f.data(), s.data(), std::min(s.size(), n - 1));
    out_ += f;
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

// A read that runs past the end returns false and leaves both the position and the caller's value
// unchanged.
class Reader {
 public:
  explicit Reader(std::string data) : d_(std::move(data)) {}
  bool bytes(void* p, size_t n) {
    // pos_ never exceeds the size, so the subtraction cannot wrap, while pos_ + n could for a huge
    // n.
    if (d_.size() - pos_ < n) return false;
    std::memcpy(p, d_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool i16(int16_t* v) {
    unsigned char b[2];
    if (!bytes(b, 2)) return false;
    *v = static_cast<int16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool i32(int32_t* v) {
    unsigned char b[4];
    if (!bytes(b, 4)) return false;
    *v = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool f64(double* v) {
    unsigned char b[8];
    if (!bytes(b, 8)) return false;
    uint64_t u = 0;
    // Starts at the last byte because it is the most significant one; each step shifts the earlier
    // ones up by 8 bits.
    for (int k = 7; k >= 0; --k) u = u << 8 | b[k];
    std::memcpy(v, &u, 8);
    return true;
  }
  bool text(std::string* s, size_t n) {
    std::string f(n, '\0');
    if (!bytes(f.data(), n)) return false;
    *s = std::string(f.c_str());
    return true;
  }
  bool at_end() const { return pos_ >= d_.size(); }

 private:
  std::string d_;
  size_t pos_ = 0;
};

struct Head {
  std::string name;
  int16_t type = 0, number = 0, flag = 0;
};

// A head takes 98 bytes: 80 for the name, 6 for the three numbers and 12 for the slots. read_head
// must follow the same order and sizes.
void write_head(Writer& w, const std::string& name, int type, int number, int flag) {
  w.text(name, 80);
  w.i16(type);
  w.i16(number);
  w.i16(flag);
  // Three reference slots of the running program; they mean nothing in a
  // file and are written as zeros.
  w.i32(0);
  w.i32(0);
  w.i32(0);
}

// A block takes 404 bytes, a count of 4 and 50 doubles, so an operation with its head fills 502.
void write_block(Writer& w, const std::array<double, 50>& b) {
  w.i32(50);
  for (double v : b) w.f64(v);
}

bool read_head(Reader& r, Head* h) {
  char slots[12];
  return r.text(&h->name, 80) && r.i16(&h->type) && r.i16(&h->number) && r.i16(&h->flag) && r.bytes(slots, 12);
}

// A block: count (cut to 50; a negative count reads nothing) and doubles.
bool read_block(Reader& r, std::array<double, 50>* b) {
  b->fill(0);
  int32_t count = 0;
  if (!r.i32(&count)) return false;
  count = std::clamp(count, 0, 50);
  for (int k = 0; k < count; ++k)
    if (!r.f64(&(*b)[k])) return false;
  return true;
}

// These types hold settings or are left out on reading; none of them becomes an operation.
bool is_reserved(int type) { return type == 9 || (type >= 11 && type <= 14) || (type >= 24 && type <= 27); }

// The excluded types do not take the operation point. In CMD and INC the block holds text, which
// coordinates would overwrite.
bool carries_settings(int type) {
  return type != OP_STOP && type != OP_ROT && type != OP_ORG && type != OP_CMD && type != OP_INC;
}

std::string oem_to_ansi(const std::string& s) {
  return plat::convert(s, plat::CodePage::Cp866, plat::CodePage::Cp1251);
}

}  // namespace

bool IsToolpathOperation(int type) {
  switch (type) {
    case OP_2D: case OP_3D: case OP_CYCL: case OP_PROC: case OP_CALL: case OP_CALL_CYCL: case OP_LATH:
    case OP_5D: case OP_4D: case OP_PUNCH: case OP_MACRO:
      return true;
    default:
      return false;
  }
}

MachiningProgram& program() { return context().program; }

void reset_program() { program() = MachiningProgram{}; }

void PropagateOperationPoint() {
  const TechnologySettings& s = settings();
  for (ProgOperation& op : program().operations) {
    // Operations whose flag is 0 keep their own point.
    if (!op.flag || !carries_settings(op.type)) continue;
    for (int k = 0; k < 3; ++k) op.params[11 + k] = s.operation_point[k];
  }
}

// Lays out a fixed start of 184 bytes (title, two points, two modes), then the operations, the
// settings records and last the version record. A change here needs the matching change in
// ProgFileRead.
std::string program_file_bytes() {
  TechnologySettings& s = settings();
  MachiningProgram& p = program();
  Writer w;
  w.text(p.title, 132);
  for (double v : s.program_point_1) w.f64(v);
  for (double v : s.program_point_2) w.f64(v);
  w.i16(s.coolant_mode);
  w.i16(s.tool_change_check);
  for (const ProgOperation& op : p.operations) {
    write_head(w, op.name, op.type, op.number, op.flag);
    write_block(w, op.params);
  }
  std::array<double, 50> b{};
  b[11] = s.start_point[0], b[12] = s.start_point[1], b[13] = s.start_point[2];
  b[14] = s.start_point_mode, b[15] = s.start_point_mode_2;
  for (int k = 0; k < 3; ++k) b[16 + k] = s.block_origin[k], b[19 + k] = s.block_size[k];
  b[22] = s.settings_flag_1;
  write_head(w, "", 9, 1, 0);
  write_block(w, b);
  write_head(w, s.post_name, 11, s.post_number, 0);
  // The 32-bit number base is split over two 16-bit fields, the low half in number and the high
  // half in flag: 0x00012345 is stored as 0x2345 and 1.
  write_head(w, s.nc_name_rule, 12, static_cast<int16_t>(s.nc_number_base & 0xFFFF),
             static_cast<int16_t>((static_cast<uint32_t>(s.nc_number_base) >> 16) & 0xFFFF));
  write_head(w, s.nc_ext_rule, 13, 1, 0);
  b.fill(0);
  b[0] = s.apt_rewrite_params[0];
  b[1] = s.apt_rewrite_choice[1];
  b[2] = s.apt_rewrite_params[1], b[3] = s.apt_rewrite_params[2];
  b[4] = s.machine_kind;
  // This value and the next are stored as distances from 1 and 2000, and the reader subtracts
  // again: 1500 is stored as 500. An element of 0 therefore stands for 1 and 2000.
  b[5] = 1 - s.fraction_setting;
  b[6] = 2000 - s.aptsettings_value;
  b[7] = s.apply_program_point;
  b[8] = s.settings_switches[0], b[9] = s.settings_switches[1];
  // The second choice is stored twice, in the flag and in element 1; ProgFileRead takes it from
  // the block.
  write_head(w, s.nc_ext_rule, 14, s.apt_rewrite_choice[0], s.apt_rewrite_choice[1]);
  write_block(w, b);
  b.fill(0);
  for (int k = 0; k < 14; ++k) b[k] = s.card_switches[k];
  write_head(w, s.drawing_name, 24, 1, 0);
  write_block(w, b);
  write_head(w, s.user_name, 25, 1, 0);
  write_head(w, s.machine_name, 26, 1, 0);
  write_head(w, s.system_name, 27, 1, 0);
  // The type field carries the version number itself. The reader stops at this record, so anything
  // written after it would never be read.
  write_head(w, "Version 1.16", kProgramVersion, 1, 0);
  return std::move(w.str());
}

int ProgFileWrite(const char* path) {
  TechnologySettings& s = settings();
  // Done before the bytes are built, so the file already contains the point that was passed on to
  // the operations.
  if (s.apply_program_point) {
    std::copy(std::begin(s.program_point_1), std::end(s.program_point_1), s.operation_point);
    PropagateOperationPoint();
  }
  if (!utils::write_text_file(path, program_file_bytes())) {
    zor_error_message(801, path);
    return 801;
  }
  // Reached only after a successful write; a failed one leaves the program marked as it was.
  program().modified = false;
  return 0;
}

int ProgFileRead(const char* path) {
  MachiningProgram& p = program();
  TechnologySettings& s = settings();
  p.post_known = false;
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Reader r(std::move(data));
  std::string title;
  double pp1[3], pp2[3];
  int16_t coolant, tool_check;
  // The fixed start is read into locals, so a file too short for it leaves the title, points and
  // modes in memory unchanged.
  if (!r.text(&title, 132) || !r.f64(&pp1[0]) || !r.f64(&pp1[1]) || !r.f64(&pp1[2]) || !r.f64(&pp2[0]) ||
      !r.f64(&pp2[1]) || !r.f64(&pp2[2]) || !r.i16(&coolant) || !r.i16(&tool_check)) {
    zor_error_message(103, path);
    return 0;
  }
  p.title = title;
  std::copy(pp1, pp1 + 3, s.program_point_1);
  std::copy(pp2, pp2 + 3, s.program_point_2);
  s.coolant_mode = coolant;
  s.tool_change_check = tool_check;

  std::vector<ProgOperation> ops;
  std::array<double, 50> kept9{};
  // A file that ends without a version record counts as current, and no conversion for older
  // versions is applied to it.
  int version = kProgramVersion;
  bool have9 = false;
  for (;;) {
    Head h;
    // The end of the data and a cut-off head both end the loop; the operations read up to then are
    // kept.
    if (!read_head(r, &h)) break;
    // A type from 100 to 117 is the version record and ends the file normally. Other types outside
    // -27 to 27 are reported before reading stops.
    if (h.type < -27 || h.type > 27) {
      if (h.type >= 100 && h.type <= 117)
        version = h.type;
      else
        zor_error_message(273, static_cast<int>(h.type));
      break;
    }
    if (h.type == 11) {
      s.post_name = h.name;
      std::string drive, folder, name, ext;
      // Only the file name is kept as the current postprocessor: C:\POST\mill.pss gives mill.pss.
      SplitPath(h.name.c_str(), &drive, &folder, &name, &ext);
      p.current_post = name + ext;
      s.post_number = h.number;
      continue;
    }
    if (h.type == 12) {
      s.nc_name_rule = h.name;
      // The casts to uint16_t prevent sign extension: a low half of 0xFFFF arrives as -1 and would
      // otherwise set all the upper bits too.
      s.nc_number_base = static_cast<int32_t>(static_cast<uint16_t>(h.number) |
                                              static_cast<uint32_t>(static_cast<uint16_t>(h.flag)) << 16);
      continue;
    }
    if (h.type == 13) { s.nc_ext_rule = h.name; continue; }
    if (h.type == 25) { s.user_name = h.name; continue; }
    if (h.type == 26) { s.machine_name = h.name; continue; }
    if (h.type == 27) { s.system_name = h.name; continue; }
    // Makes a program with a lathe operation a turning one even without a type 14 record; if that
    // record follows, its machine kind replaces this one.
    if (h.type == OP_LATH) s.machine_kind = kTurning;
    // The types handled by a continue above are written without a block. Reading one for them
    // would swallow the records that follow.
    std::array<double, 50> b;
    if (!read_block(r, &b)) break;
    // Converting a double outside the range of int is undefined, so the value is limited first:
    // 3e9 gives 2000000000, -2.7 gives -2, and NaN or infinity gives 0.
    auto as_int = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; };
    if (h.type == 9) {
      for (int k = 0; k < 3; ++k) s.start_point[k] = b[11 + k];
      s.start_point_mode = as_int(b[14]);
      s.start_point_mode_2 = as_int(b[15]);
      s.settings_flag_1 = as_int(b[22]);
      // Kept for later, because whether elements 16 to 21 count depends on the version, which
      // stands at the end of the file.
      kept9 = b;
      have9 = true;
    } else if (h.type == 14) {
      s.apt_rewrite_choice[0] = h.number;
      s.apt_rewrite_choice[1] = as_int(b[1]);
      s.apt_rewrite_params[0] = b[0], s.apt_rewrite_params[1] = b[2], s.apt_rewrite_params[2] = b[3];
      s.machine_kind = as_int(b[4]);
      s.fraction_setting = std::clamp(1 - b[5], 0.0, 1.0);
      s.aptsettings_value = 2000 - b[6];
      s.apply_program_point = as_int(b[7]);
      s.settings_switches[0] = as_int(b[8]);
      s.settings_switches[1] = as_int(b[9]);
    } else if (h.type == 24) {
      s.drawing_name = h.name;
      for (int k = 0; k < 14; ++k) s.card_switches[k] = as_int(b[k]);
    } else if (!is_reserved(h.type)) {
      ProgOperation op;
      op.name = h.name;
      op.type = h.type, op.number = h.number, op.flag = h.flag;
      op.params = b;
      ops.push_back(op);
    }
  }
  // A file without operations still counts as read: its settings have been taken over, while the
  // operation list in memory stays as it is.
  if (ops.empty()) return 1;

  // The steps below are cumulative: a file of version 102 passes through each of the "below"
  // conversions, one of version 114 only through the last two.
  if (version < 103)
    for (ProgOperation& op : ops) {
      op.flag = 1;
      op.params[35] = op.params[5];
    }
  if (version < 108) {
    // Titles and operation names of these files are in code page 866 and are converted to 1251;
    // the names in the settings records are left as read.
    p.title = oem_to_ansi(title);
    for (ProgOperation& op : ops) op.name = oem_to_ansi(op.name);
    s.start_point_mode_2 = s.start_point_mode;
  }
  if (version < 113) s.settings_flag_1 = 1;
  if (version < 115)
    for (ProgOperation& op : ops)
      if (op.type == OP_2D || op.type == OP_CALL) op.params[27] = op.params[28] = 0;
  if (version >= 112 && have9)
    for (int k = 0; k < 3; ++k) s.block_origin[k] = kept9[16 + k], s.block_size[k] = kept9[19 + k];
  // Every operation, command operations too: a new operation takes its
  // values from the one at the insertion point. The texts of CMD and INC
  // blocks end before element 35, so they are left whole.
  if (version < 117)
    for (ProgOperation& op : ops) op.params[39] = op.params[40] = op.params[4];
  // The list is replaced in one step after all conversions, and the current position goes back to
  // the first operation, since the old index may not exist in the new list.
  p.operations = std::move(ops);
  p.current = 0;
  return 1;
}

}  // namespace uvpost
