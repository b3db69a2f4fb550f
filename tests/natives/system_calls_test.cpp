// The system library's calls against an engine stand-in: timing and engine
// settings, system information, errors and debugger messages taken as they
// stand, commands, environment variables, the clipboard, settings one value
// at a time, the exit callback and the reserved calls' pops.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/engine_stand_in.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "platform/environment.h"
#include "prefs/one_setting.h"
#include "prefs/prefs_document.h"
#include "scriptlib/system_values.h"
#include "support/temp_folder.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// Reads the file in binary mode, so its bytes come back without any newline translation.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SystemCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    user_settings_.LoadFile(folder_ / "user.ini");
    services_.engine = &engine_;
    services_.user_settings = &user_settings_;
    vm_.native_services = &services_;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  std::vector<Value> Call(SyscallId id, const std::vector<Value>& arguments) {
    return testing::RunNativeCall(vm_, SystemCalls(), id, arguments);
  }
  // Returns -999 when nothing was pushed, after the size expectation has already failed, so a
  // missing result cannot pass as a real value.
  int32_t IntResult(SyscallId id, const std::vector<Value>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? -999 : results[0].payload;
  }
  // "(nothing)" marks a call that pushed nothing and "(none)" a string with handle 0, so an
  // expected "" means a string that is present but empty.
  std::string TextResult(SyscallId id, const std::vector<Value>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u);
    if (results.empty()) return "(nothing)";
    EXPECT_EQ(results[0].type, STRING_TYPE);
    return results[0].payload ? vm_.arrays.StringData(results[0].payload) : "(none)";
  }
  Value Text(const std::string& text) { return Value{STRING_TYPE, vm_.arrays.CreateString(text)}; }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  static Value None() { return Value{STRING_TYPE, 0}; }

  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  testing::EngineStandIn engine_;
  PrefsDocument user_settings_;
  NativeServices services_;
  VmState vm_;
};

// With now 5000 and frame_clock 4990, 60042 gives their difference, 10. 60048 mode 1 sets the hot
// key, mode 2 sets the quit text (a missing text is logged as empty) and mode 3 leaves no log
// entry; the log keeps the calls' order.
TEST_F(SystemCallsTest, TimingAndTheEnginesSettings) {
  engine_.now = 5000;
  engine_.frame_clock = 4990;
  engine_.sleep = -3;
  Call(60001, {Int(30)});
  EXPECT_EQ(IntResult(60002, {}), 5000);
  EXPECT_EQ(IntResult(60042, {}), 10);
  EXPECT_EQ(IntResult(60043, {}), -3);
  Call(60048, {Int(1), Int(123)});
  Call(60048, {Int(2), Text("Really quit?")});
  Call(60048, {Int(2), None()});
  Call(60048, {Int(3), Int(9)});
  Call(60052, {});
  EXPECT_EQ(engine_.log, (std::vector<std::string>{"rate 30", "hot key 123", "quit text [Really quit?]",
                                                    "quit text []", "suspend"}));
  EXPECT_EQ(IntResult(60047, {Int(77)}), 0);
  EXPECT_EQ(TextResult(60005, {Text("a"), Text("b")}), "");
}

TEST_F(SystemCallsTest, SystemInformationAndMemorySteps) {
  // Modes 1 and 2 return their own number, unknown mode 4 returns 0, and mode 3 reports memory in
  // whole kMemoryStep units.
  EXPECT_EQ(IntResult(60004, {Int(1)}), 1);
  EXPECT_EQ(IntResult(60004, {Int(2)}), 2);
  EXPECT_EQ(IntResult(60004, {Int(4)}), 0);
  const int32_t memory = IntResult(60004, {Int(3)});
  EXPECT_GE(memory, 0);
  EXPECT_EQ(memory % kMemoryStep, 0);
  struct Case {
    uint64_t bytes;
    int32_t reported;
  };
  // 2,147,442,624 = 2052 steps of 1,046,512, the most a 32-bit result holds.
  const Case cases[] = {{0, 0},
                        {kMemoryStep - 1, 0},
                        {kMemoryStep, kMemoryStep},
                        {3 * kMemoryStep + 5, 3 * kMemoryStep},
                        {2052ull * kMemoryStep, 2147442624},
                        {2053ull * kMemoryStep, 2147442624},
                        {uint64_t{16} << 30, 2147442624}};
  // Memory is rounded down to a whole step and capped: 3 steps plus 5 bytes report 3 steps, and
  // 2053 steps or 16 GiB report the 2052-step cap.
  for (const Case& c : cases) EXPECT_EQ(SystemInfoValue(3, c.bytes), c.reported) << c.bytes;
}

