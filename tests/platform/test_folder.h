// A fresh temporary folder for one test, removed with everything in it.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/environment.h"
#include "support/scratch_folder.h"
#include "platform/paths.h"

namespace vorlax::testing {

class TestFolder {
 public:
  TestFolder() : folder_("vorlax-platform"), path_(folder_.path().string()) {
    if (path_.empty()) ADD_FAILURE() << "cannot create a temporary folder";
  }

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Creates a file (and its folders) holding `bytes`; returns its path.
  std::string Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full.string();
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  test_support::ScratchFolder folder_;
  std::string path_;
};

// Sets an environment variable for one scope and puts back the old value.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value)
      : name_(std::move(name)), old_(GetEnvironmentVariable(name_)) {
    SetEnvironmentVariable(name_, value);
  }
  ~ScopedEnvironment() { SetEnvironmentVariable(name_, old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes a folder current for one scope.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& folder) : old_(CurrentFolder()) {
    EXPECT_TRUE(SetCurrentFolder(folder));
  }
  ~ScopedCurrentFolder() { SetCurrentFolder(old_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::string old_;
};

}  // namespace vorlax::testing
