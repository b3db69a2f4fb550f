// Shared helpers of the asset tests: a fresh temporary folder that is also
// the current folder (packs are looked for there), a message sink that keeps
// what was logged, and small writers of files and packs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tbpack/pack_writer.h"
#include "messages/messages.h"
#include "support/temp_folder.h"

namespace vorlax::testing {

class CaptureSink : public MessageSink {
 public:
  void Error(const std::string& text) override { Add("Error: " + text); }
  void Warning(const std::string& text) override { Add("Warning: " + text); }
  void Print(uint32_t, const std::string& text) override { Add(text); }

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool Contains(const std::string& text) {
    for (const std::string& line : lines()) {
      if (line == text) return true;
    }
    return false;
  }
  // Called (outside the lock) with every line; tests use it to react to a log.
  std::function<void(const std::string&)> on_line;

 private:
  void Add(const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(text);
    }
    if (on_line) on_line(text);
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A fresh folder under the system's temporary folder, made current for the
// test and removed afterwards; messages go to a capturing sink.
class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.empty());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink_;
  }
  void TearDown() override {
    Messages::Instance().Reset();
    std::filesystem::current_path(previous_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(file.good()) << path;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

  // Every byte value, so that a wrong table cannot go unnoticed.
  static std::vector<uint8_t> AllByteValues(int seed) {
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
  }

  struct PackAsset {
    int32_t id;
    std::vector<uint8_t> payload;
    std::string file_name = "file.dat";
    std::string symbol = "SYM";
    int32_t type = 1000;
  };
  static void WritePack(const std::string& path, const std::vector<PackAsset>& assets) {
    PackWriter writer;
    ASSERT_TRUE(writer.Open(path)) << writer.error();
    for (const PackAsset& asset : assets) {
      ASSERT_TRUE(writer.WriteAsset(asset.id, asset.type, asset.file_name, asset.symbol, asset.payload))
          << writer.error();
    }
    ASSERT_TRUE(writer.Close());
  }

  vorlax::testing::TempFolder scratch_{"vorlax-assets"};
  const std::filesystem::path folder_{scratch_.path()};
  std::filesystem::path previous_;
  CaptureSink sink_;
};

}  // namespace vorlax::testing
