// Helpers shared by the preference tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "prefs/prefs_node.h"

namespace vorlax::test {

// A compact picture of a tree: sections as name{...}, keys as name=value,
// raw lines in quotes; deleted sections are left out, as the writer does.
inline std::string DescribeTree(const PrefsNode& section) {
  std::string out;
  for (const auto& child : section.children) {
    switch (child->kind) {
      case PrefsNodeKind::kKey:
        out += child->name + "=" + child->value + ";";
        break;
      case PrefsNodeKind::kRawLine:
        out += "'" + child->text + "';";
        break;
      case PrefsNodeKind::kSection:
        out += child->name + "{" + DescribeTree(*child) + "}";
        break;
      default:
        break;
    }
  }
  return out;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("vorlax-prefs-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vorlax::test
