/*
 * Drives the pack tool through RunPackTool with its output captured, then reads the packs back
 * with the engine's AssetManager. The checks show that creating, extracting, listing, splitting
 * and verifying agree with what the reader loads. Each test writes its inputs into the
 * AssetFolderTest working folder. Packs carry a six-digit number after a dash, and ScanPacks
 * counts the numbered packs that share a base name. Exit codes are 0 on success, 1 for unreadable
 * or bad input, and 2 for usage errors.
 */
#include <gtest/gtest.h>

#include "assets/asset_test_support.h"
#include "assets/asset_manager.h"
#include "assets/pack_scan.h"
#include "tbpack/pack_tool.h"

namespace vorlax {
namespace {

class PackToolTest : public testing::AssetFolderTest {
 protected:
  // Both buffers are cleared first, so out_ and err_ hold only what the latest run wrote.
  int Run(const std::vector<std::string>& args) {
    out_.clear();
    err_.clear();
    PackToolOutput output;
    output.out = [this](const std::string& text) { out_ += text; };
    output.err = [this](const std::string& text) { err_ += text; };
    return RunPackTool(args, output);
  }
  // A folder of assets of assorted sizes and types.
  void MakeInputs() {
    WriteFile("in/boot.ini", "[General]\nBootClass=Main\n");
    WriteFile("in/Main.zcl", std::string(5000, 'z'));
    WriteFile("in/title.png", std::string(reinterpret_cast<const char*>(AllByteValues(1).data()), 600));
    WriteFile("in/zero.dat", "");
    // The file in the subfolder is not packed, so a pack made from in holds four assets.
    WriteFile("in/sub/ignored.txt", "folders are not packed");
  }
  std::string out_;
  std::string err_;
};

TEST_F(PackToolTest, CreateFromAFolderThenTheEngineReadsEveryAssetBack) {
  MakeInputs();
  ASSERT_EQ(Run({"create", "game-000000.tb", "--folder", "in"}), 0) << err_;
  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 1);
  // Ids follow the byte order of the names; types come from the extensions.
  struct Expected {
    AssetId id;
    const char* name;
    int32_t type;
    const char* symbol;
  };
  // Main.zcl comes before boot.ini because capital letters sort first by byte value. Symbols are
  // the names in capitals with "." turned to "_". zero.dat gets type 1000.
  const Expected expected[] = {
      {1, "Main.zcl", 3, "MAIN_ZCL"}, {2, "boot.ini", 11, "BOOT_INI"},
      {3, "title.png", 15, "TITLE_PNG"}, {4, "zero.dat", 1000, "ZERO_DAT"},
  };
  ASSERT_EQ(manager.catalogue().size(), 4u);
  for (const Expected& e : expected) {
    const AssetEntry* entry = manager.catalogue().FindById(e.id);
    ASSERT_NE(entry, nullptr) << e.name;
    EXPECT_EQ(entry->file_name, e.name);
    EXPECT_EQ(entry->type, e.type);
    EXPECT_EQ(entry->symbol, e.symbol);
    LoadedAsset* asset = manager.Get(e.id);
    ASSERT_NE(asset, nullptr) << e.name;
    // Each payload must equal its source file byte for byte, including the empty zero.dat.
    EXPECT_EQ(std::string(asset->bytes(), asset->bytes() + asset->size), ReadFile(std::string("in/") + e.name));
  }
}

TEST_F(PackToolTest, ExtractThenCreateGivesTheSamePackBytes) {
  MakeInputs();
  // With --def, the ids, symbols and names come from the definition lines; ODD's trailing type=7
  // shows up as its type after the rescan.
  WriteFile("in/Assets.def",
            "#define BOOT (SAssetID)(1) // LUMP_INI boot.ini\n"
            "#define MAIN (SAssetID)(2) // LUMP_ZCL Main.zcl\n"
            "#define TITLE (SAssetID)(12) // LUMP_PNG title.png\n"
            "#define ZERO (SAssetID)(40) // zero.dat zero.dat\n"
            "#define ODD (SAssetID)(41) // zero.dat zero.dat type=7\n");
  ASSERT_EQ(Run({"create", "game-000000.tb", "--def", "in/Assets.def"}), 0) << err_;
  // The boot options read from the packs are exactly the contents of boot.ini.
  ASSERT_EQ(ReadBootOptionsFromPacks("game"), Bytes("[General]\nBootClass=Main\n"));
  ASSERT_EQ(Run({"extract", "game-000000.tb", "out"}), 0) << err_;
  EXPECT_EQ(ReadFile("out/title.png"), ReadFile("in/title.png"));
  std::filesystem::create_directory("again");
  ASSERT_EQ(Run({"create", "again/game-000000.tb", "--def", "out/Assets.def"}), 0) << err_;
  // Extract also writes an Assets.def beside the files, and creating from it gives a
  // byte-identical pack.
  EXPECT_TRUE(ReadFile("again/game-000000.tb") == ReadFile("game-000000.tb"));

  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 1);
  EXPECT_EQ(manager.catalogue().FindById(41)->type, 7);
}

