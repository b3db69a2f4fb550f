// The tile map calls' results without a map, their errors where the error
// routine returns (debug mode without a front-end), and the values the
// calls hand over as they stand (attribute types, path arrays).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/pie_builder.h"
#include "graphics/sprite_stage.h"
#include "graphics/tile_map_stage.h"
#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "support/temp_folder.h"
#include "vm/array_record.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// Asset ids 7 and 8, matching the two definitions SetUp adds: 7 names the valid map file and 8 the
// broken one.
constexpr int32_t kMap = 7;
constexpr int32_t kBroken = 8;

class TileMapCallsTest : public ::testing::Test {
 protected:
  // Builds a two-layer map file in a temp folder and registers it and a broken file as assets. It
  // then links the sprite and tile map stages into the VM's services so the calls can reach them.
  void SetUp() override {
    // Reset first, then capture the sink, so each test's messages_ starts without anything an
    // earlier test reported.
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    // One 6 × 4 layer of 10-pixel tiles with the attribute layer beside it:
    // walls down column 2 except on the bottom row.
    testing::PieTestFile pie;
    PieLayer tiles;
    tiles.columns = 6;
    tiles.rows = 4;
    tiles.tile_width = tiles.tile_height = 10;
    // 24 cells, one for each tile of the 6 × 4 grid, all starting at 0.
    tiles.cells.assign(24, 0);
    PieLayer walls = tiles;
    walls.is_attribute_layer = true;
    // The row-major index row × 6 + 2 marks cells 2, 8 and 14 as walls. Row 3 stays free, which
    // the path case below relies on.
    for (int row = 0; row < 3; ++row) walls.cells[static_cast<size_t>(row * 6 + 2)] = 1;
    pie.file.layers = {tiles, walls};
    const std::vector<uint8_t> bytes = testing::WritePie(pie).bytes;
    folder_.Write("map.pie", std::string(bytes.begin(), bytes.end()));
    // A few bytes the loader cannot read, so loading asset 8 fails and reports it.
    folder_.Write("broken.pie", "1eip");
    assets_.SetPackMode(false);
    // Each define gives an asset id and a file path inside the temp folder; pack mode is switched
    // off just before.
    assets_.catalogue().AddDefinitions("#define MAP (SAssetID)(7) // LUMP_PIE " + (folder_ / "map.pie") + "\n" +
                                       "#define BROKEN (SAssetID)(8) // LUMP_PIE " + (folder_ / "broken.pie") + "\n");
    services_.sprites = &sprites_;
    services_.tile_maps = &maps_;
    // Without these links the calls would have no sprite or tile map stage to act on.
    vm_.native_services = &services_;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order); returns its results, bottom first.
  std::vector<Value> Call(SyscallId id, const std::vector<int32_t>& arguments) {
    // The integer arguments are turned into VM values before the call runs on vm_.
    return testing::RunNativeCall(vm_, TileMapCalls(), id, testing::IntValues(arguments));
  }
  // Only the payloads, for cases where the value types do not matter.
  std::vector<int32_t> Payloads(SyscallId id, const std::vector<int32_t>& arguments) {
    std::vector<int32_t> payloads;
    for (const Value& value : Call(id, arguments)) payloads.push_back(value.payload);
    return payloads;
  }
  // The elements of the array a call returned.
  std::vector<int32_t> ArrayResult(SyscallId id, const std::vector<int32_t>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u);
    // Each check returns early after a failed expectation, so a missing result or array is never
    // dereferenced.
    if (results.size() != 1) return {};
    EXPECT_EQ(results[0].type, INT32 | ARRAY_FLAG);
    ArrayRecord* array = vm_.arrays.FindArray(results[0].payload);
    EXPECT_NE(array, nullptr);
    if (!array) return {};
    std::vector<int32_t> elements;
    // Both bounds are inclusive, so an array from lower 0 to upper 5 gives six elements.
    for (int32_t i = array->lower; i <= array->upper; ++i) elements.push_back(vm_.arrays.GetElement(*array, i));
    return elements;
  }

  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  DrawableList drawables_;
  AssetManager assets_;
  // The stages hold references to drawables_ and assets_. Those are declared above them and so are
  // built first.
  SpriteStage sprites_{drawables_, assets_};
  TileMapStage maps_{drawables_, assets_, sprites_};
  NativeServices services_;
  VmState vm_;
};

