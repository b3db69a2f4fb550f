// Environment variables and the current folder, changed for one scope.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/paths.h"

namespace vorlax::testing {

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