TEST_F(PackToolTest, KeyNameRecordsRoundTripWithTheKeyOption) {
  MakeInputs();
  // A pack made with --key still loads in the engine, and extract prints the matching --key option
  // on its error stream.
  ASSERT_EQ(Run({"create", "game-000000.tb", "--folder", "in", "--key", "secret"}), 0) << err_;
  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 1);
  LoadedAsset* asset = manager.Get(3);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(std::string(asset->bytes(), asset->bytes() + asset->size), ReadFile("in/title.png"));
  ASSERT_EQ(Run({"extract", "game-000000.tb", "out"}), 0) << err_;
  EXPECT_NE(err_.find("--key secret"), std::string::npos) << err_;
  EXPECT_EQ(ReadFile("out/title.png"), ReadFile("in/title.png"));
}

TEST_F(PackToolTest, SplitWritesNumberedPacksUnderTheLimit) {
  MakeInputs();
  WriteFile("in/big.ogg", std::string(9000, 'b'));
  // With --split 6000, a new numbered pack starts before the limit would be passed. Main.zcl fills
  // pack 0, big.ogg alone exceeds the limit in pack 1, and the three small files share pack 2.
  ASSERT_EQ(Run({"create", "game.tb", "--folder", "in", "--split", "6000"}), 0) << err_;
  // Name order: Main.zcl (5000), big.ogg (9000), boot.ini, title.png, zero.dat.
  // An asset larger than the limit gets a pack of its own.
  EXPECT_LE(std::filesystem::file_size("game-000000.tb"), 6000u);
  EXPECT_GT(std::filesystem::file_size("game-000001.tb"), 9000u);
  EXPECT_LE(std::filesystem::file_size("game-000002.tb"), 6000u);
  EXPECT_FALSE(std::filesystem::exists("game-000003.tb"));
  AssetManager manager;
  EXPECT_EQ(manager.ScanPacks("game"), 3);
  for (AssetId id = 1; id <= 5; ++id) EXPECT_NE(manager.Get(id), nullptr) << id;
}

TEST_F(PackToolTest, ListShowsEveryAsset) {
  MakeInputs();
  ASSERT_EQ(Run({"create", "game-000000.tb", "--folder", "in"}), 0);
  ASSERT_EQ(Run({"list", "game-000000.tb"}), 0) << err_;
  EXPECT_NE(out_.find("TITLE_PNG"), std::string::npos);
  EXPECT_NE(out_.find("title.png"), std::string::npos);
  EXPECT_NE(out_.find("5000"), std::string::npos);
}

