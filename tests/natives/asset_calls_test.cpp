// The asset calls on a catalogue of loose files: loading and its warning,
// queries, locks, eviction and the budget, INI values, loose files added by
// scripts, and the assets page's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_page_rows.h"
#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "support/temp_folder.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// SetUp attaches KeepMessages so that warnings and errors collect as prefixed lines. It writes an
// INI file and a 100-byte data file, and turns pack mode off so loose files are read. It registers
// ids 10 (INI) and 11 (DATA) by absolute path. more.def defines id 30 over the same data file for
// the definitions test.
class AssetCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    folder_.Write("game.ini", "[Player]\nName=Ada\nLives=3\n");
    folder_.Write("data.bin", std::string(100, 'x'));
    folder_.Write("more.def", "#define MORE (SAssetID)(30) // LUMP_DATA " + (folder_ / "data.bin") + "\n");
    assets_.SetPackMode(false);
    assets_.catalogue().AddDefinitions("#define GAME_INI (SAssetID)(10) // LUMP_INI " + (folder_ / "game.ini") + "\n" +
                                       "#define DATA (SAssetID)(11) // LUMP_DATA " + (folder_ / "data.bin") + "\n");
    services_.assets = &assets_;
    vm_.native_services = &services_;
  }
  // The reset detaches messages_ before the fixture's members are destroyed, so the singleton
  // never keeps a pointer to a dead sink.
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order); returns its results, bottom first.
  std::vector<Value> Call(SyscallId id, const std::vector<Value>& arguments) {
    // The results are listed bottom first. For a call with one result this is simply that result.
    return testing::RunNativeCall(vm_, AssetCalls(), id, arguments);
  }
  int32_t IntResult(SyscallId id, const std::vector<Value>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u);
    // Returning -999 lets a missing result fail the caller's comparison instead of indexing an
    // empty vector.
    return results.empty() ? -999 : results[0].payload;
  }
  Value Text(const std::string& text) { return Value{STRING_TYPE, vm_.arrays.CreateString(text)}; }
  // Handle 0 is the empty string handle, shown as "(none)" so it can be told apart from an empty
  // text.
  std::string TextOf(const Value& value) { return value.payload ? vm_.arrays.StringData(value.payload) : "(none)"; }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  static Value None() { return Value{STRING_TYPE, 0}; }
  LoadedAsset* Loaded(AssetId id) {
    // Passing true restarts the walk over the cache. A null result means the id is not loaded now.
    for (LoadedAsset* asset = assets_.NextLoadedAsset(true); asset; asset = assets_.NextLoadedAsset(false)) {
      if (asset->id == id) return asset;
    }
    return nullptr;
  }

  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  AssetManager assets_;
  NativeServices services_;
  VmState vm_;
};

TEST_F(AssetCallsTest, LoadQueriesAndLocks) {
  // Load with no name and flag 0 loads now; a name or a flag does nothing.
  Call(160001, {Int(11), Int(1), None()});
  Call(160001, {Int(11), Int(0), Text("name")});
  EXPECT_EQ(Loaded(11), nullptr);
  Call(160001, {Int(11), Int(0), None()});
  ASSERT_NE(Loaded(11), nullptr);
  Call(160001, {Int(99), Int(0), None()});
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Warning: Asset 99 does not exist"});

  EXPECT_EQ(IntResult(160002, {Int(10)}), 1);
  EXPECT_EQ(IntResult(160002, {Int(99)}), 0);
  EXPECT_EQ(IntResult(160004, {}), 0) << "local assets";

  // Locks count up and down, never below 0; a missing id changes nothing.
  Call(160011, {Int(11), Int(1)});
  Call(160011, {Int(11), Int(1)});
  EXPECT_EQ(Loaded(11)->lock_count, 2);
  for (int i = 0; i < 3; ++i) Call(160011, {Int(11), Int(0)});
  EXPECT_EQ(Loaded(11)->lock_count, 0);
  // Locking a missing id adds no message, so the count is still 1.
  Call(160011, {Int(99), Int(1)});
  EXPECT_EQ(messages_.lines.size(), 1u);
}