// With no map loaded, each call listed either returns nothing or a single 0, and none of them
// reports an error.
TEST_F(TileMapCallsTest, WithoutAMapCallsDoNothingAndGiveZeros) {
  struct Case {
    SyscallId id;
    std::vector<int32_t> arguments;
    std::vector<int32_t> results;
  };
  const std::vector<Case> cases = {
      {180001, {1, 2, 3}, {}},    {180007, {99, 5}, {}},      {180009, {1, 777}, {}},
      {180010, {100, 100}, {}},   {180011, {1, 2, 3, 4}, {}}, {180012, {5}, {0}},
      {180013, {5}, {0}},         {180014, {}, {0}},          {180015, {}, {0}},
      {180016, {0, 5, 5}, {0}},   {180017, {0, 5, 5, 9}, {}}, {180018, {1, 2, 3}, {}},
      {180019, {1, 2}, {}},       {180020, {}, {}},           {180021, {5}, {0}},
      {180022, {5}, {0}},         {180024, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Payloads(c.id, c.arguments), c.results);
  }
  // The path call without a map still returns one array, and that array is empty.
  EXPECT_EQ(ArrayResult(180023, {0, 0, 5, 5, 45, 25}), std::vector<int32_t>{});
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(TileMapCallsTest, ErrorsNameWhatWasMissingAndChangeNothing) {
  // Loading the valid map must succeed before the error cases mean anything; the load gives 2
  // here.
  ASSERT_EQ(Payloads(180008, {kMap}), std::vector<int32_t>{2});
  struct Case {
    SyscallId id;
    std::vector<int32_t> arguments;
    std::vector<std::string> messages;
    std::vector<int32_t> results;
  };
  // Layers 0, 3 and 10 all fall outside the loaded map, and sprite 777 and asset 99 were never
  // created. Of these calls only the asset load pushes a result, 0.
  const std::vector<Case> cases = {
      {180007, {0, 5}, {"Error: TileMap Layer 0 does not exist."}, {}},
      {180007, {3, 5}, {"Error: TileMap Layer 3 does not exist."}, {}},
      {180007, {10, 5}, {"Error: TileMap Layer 10 does not exist."}, {}},
      {180009, {1, 777}, {"Error: Sprite uid 777 does not exist."}, {}},
      {180008, {99}, {"Error: Asset 99 does not exist."}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    messages_.lines.clear();
    EXPECT_EQ(Payloads(c.id, c.arguments), c.results);
    EXPECT_EQ(messages_.lines, c.messages);
  }
  // The failed load of asset 99 left the earlier map in place, and the refused calls left layer 1
  // at depth 0.
  ASSERT_NE(maps_.map(), nullptr) << "a missing asset leaves the map";
  EXPECT_EQ(maps_.map()->Layer(1)->depth, 0);

  messages_.lines.clear();
  // A file that is present but unreadable gives two messages: first the reader's own, prefixed
  // with the map's id and mentioning a byte, then the load error.
  EXPECT_EQ(Payloads(180008, {kBroken}), std::vector<int32_t>{0});
  ASSERT_EQ(messages_.lines.size(), 2u);
  // rfind from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(messages_.lines[0].rfind("TileMap 8: ", 0), 0u) << messages_.lines[0];
  EXPECT_NE(messages_.lines[0].find("byte"), std::string::npos) << messages_.lines[0];
  EXPECT_EQ(messages_.lines[1], "Error: TileMap 8 filed to load");
}

TEST_F(TileMapCallsTest, AttributesAndPathsAsScriptsSeeThem) {
  ASSERT_EQ(Payloads(180008, {kMap}), std::vector<int32_t>{2});
  // 60 and 40 are the 6 columns and 4 rows times the 10-pixel tile size.
  EXPECT_EQ(Payloads(180014, {}), std::vector<int32_t>{60});
  EXPECT_EQ(Payloads(180015, {}), std::vector<int32_t>{40});

  // Reads are pushed as ANY; writes store any value's payload.
  std::vector<Value> wall = Call(180016, {0, 25, 5});
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_EQ(wall[0].type, ANY);
  EXPECT_EQ(wall[0].payload, 1);
  // The float argument cannot go through Call's integer list. All four are pushed by hand in
  // script order (layer, x, y, value), and Call then runs with no arguments of its own.
  vm_.stack.PushInt(0);
  vm_.stack.PushInt(45);
  vm_.stack.PushInt(15);
  vm_.stack.PushFloat(2.5f);
  Call(180017, {});
  // The stored value comes back as the bit pattern of 2.5f, not as an integer.
  EXPECT_EQ(Payloads(180016, {0, 45, 15}), std::vector<int32_t>{FloatAsPayload(2.5f)});
  EXPECT_EQ(Payloads(180016, {0, 60, 0}), std::vector<int32_t>{1}) << "x = mapWidth is outside";

  // Along the free bottom row from cell (0, 3) to cell (3, 3): the first
  // step's centre, then the goal's twice (centres are cell × 10 + 5). The
  // two leading arguments are ignored.
  EXPECT_EQ(ArrayResult(180023, {77, 88, 5, 35, 35, 35}), (std::vector<int32_t>{15, 35, 35, 35, 35, 35}));
  // Neither the loads nor the reads, writes and path above report anything.
  EXPECT_TRUE(messages_.lines.empty());
}

}  // namespace
}  // namespace vorlax
