/*
 * Drives Engine through Initialise, Boot, FrameStep, Focus, UnbootVM and Teardown, using small
 * assembled classes written as loose files to a temporary folder. It checks the loop defaults, the
 * tick arithmetic, the debugger wiring, settings read from and written to game.ini, and asset
 * catalogues in pack and local modes. Each fixture initialises one engine in SetUp and tears it
 * down in TearDown. Both steps reset the Messages and PathVariables singletons, which outlive any
 * single engine. The clock can be replaced by a fixed sequence of times, so frame timing and
 * script sleeps are deterministic.
 */
#include "host/engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "tbpack/pack_writer.h"
#include "messages/messages.h"
#include "support/temp_folder.h"
#include "platform/paths.h"
#include "host/class_files.h"

namespace vorlax {
namespace {

using testing::kQuietMain;

// Each test starts with an engine initialised in local-assets mode, with its folder holding a Main
// class assembled from kQuietMain.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
    // Points the user settings at the temporary folder, so the Tick counter, CoreDump and the load
    // settings are read and written there.
    SetPathVariable("userINI", temp / "game.ini");
    // The games of these tests are loose class files in the folder.
    WriteClass("Main", kQuietMain);
    engine.pack_mode = false;
    engine.search_path = temp.path();
    // Initialise runs after the mode and search path are set; the asset tests below set the same
    // fields before Initialise to choose how the catalogue is built.
    engine.Initialise();
  }
  void TearDown() override {
    // Several tests already call Teardown themselves, so this second call must be harmless.
    engine.Teardown();
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
  }

  // The clock gives these times in turn.
  void SetClock(std::deque<int64_t> times) {
    // The last time is never popped and repeats on every later call, so SetClock({1000}) fixes the
    // clock at 1000.
    clock_times = std::move(times);
    engine.clock = [this] {
      int64_t now = clock_times.front();
      if (clock_times.size() > 1) clock_times.pop_front();
      return now;
    };
  }

  // Assembles the source as "<name>.zcl" in the folder.
  void WriteClass(const std::string& name, const std::string& source) {
    temp.Write(name + ".zcl", testing::AssembleClassText(source, name));
  }

  std::unique_ptr<ConsoleHost> MemoryConsole() {
    ConsoleStreams streams;
    // Everything the console front-end writes is collected in output; read_line returning false
    // means no debugger input is ever available.
    streams.write = [this](std::string_view text) { output += text; };
    streams.read_line = [](std::string&) { return false; };
    return std::make_unique<ConsoleHost>(std::move(streams));
  }

  testing::TempFolder temp;
  Engine engine;
  std::deque<int64_t> clock_times;
  std::string output;
};

TEST_F(EngineTest, InitialiseSetsTheLoopDefaults) {
  EXPECT_EQ(engine.running, 1);
  EXPECT_EQ(engine.active, 1);
  EXPECT_EQ(engine.tick_length, 16);
  EXPECT_EQ(engine.target_frame_rate, 60);
  EXPECT_FALSE(engine.shutting_down);
}

TEST_F(EngineTest, SetFrameRateGivesTheTickLength) {
  // tick_length is 1000 / rate, truncated: 7 gives 142 and 2000 gives 0. A rate of zero or below
  // also gives 0, while target_frame_rate stores the rate as given.
  const std::pair<int32_t, int32_t> cases[] = {{60, 16}, {7, 142}, {1000, 1}, {2000, 0}, {0, 0}, {-5, 0}};
  for (auto [rate, tick] : cases) {
    engine.SetFrameRate(rate);
    EXPECT_EQ(engine.tick_length, tick) << rate;
    EXPECT_EQ(engine.target_frame_rate, rate);
  }
}

TEST_F(EngineTest, FrameStepReturnsWhatIsLeftOfTheTick) {
  struct Case {
    int32_t tick;
    int64_t start;
    int64_t end;
    int64_t sleep;
    int64_t duration;
  };
  // The sleep is the tick minus the duration, so 16 - 5 = 11, and it may be negative (16 - 20 =
  // -4). A zero tick gives 0, and so does a negative duration, as when the clock reads 990 after
  // 1000.
  const Case cases[] = {
      {16, 1000, 1005, 11, 5},  {16, 1000, 1020, -4, 20}, {16, 1000, 1016, 0, 16},
      {0, 1000, 1005, 0, 5},    {16, 1000, 990, 0, -10},
  };
  uint32_t frames = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    engine.tick_length = c.tick;
    // FrameStep reads the clock at the start and at the end of the step, so the pair supplies
    // those two times.
    SetClock({c.start, c.end});
    EXPECT_EQ(engine.FrameStep(), c.sleep);
    EXPECT_EQ(engine.frame_start, c.start);
    EXPECT_EQ(engine.frame_duration, c.duration);
    EXPECT_EQ(engine.last_sleep_time, c.sleep);
    // frame_counter keeps counting across all the cases.
    EXPECT_EQ(engine.frame_counter, ++frames);
  }
}