// Mode 1 evicts the unlocked asset 10 and keeps the locked asset 11. Mode 7 changes nothing, and
// mode 2 sets the budget to 0.
TEST_F(AssetCallsTest, EvictionKeepsLockedAssetsAndTheBudgetEmptiesLaterLoads) {
  Call(160001, {Int(10), Int(0), None()});
  Call(160011, {Int(11), Int(1)});
  Call(160008, {Int(0), Int(1)});
  EXPECT_EQ(Loaded(10), nullptr);
  EXPECT_NE(Loaded(11), nullptr) << "locked";
  Call(160008, {Int(0), Int(7)});
  EXPECT_NE(Loaded(11), nullptr) << "other modes do nothing";
  Call(160011, {Int(11), Int(0)});
  Call(160008, {Int(0), Int(2)});
  EXPECT_EQ(assets_.budget(), 0);
  Call(160001, {Int(10), Int(0), None()});
  EXPECT_EQ(Loaded(11), nullptr) << "a load with budget 0 first empties the cache";
  EXPECT_NE(Loaded(10), nullptr);
}

// A missing key returns the default. A missing section with an empty default returns the empty
// handle. "player"/"lives" still finds Lives=3, so sections and keys match without regard to case.
TEST_F(AssetCallsTest, IniValuesAndTheirErrors) {
  struct Case {
    Value section, key, default_value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Text("Player"), Text("Name"), Text("nobody"), "Ada"},
      {Text("Player"), Text("Score"), Text("0"), "0"},
      {Text("Missing"), Text("Name"), None(), "(none)"},
      {Text("player"), Text("lives"), None(), "3"},
  };
  for (const Case& c : cases) {
    std::vector<Value> results = Call(160014, {Int(10), c.section, c.key, c.default_value});
    ASSERT_EQ(results.size(), 1u);
    // Every value comes back as a string, even a number such as 3.
    EXPECT_EQ(results[0].type, STRING_TYPE);
    EXPECT_EQ(TextOf(results[0]), c.expected);
  }
  EXPECT_TRUE(messages_.lines.empty());
  // An id that is not in the catalogue logs one error and returns the caller's default.
  std::vector<Value> missing = Call(160014, {Int(77), Text("Player"), Text("Name"), Text("dflt")});
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Error: Can't open INI Asset 77"});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(TextOf(missing[0]), "dflt");
}

// Reading definitions returns 0 when the file exists and 1 when it is missing. Adding a loose file
// returns 1 only when the file exists, and only then does its id exist.
TEST_F(AssetCallsTest, DefinitionsAndLooseFiles) {
  EXPECT_EQ(IntResult(160003, {Text(folder_ / "more.def")}), 0);
  EXPECT_EQ(IntResult(160002, {Int(30)}), 1);
  EXPECT_EQ(IntResult(160003, {Text(folder_ / "absent.def")}), 1);

  EXPECT_EQ(IntResult(160020, {Int(40), Text(folder_ / "absent.bin"), Int(0)}), 0);
  EXPECT_EQ(IntResult(160002, {Int(40)}), 0);
  EXPECT_EQ(IntResult(160020, {Int(41), Text(folder_ / "data.bin"), Int(0)}), 1);
  EXPECT_EQ(IntResult(160002, {Int(41)}), 1);

  // In pack mode no definitions are read.
  assets_.SetPackMode(true);
  EXPECT_EQ(IntResult(160004, {}), 1);
  EXPECT_EQ(IntResult(160003, {Text(folder_ / "absent.def")}), 0);
}

TEST_F(AssetCallsTest, PageRowsListTheCacheInOrder) {
  // With nothing loaded there are no rows. Afterwards the rows follow load order (11 before 10),
  // not id order.
  EXPECT_TRUE(AssetPageRows(assets_).empty());
  Call(160001, {Int(11), Int(0), None()});
  Call(160001, {Int(10), Int(0), None()});
  Call(160011, {Int(10), Int(1)});
  std::vector<AssetPageRow> rows = AssetPageRows(assets_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 11);
  EXPECT_EQ(rows[0].symbol, "DATA");
  EXPECT_EQ(rows[0].size, 100u);
  EXPECT_FALSE(rows[0].has_decoded_form);
  EXPECT_EQ(rows[1].id, 10);
  EXPECT_EQ(rows[1].type, kLumpIni);
  EXPECT_EQ(rows[1].lock_count, 1);
}

}  // namespace
}  // namespace vorlax
