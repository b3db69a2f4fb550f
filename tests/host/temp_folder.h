// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace vorlax::testing {

// path_ is declared after folder_ because it is initialised from folder_'s path.
class TempFolder {
 public:
  TempFolder() : folder_("vorlax-host"), path_(folder_.path().string()) {}

  const std::string& path() const { return path_; }
  // Joins with "/" without checking for a separator, so a name may hold subfolders such as
  // "data/Main.ini".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(*this / name, std::ios::binary);
    out << text;
  }
  // Gives an empty string when the file cannot be opened.
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  test_support::ScratchFolder folder_;
  std::string path_;
};

}  // namespace vorlax::testing