TEST_F(EngineTest, BootWithoutDebuggingHasNoControllerAndCountsRuns) {
  engine.pack_mode = false;
  // With no debug mode, no controller is created and messages have no sink. Boot raises the Tick
  // count in [General], and Teardown writes it back to game.ini.
  engine.Boot("Main", "");
  EXPECT_EQ(engine.debug_controller(), nullptr);
  EXPECT_EQ(Messages::Instance().sink, nullptr);
  EXPECT_EQ(engine.user_settings.GetInteger("General", "Tick", -1), 1);
  engine.Teardown();
  EXPECT_NE(temp.Read("game.ini").find("Tick=1"), std::string::npos);
}

TEST_F(EngineTest, ConsoleDebuggingPrintsTheLocalAssetsLine) {
  engine.pack_mode = false;
  engine.debug_mode = 2;
  engine.UseConsoleDebugger(MemoryConsole());
  engine.Boot("Main", "");
  ASSERT_NE(engine.debug_controller(), nullptr);
  EXPECT_TRUE(engine.debug_controller()->enabled());
  EXPECT_EQ(engine.debug_controller()->host(), engine.console());
  EXPECT_EQ(engine.debug_controller()->flags(), 0u);
  EXPECT_EQ(Messages::Instance().sink, engine.debug_controller());
  // In local-assets mode, Boot prints this line to the console.
  EXPECT_EQ(output, "SYS: Using local Assets\n");

  LogPlain("after boot\n");
  engine.Teardown();
  // After Teardown the controller is gone and Messages is shutting down, so this line never
  // reaches the console.
  LogPlain("after teardown\n");
  EXPECT_EQ(output, "SYS: Using local Assets\nafter boot\n");
  EXPECT_EQ(engine.debug_controller(), nullptr);
  EXPECT_TRUE(engine.shutting_down);
  EXPECT_TRUE(Messages::Instance().shutting_down);
}

TEST_F(EngineTest, BreakAtStartSetsTheBreakRequest) {
  engine.debug_mode = 1;
  engine.break_at_start = true;
  // A boot class that is missing starts no script, so nothing breaks yet
  // (without a front-end a break would wait for good).
  engine.Boot("Missing", "");
  ASSERT_NE(engine.debug_controller(), nullptr);
  // debug_mode 1 without a console front-end still makes a controller, with no host, and
  // break_at_start sets BREAK_NEXT on it.
  EXPECT_EQ(engine.debug_controller()->flags(), DebugController::BREAK_NEXT);
  EXPECT_EQ(engine.debug_controller()->host(), nullptr);
}

TEST_F(EngineTest, CoreDumpFromTheUserSettingOnlyWhenTheBootOptionsLeftItOff) {
  temp.Write("game.ini", "[General]\nCoreDump=1\n");
  Messages::Instance().core_dump = false;
  // CoreDump=1 in the settings turns core dumps on when they were off.
  engine.Boot("Main", "");
  EXPECT_TRUE(Messages::Instance().core_dump);

  temp.Write("game.ini", "[General]\nCoreDump=0\n");
  // The second engine reads CoreDump=0 but leaves the already-on flag on, because the setting does
  // not switch it off.
  Messages::Instance().core_dump = true;
  Engine second;
  second.pack_mode = false;
  second.search_path = temp.path();
  second.Initialise();
  second.Boot("Main", "");
  EXPECT_TRUE(Messages::Instance().core_dump);
  second.Teardown();
}

}  // namespace
}  // namespace vorlax

namespace vorlax {
namespace {

// Runs a test body with the current folder set to a temporary folder.
class EngineAssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Asset lookups here use the current folder; the pack test sets no search path, so its pack
    // can only be found there.
    previous_folder = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(temp.path()));
  }
  void TearDown() override {
    SetCurrentFolder(previous_folder);
    EngineTest::TearDown();
  }
  std::string previous_folder;
};