// The text reaches the messages as written, with 60010 adding "Error: " and 60011 adding nothing;
// the % sequences are never expanded.
TEST_F(SystemCallsTest, ScriptTextIsNeverAFormat) {
  Call(60010, {Text("100% sure: %s %d %n")});
  Call(60011, {Text("50% of %x")});
  EXPECT_EQ(messages_.lines, (std::vector<std::string>{"Error: 100% sure: %s %d %n", "50% of %x"}));
}

TEST_F(SystemCallsTest, CommandsAndEnvironment) {
  // Mode 1 runs the text through a shell and returns its exit status; mode 2 starts a program
  // directly; an empty program and unknown mode 7 both return 1.
  EXPECT_EQ(IntResult(60012, {Int(1), Text("exit 3")}), 3);
  EXPECT_EQ(IntResult(60012, {Int(1), Text("true")}), 0);
  EXPECT_EQ(IntResult(60012, {Int(2), Text("/bin/true")}), 0);
  EXPECT_EQ(IntResult(60012, {Int(2), Text("")}), 1);
  EXPECT_EQ(IntResult(60012, {Int(7), Text("true")}), 1);
  // A program started directly never reads its text as a command line: the
  // ';' is part of an argument, so no file appears.
  const std::string marker = folder_ / "made-by-shell";
  EXPECT_EQ(IntResult(60012, {Int(2), Text("/bin/echo x; touch " + marker)}), 0);
  EXPECT_EQ(IntResult(60012, {Int(1), Text("sleep 0.2")}), 0);
  EXPECT_FALSE(std::ifstream(marker).good());

  // The value contains a space and '='; 60013 returns it whole, and an unset variable gives an
  // empty string rather than a missing one.
  ASSERT_TRUE(SetEnvironmentVariable("VORLAX_SYSTEM_CALLS_TEST", std::string("a b=c")));
  EXPECT_EQ(TextResult(60013, {Text("VORLAX_SYSTEM_CALLS_TEST")}), "a b=c");
  ASSERT_TRUE(SetEnvironmentVariable("VORLAX_SYSTEM_CALLS_TEST", std::nullopt));
  EXPECT_EQ(TextResult(60013, {Text("VORLAX_SYSTEM_CALLS_TEST")}), "");
}

TEST_F(SystemCallsTest, ClipboardWithoutADisplayIsThisProcesss) {
  // The earlier value, even a missing one, is saved so the last line can restore it; passing
  // nullopt there unsets the variable again.
  const std::optional<std::string> headless = GetEnvironmentVariable("VORLAX_HEADLESS");
  ASSERT_TRUE(SetEnvironmentVariable("VORLAX_HEADLESS", std::string("1")));
  // Mode 1 stores the text and pushes nothing; modes 0 and 2 read it back, and mode 2 ignores its
  // text argument.
  EXPECT_TRUE(Call(60020, {Int(1), Text("copied \xE9")}).empty());
  EXPECT_EQ(TextResult(60020, {Int(0), None()}), "copied \xE9");
  // A long text is kept whole.
  const std::string long_text(150000, 'q');
  Call(60020, {Int(1), Text(long_text)});
  EXPECT_EQ(TextResult(60020, {Int(2), Text("ignored")}), long_text);
  SetEnvironmentVariable("VORLAX_HEADLESS", headless);
}

