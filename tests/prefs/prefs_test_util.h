// Helpers shared by the preference tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "prefs/prefs_node.h"
#include "support/temp_folder.h"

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

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vorlax::test