TEST_F(EngineAssetsTest, PackModeCataloguesTheGamesPacks) {
  PackWriter writer;
  // The pack's name matches base_name "game" below, and it holds one asset with id 7 and four
  // bytes.
  ASSERT_TRUE(writer.Open(temp / "game-000000.tb"));
  ASSERT_TRUE(writer.WriteAsset(7, 15, "title.png", "TITLE", std::vector<uint8_t>{1, 2, 3, 250}));
  ASSERT_TRUE(writer.Close());

  Engine game;
  game.pack_mode = true;
  game.base_name = "game";
  game.Initialise();
  // Initialise in pack mode catalogues the pack's single asset, and Get returns its bytes
  // unchanged.
  ASSERT_EQ(game.assets.catalogue().size(), 1u);
  LoadedAsset* asset = game.assets.Get(7);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(asset->bytes(), asset->bytes() + asset->size), (std::vector<uint8_t>{1, 2, 3, 250}));
  EXPECT_TRUE(game.assets.pack_mode());
}

TEST_F(EngineAssetsTest, LocalAssetsModeReadsTheDefinitionsAndKeepsTheSearchPath) {
  temp.Write("Assets.def", "#define TITLE_PIC (SAssetID)(12) // LUMP_PNG title.png\n");
  temp.Write("title.png", "png!");

  Engine game;
  game.pack_mode = false;
  // The search path is kept exactly as written, semicolons included, yet asset 12 still loads from
  // the entry in the current folder's Assets.def.
  game.search_path = "extra;more";
  game.Initialise();
  const AssetEntry* entry = game.assets.catalogue().FindById(12);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file_name, "title.png");
  EXPECT_FALSE(game.assets.pack_mode());
  EXPECT_EQ(game.assets.search_path(), "extra;more");
  ASSERT_NE(game.assets.Get(12), nullptr);
}

TEST_F(EngineAssetsTest, BootHandsTheLoadSettingsToTheAssets) {
  // CRLF line ends are read as well. Boot turns PreLoading into the preload limit and ShowLoads
  // into load logging.
  temp.Write("game.ini", "[General]\r\nPreLoading=2\r\n[Debug]\r\nShowLoads=1\r\n");
  engine.pack_mode = false;
  engine.Boot("Main", "");
  EXPECT_EQ(engine.assets.preload_limit(), 2);
  EXPECT_TRUE(engine.assets.load_logging());
}

}  // namespace
}  // namespace vorlax

namespace vorlax {
namespace {

// The engine's script side: boot, frame ticks, focus, unboot and teardown,
// with the script output on a console front-end in memory.
class EngineScriptTest : public EngineTest {
 protected:
  // Boots `source` as class Main under the console debugger; the text the
  // boot printed after the local-assets line.
  std::string BootScript(const std::string& source, const std::string& arguments = "") {
    WriteClass("Main", source);
    engine.debug_mode = 2;
    engine.UseConsoleDebugger(MemoryConsole());
    engine.Boot("Main", arguments);
    return TakeOutput();
  }
  std::string TakeOutput() {
    const std::string first = "SYS: Using local Assets\n";
    // Strips the local-assets line that Boot printed, then resets output to that line, so the next
    // call again returns only what was printed since.
    std::string text = output.rfind(first, 0) == 0 ? output.substr(first.size()) : output;
    output = first;
    return text;
  }
};

TEST_F(EngineScriptTest, BootStartsTheBootScriptWithTheArgumentWords) {
  std::string printed = BootScript(R"(
.class Main
.method "boot(C[[)V" static script
  .locals CHAR[][] words
  .args 1
  push_local words
  col_size
  itos
  debugprint
  push_string " "
  debugprint
  push_int8 2
  push_local_idx words
  debugprint
  end
.end
)",
                                   "\xFFone\xFFtwo");
  // The leading separator makes no empty word, so col_size gives 2, and index 2 yields the second
  // word, two.
  EXPECT_EQ(printed, "2 two");
  ASSERT_NE(engine.virtual_machine(), nullptr);
  EXPECT_EQ(engine.virtual_machine()->state.collector.setting(), kCollectByAllocations);
  EXPECT_EQ(engine.virtual_machine()->boot_class_name(), "Main");
  EXPECT_TRUE(engine.virtual_machine()->state.debug_mode);
  EXPECT_EQ(engine.virtual_machine()->interpreter.debugger, engine.debug_controller());
  EXPECT_FALSE(Messages::Instance().error_flag);
}

TEST_F(EngineScriptTest, EachFrameStepRunsTheThreadsOnceByTheEnginesClock) {
  std::string printed = BootScript(R"(
.class Main
.method "boot()V" static script
  push_string "a"
  debugprint
  breakhere
  push_string "b"
  debugprint
  push_float 0.5
  breaktime
  push_string "c"
  debugprint
  end
.end
)");
  EXPECT_EQ(printed, "a");
  // A single time repeats, so the clock stays at 1000 for this step and the next. The 0.5
  // breaktime counts from it, so the script wakes at 1500.
  SetClock({1000});
  engine.FrameStep();
  EXPECT_EQ(TakeOutput(), "b");
  // Asleep until the engine's clock reaches 1500.
  engine.FrameStep();
  SetClock({1499});
  engine.FrameStep();
  EXPECT_EQ(TakeOutput(), "");
  SetClock({1500});
  engine.FrameStep();
  EXPECT_EQ(TakeOutput(), "c");
  // The thread ends after printing c, leaving none, and frame_clock holds the clock of the last
  // step.
  EXPECT_EQ(engine.virtual_machine()->interpreter.threads.thread_count(), 0);
  EXPECT_EQ(engine.frame_clock, 1500);
}

TEST_F(EngineScriptTest, UnbootRunsTheUnbootScriptUnlessAScriptFailed) {
  const std::string source = R"(
.class Main
.method "boot()V" static script
  end
.end
.method "unboot()V" static script
  push_string "bye"
  debugprint
  end
.end
)";
  BootScript(source);
  engine.UnbootVM();
  EXPECT_EQ(TakeOutput(), "bye");

