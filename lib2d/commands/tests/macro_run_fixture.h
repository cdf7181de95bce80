#pragma once
// Scripts of the 2D library run by the interpreter over a selection
// fixture: what they printed and the errors they raised.
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/macros2d.h"
#include "zsl/zsl.h"

namespace macro_test {

namespace fs = std::filesystem;

struct Output {
  std::string printed;
  std::vector<int> errors;
};
inline Output& output() {
  static Output o;
  return o;
}
inline int print_text(int row, int, const char* text) {
  static int last_row = -1;
  if (row != last_row) output().printed += "\n";
  last_row = row;
  output().printed += text;
  return 0;
}
inline void note_error(const char*, int code, va_list) { output().errors.push_back(code); }

class Macros : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    dir_ = fs::path(path("macros"));
    fs::create_directories(dir_);
    output() = Output{};
  }
  void TearDown() override {
    zor2d::CloseMacroAptFile2D();
    zor2d::SetMacroAptParameters2D("", "", "");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    SelectionTest::TearDown();
  }
  // Runs the script with the 2D rows registered; what it printed, each run
  // of blanks and print zones one blank.
  std::string run(const std::string& text, bool own_errors = false) {
    const fs::path file = dir_ / "main.zsl";
    std::ofstream(file, std::ios::binary) << text;
    RegisterMacroFunctions();
    ZSL_SetPrintString(&print_text);
    if (!own_errors) ZSL_SetErrorHandler(&note_error);
    DoMacro(file.string().c_str());
    std::istringstream words(output().printed);
    std::string word, printed;
    while (words >> word) printed += (printed.empty() ? "" : " ") + word;
    return printed;
  }
  std::string file_text(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string at(const std::string& name) { return (dir_ / name).string(); }
  fs::path dir_;
};


}  // namespace macro_test
