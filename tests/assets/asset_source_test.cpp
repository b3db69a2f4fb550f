/*
 * Tests of AssetSource, a reader of one file or cached asset: its line rules, long lines cut to a
 * capacity, little-endian binary reads and block reads that stop at the end, the disk mode's
 * search path and load logging, and a catalogue mode that reads the cache's bytes. SourceOver
 * writes text.txt into the test folder and opens it in disk mode with an empty search path.
 * AllLines reads lines until ReadLine returns false.
 */
#include <gtest/gtest.h>

#include "asset_test_support.h"
#include "assets/asset_manager.h"
#include "assets/asset_source.h"

namespace vorlax {
namespace {

class AssetSourceTest : public testing::AssetFolderTest {
 protected:
  // A disk-mode source over a file holding `text`.
  std::unique_ptr<AssetSource> SourceOver(const std::string& text) {
    WriteFile("text.txt", text);
    // The false argument and empty path give the disk mode with no search folders.
    auto source = std::make_unique<AssetSource>(manager_, false, "");
    EXPECT_TRUE(source->Open("text.txt"));
    return source;
  }
  static std::vector<std::string> AllLines(AssetSource& source, size_t capacity = 1024) {
    std::vector<std::string> lines;
    std::string line;
    while (source.ReadLine(line, capacity)) lines.push_back(line);
    return lines;
  }
  AssetManager manager_;
};

TEST_F(AssetSourceTest, LineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // An empty line makes ReadLine return false as the end does, so "A\n\nB" yields only A. A CR LF
  // pair is one line end, but LF followed by CR counts as two ends, which leaves an empty line and
  // stops the reading.
  const Case cases[] = {
      {"an empty line reads like the end", "A\n\nB", {"A"}},
      {"a lone CR ends a line", "A\rB", {"A", "B"}},
      {"CR LF is one line end", "A\r\nB\r\n", {"A", "B"}},
      {"LF CR leaves an empty line", "A\n\rB", {"A"}},
      {"no end at the end", "last", {"last"}},
      {"empty source", "", {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AssetSource> source = SourceOver(c.text);
    EXPECT_EQ(AllLines(*source), c.lines) << c.what;
  }
}

TEST_F(AssetSourceTest, LongLinesAreCutToTheCapacityAndTheRestSkipped) {
  std::unique_ptr<AssetSource> source = SourceOver("abcdefgh\nxy\n");
  // A capacity of 4 keeps 3 characters, "abc". The rest of that line, "defgh", is skipped up to
  // its line feed, so the next read gives "xy".
  EXPECT_EQ(AllLines(*source, 4), (std::vector<std::string>{"abc", "xy"}));
  EXPECT_TRUE(source->AtEnd());
}

TEST_F(AssetSourceTest, BinaryReadsAreLittleEndianAndStopAtTheEnd) {
  std::unique_ptr<AssetSource> source = SourceOver(std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  // Bytes 01 02 03 04 combine low byte first into 0x04030201.
  EXPECT_EQ(source->Read32(), 0x04030201u);
  EXPECT_EQ(source->Read16(), 0x0605u);
  EXPECT_FALSE(source->AtEnd());
  // Only byte 07 is left, so the second byte of this read is 0 and the source is then at its end.
  EXPECT_EQ(source->Read16(), 0x0007u);  // the missing high byte reads as 0
  EXPECT_TRUE(source->AtEnd());
  // A byte read past the end gives 0.
  EXPECT_EQ(source->ReadByte(), 0);
}

TEST_F(AssetSourceTest, ReadBlockCopiesWhatRemainsAndThenNothing) {
  std::unique_ptr<AssetSource> source = SourceOver("abcdef");
  char block[8] = {};
  EXPECT_EQ(source->ReadBlock(block, 4), 4u);
  EXPECT_FALSE(source->AtEnd());
  // Only "ef" remains of six bytes after four were read, so a request for 8 copies 2.
  EXPECT_EQ(source->ReadBlock(block, 8), 2u);
  EXPECT_EQ(std::string(block, 2), "ef");
  EXPECT_TRUE(source->AtEnd());
  EXPECT_EQ(source->ReadBlock(block, 8), 0u);
}

TEST_F(AssetSourceTest, DiskModeTriesTheNameThenTheSearchPathInOrder) {
  WriteFile("x/both.txt", "from x");
  WriteFile("y/both.txt", "from y");
  WriteFile("y/only_y.txt", "only y");
  WriteFile("here.txt", "current folder");
  WriteFile("x/here.txt", "not this one");
  // Absolute folders, one written with the engine's backslashes.
  std::string x = Path("x");
  std::string y = Path("y");
  // Backslashes are accepted as folder separators in the search path.
  std::replace(y.begin(), y.end(), '/', '\\');
  // The empty entry between the two semicolons does not stop y from being searched after x.
  AssetSource source(manager_, false, x + ";;" + y);
  struct Case {
    const char* name;
    const char* text;
  };
  // here.txt comes from the current folder rather than from x, so the name itself is tried before
  // any search folder. both.txt comes from x, the first folder in the path.
  const Case cases[] = {{"both.txt", "from x"}, {"only_y.txt", "only y"}, {"here.txt", "current folder"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(source.Open(c.name)) << c.name;
    EXPECT_FALSE(source.OpenFailed());
    EXPECT_EQ(std::string(source.data(), source.data() + source.size()), c.text) << c.name;
  }
  EXPECT_FALSE(source.Open("nowhere.txt"));
  // OpenFailed reports whether the most recent Open failed.
  EXPECT_TRUE(source.OpenFailed());
}

TEST_F(AssetSourceTest, DiskModeLogsTheNameWhenLoadLoggingIsOn) {
  WriteFile("a.zcl", "x");
  manager_.SetLoadLogging(true);
  AssetSource source(manager_, false, "");
  EXPECT_TRUE(source.Open("a.zcl"));
  // The log line uses the name exactly as it was passed to Open.
  EXPECT_EQ(sink_.lines(), std::vector<std::string>{"Loading Asset a.zcl\n"});
}

TEST_F(AssetSourceTest, CatalogueModeBorrowsTheCachedBytesAndHoldsTheAsset) {
  WritePack("game-000000.tb", {{1, Bytes("line one\nline two\n"), "Main.zcl", "MAIN"}});
  ASSERT_EQ(manager_.ScanPacks("game"), 1);
  // With pack mode on, a source built from the manager alone opens names through the catalogue,
  // and the name match ignores letter case.
  manager_.SetPackMode(true);
  {
    AssetSource source(manager_);
    ASSERT_TRUE(source.Open("MAIN.ZCL"));
    LoadedAsset* asset = manager_.Get(1);
    // The source points at the cached bytes of asset 1 rather than a copy.
    EXPECT_EQ(source.data(), asset->bytes());
    // Eviction cannot take the bytes from under an open source.
    EXPECT_EQ(manager_.Evict(0), 0);
    EXPECT_EQ(AllLines(source), (std::vector<std::string>{"line one", "line two"}));
    EXPECT_FALSE(source.Open("missing.zcl"));
    EXPECT_TRUE(source.OpenFailed());
  }
  // Once the source is destroyed, the asset can be evicted again.
  EXPECT_EQ(manager_.Evict(0), 1);
}

}  // namespace
}  // namespace vorlax