  // With the error flag set, UnbootVM skips the unboot script, so nothing is printed.
  Messages::Instance().error_flag = true;
  engine.UnbootVM();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(EngineScriptTest, TeardownShutsTheMachineDown) {
  BootScript(kQuietMain);
  VirtualMachine* vm = engine.virtual_machine();
  ASSERT_NE(vm, nullptr);
  engine.Teardown();
  // Teardown clears the boot class and detaches the debugger from the interpreter.
  EXPECT_EQ(vm->boot_class_name(), "");
  EXPECT_EQ(vm->interpreter.debugger, nullptr);
}

TEST_F(EngineTest, WithoutAFocusHandlerLosingTheFocusPausesTheGame) {
  engine.Boot("Main", "");
  VirtualMachine& vm = *engine.virtual_machine();
  // Without a focus(I)V handler or a debugger, losing focus sets active to 0 and regaining it sets
  // it back to 1, leaving nothing on the machine's stack.
  engine.Focus(false);
  EXPECT_EQ(engine.active, 0);
  EXPECT_EQ(vm.state.stack.depth(), 0);
  engine.Focus(true);
  EXPECT_EQ(engine.active, 1);
  EXPECT_EQ(vm.state.stack.depth(), 0);
}

TEST_F(EngineTest, AFocusHandlerDecidesAndTakesItsArgument) {
  WriteClass("Main", R"(
.class Main
.static INT32 seen = 7
.method "boot()V" static script
  end
.end
.method "focus(I)V" static script
  .locals INT32 gained
  .args 1
  push_local gained
  pop_static seen
  end
.end
)");
  engine.Boot("Main", "");
  VirtualMachine& vm = *engine.virtual_machine();
  engine.Focus(false);
  // With a handler the engine leaves active alone and passes 0 for a lost focus and 1 for a gained
  // one; the handler overwrites seen, which starts at 7, with that value.
  EXPECT_EQ(engine.active, 1);
  EXPECT_EQ(vm.state.stack.depth(), 0);
  ClassRecord* main = vm.state.classes.Find(vm.state.classes.FindClass("Main"));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->statics[1].payload, 0);
  engine.Focus(true);
  EXPECT_EQ(main->statics[1].payload, 1);
  EXPECT_FALSE(Messages::Instance().error_flag);
}

TEST_F(EngineScriptTest, WithADebuggerFocusChangesNeverPause) {
  BootScript(kQuietMain);
  engine.Focus(false);
  EXPECT_EQ(engine.active, 1);
  // Forcing active to 0 shows that under the debugger Focus(true) still restores it to 1.
  engine.active = 0;
  engine.Focus(true);
  EXPECT_EQ(engine.active, 1);
}

}  // namespace
}  // namespace vorlax