TEST_F(SystemCallsTest, SettingsOneValueAtATime) {
  // A named file: written, read back, a key deleted, a section deleted.
  const std::string file = folder_ / "scores.ini";
  // 60017 takes a file, section, key, value and scramble flag; a missing value deletes the key and
  // a missing key deletes the section. 60018 returns its default when the key is absent, and a
  // missing default comes back as handle 0.
  Call(60017, {Text(file), Text("Scores"), Text("Best"), Text("900"), Int(0)});
  Call(60017, {Text(file), Text("Scores"), Text("Worst"), Text("3"), Int(0)});
  Call(60017, {Text(file), Text("Other"), Text("Kept"), Text("yes"), Int(0)});
  EXPECT_EQ(TextResult(60018, {Text(file), Text("Scores"), Text("Best"), Text("0"), Int(0)}), "900");
  Call(60017, {Text(file), Text("Scores"), Text("Worst"), None(), Int(0)});
  EXPECT_EQ(TextResult(60018, {Text(file), Text("Scores"), Text("Worst"), Text("gone"), Int(0)}), "gone");
  Call(60017, {Text(file), Text("Scores"), None(), None(), Int(0)});
  EXPECT_EQ(TextResult(60018, {Text(file), Text("Scores"), Text("Best"), None(), Int(0)}), "(none)");
  const std::string written = ReadText(file);
  // After the section is deleted, its name no longer appears anywhere in the file, while the other
  // section is kept.
  EXPECT_EQ(written.find("Scores"), std::string::npos) << written;
  EXPECT_NE(written.find("Kept=yes"), std::string::npos) << written;

  // Scrambled values are not stored as written, and read back through the flag.
  Call(60017, {Text(file), Text("Secret"), Text("Code"), Text("1234"), Int(1)});
  EXPECT_EQ(ReadText(file).find("1234"), std::string::npos);
  EXPECT_EQ(TextResult(60018, {Text(file), Text("Secret"), Text("Code"), None(), Int(1)}), "1234");

  // Without a file: the user settings, whose own scrambled flag stays as it was.
  Call(60017, {None(), Text("Game"), Text("Level"), Text("4"), Int(1)});
  EXPECT_FALSE(user_settings_.IsScrambled());
  EXPECT_EQ(TextResult(60018, {None(), Text("Game"), Text("Level"), None(), Int(1)}), "4");
  EXPECT_NE(user_settings_.Get("Game", "Level", nullptr), std::optional<std::string>("4"))
      << "stored scrambled";
  user_settings_.SetInteger("General", "Tick", 5);
  EXPECT_EQ(user_settings_.Get("General", "Tick", nullptr), std::optional<std::string>("5"));
}

TEST_F(SystemCallsTest, SettingsFileNamesLiveInTheGameFolderUnlessTheySayOtherwise) {
  const std::pair<std::string, std::string> cases[] = {
      {"scores.ini", "$game\\scores.ini"}, {"sub\\a.ini", "$game\\sub\\a.ini"}, {".\\a.ini", ".\\a.ini"},
      {"$user\\a.ini", "$user\\a.ini"},   {"\\a.ini", "\\a.ini"},             {"/tmp/a.ini", "/tmp/a.ini"},
      {"c:\\a.ini", "c:\\a.ini"},         {"", "$game\\"},
  };
  // Bare names and names under a subfolder are put under "$game\"; names starting with ".\", "$",
  // "\", "/" or a drive letter are kept as given; an empty name becomes "$game\" alone.
  for (const auto& [given, path] : cases) EXPECT_EQ(SettingsFilePath(given), path) << given;
}

TEST_F(SystemCallsTest, TheLastExitCallbackWins) {
  // Each 60028 call replaces the stored method and handle, so only the second registration
  // remains.
  Call(60028, {Int(1000001), Text("first()V")});
  Call(60028, {Int(3000002), Text("second()V")});
  EXPECT_EQ(services_.library.exit_method, "second()V");
  EXPECT_EQ(services_.library.exit_handle, 3000002);
}

TEST_F(SystemCallsTest, TheReservedCallTakesWhatItsModeNames) {
  struct Case {
    int32_t mode;
    std::vector<char> arguments;  // script order: 's' string, 'i' int
  };
  // Each mode pops exactly the arguments its letters list, with the mode itself on top; modes 0
  // and 14 pop only the mode.
  const std::vector<Case> cases = {{1, {'s', 's', 'i'}}, {2, {'s'}},           {3, {'s', 'i', 's'}},
                                   {4, {'s'}},           {5, {'s', 's'}},      {6, {'s', 's', 'i', 's'}},
                                   {7, {'s'}},           {8, {'s', 's'}},      {9, {'s', 's', 's'}},
                                   {10, {'s', 's', 's'}}, {11, {'s', 's', 's'}}, {12, {'s', 's', 'i'}},
                                   {13, {'i'}},          {0, {}},              {14, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Call returns the whole stack afterwards, so 555 must be the only value left: one value too
    // many or too few popped would show up here.
    vm_.stack.PushInt(555);  // below the call's arguments: must stay
    std::vector<Value> arguments;
    for (char kind : c.arguments) arguments.push_back(kind == 's' ? Text("text") : Int(7));
    arguments.push_back(Int(c.mode));
    std::vector<Value> left = Call(60051, arguments);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].payload, 555);
    // Reserved modes raise no message, whatever text they are given.
    EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
  }
}

}  // namespace
}  // namespace vorlax