TEST_F(PackToolTest, VerifyReportsTheFirstFaultWithItsOffset) {
  MakeInputs();
  ASSERT_EQ(Run({"create", "game-000000.tb", "--folder", "in"}), 0);
  EXPECT_EQ(Run({"verify", "game-000000.tb"}), 0) << err_;
  EXPECT_NE(out_.find("OK"), std::string::npos);

  std::string bytes = ReadFile("game-000000.tb");
  // 12 + 64 bytes come before the first name, then 9 each for "Main.zcl" and "MAIN_ZCL" with their
  // NULs; 94 is therefore where the 5000-byte payload begins, and the sum is where the second
  // record starts.
  size_t second = 12 + 64 + 9 + 9 + 5000;  // Main.zcl, MAIN_ZCL, its payload
  std::string bad = bytes;
  bad[second] = 'X';
  WriteFile("bad-000000.tb", bad);
  EXPECT_EQ(Run({"verify", "bad-000000.tb"}), 1);
  EXPECT_NE(err_.find("offset " + std::to_string(second) + ": wrong record magic"), std::string::npos) << err_;

  // A pack cut to 1000 bytes holds the start of the first payload but not its end, so verify names
  // that payload and its offset 94.
  WriteFile("cut-000000.tb", bytes.substr(0, 1000));
  EXPECT_EQ(Run({"verify", "cut-000000.tb"}), 1);
  EXPECT_NE(err_.find("offset 0: asset 1: payload of 5000 bytes at offset 94 runs past the end"), std::string::npos)
      << err_;
  // A pack file that does not exist also fails with 1.
  EXPECT_EQ(Run({"verify", "missing-000000.tb"}), 1);
}

TEST_F(PackToolTest, UsageErrorsAndBadInput) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  MakeInputs();
  // A folder holding a name with a byte above 127 makes create fail with 1.
  WriteFile("odd/a\xB7.png", "x");
  const Case cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"create", "game-000000.tb"}, 2},
      {{"create", "game-000000.tb", "--def", "x", "--folder", "in"}, 2},
      {{"create", "game-000000.tb", "--folder"}, 2},
      {{"create", "game-000000.tb", "--folder", "in", "--split", "lots"}, 2},
      {{"list", "--key", "k", "x.tb"}, 2},
      {{"extract", "game-000000.tb"}, 2},
      {{"create", "game-000000.tb", "--folder", "missing"}, 1},
      {{"create", "game-000000.tb", "--def", "missing.def"}, 1},
      {{"create", "game-000000.tb", "--folder", "odd"}, 1},
      {{"create", "-000000.tb", "--folder", "in"}, 1},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(Run(c.args), c.code) << joined;
    EXPECT_FALSE(err_.empty()) << joined;
  }
  // None of the failing create runs leaves game-000000.tb behind.
  EXPECT_FALSE(std::filesystem::exists("game-000000.tb"));
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("tbpack create"), std::string::npos);
}

// Names are written straight into a pack with PackWriter. On extract, backslashes become folders
// and plain relative names are kept. A name that climbs out or is absolute is written as
// asset-ID-INDEX with its extension, INDEX being the record's position from 0, and so is
// GFX/OK.png, which differs from gfx/ok.png only in case.
TEST_F(PackToolTest, ExtractKeepsUnsafeNamesInsideTheFolder) {
  PackWriter writer;
  ASSERT_TRUE(writer.Open("game-000000.tb"));
  ASSERT_TRUE(writer.WriteAsset(1, 15, "..\\escape.png", "A", Bytes("one")));
  ASSERT_TRUE(writer.WriteAsset(2, 15, "/abs.png", "B", Bytes("two")));
  ASSERT_TRUE(writer.WriteAsset(3, 15, "gfx\\ok.png", "C", Bytes("three")));
  ASSERT_TRUE(writer.WriteAsset(4, 15, "GFX/OK.png", "D", Bytes("four")));
  ASSERT_TRUE(writer.Close());
  ASSERT_EQ(Run({"extract", "game-000000.tb", "out"}), 0) << err_;
  EXPECT_FALSE(std::filesystem::exists("escape.png"));
  EXPECT_EQ(ReadFile("out/gfx/ok.png"), "three");
  EXPECT_EQ(ReadFile("out/asset-1-0.png"), "one");
  EXPECT_EQ(ReadFile("out/asset-4-3.png"), "four");
}

}  // namespace
}  // namespace vorlax
