/*
 * Tests ParseMaxFrames on its own and, when VORLAX_BINARY names the built engine, runs that engine
 * as a child process in a temporary folder to check its exit code, its output, its error text and
 * the files it leaves. RunEngine spawns the program with empty standard input and with standard
 * output and errors sent to files in the folder, waits for it and reads both back. EngineRunTest
 * writes a boot options file and a quiet Main class before each test, and Environment points the
 * data and home folders into the temporary folder, so settings and lock files stay inside it.
 */
#include "host/startup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tbpack/pack_writer.h"
#include "host/class_files.h"
#include "support/temp_folder.h"
#include "platform/instance_lock.h"

// Declared here so RunEngine can hand this process's environment on to the child.
extern char** environ;

namespace vorlax {
namespace {

TEST(MaxFramesTest, ReadsOnlyPlainNumbers) {
  // Only plain decimal digits are read: empty text, a sign, trailing letters, leading space or a
  // value too large for uint64 all give nullopt, and unset input gives nullopt too.
  const std::pair<std::optional<std::string>, std::optional<uint64_t>> cases[] = {
      {std::nullopt, std::nullopt}, {"3", 3},           {"0", 0},
      {"", std::nullopt},           {"-1", std::nullopt}, {"3x", std::nullopt},
      {" 3", std::nullopt},         {"1234567890123456789012", std::nullopt},
  };
  for (const auto& [text, frames] : cases) {
    SCOPED_TRACE(text.value_or("(unset)"));
    EXPECT_EQ(ParseMaxFrames(text), frames);
  }
}

#ifdef VORLAX_BINARY

struct RunResult {
  int exit_code = -1;
  std::string output;
  std::string errors;
};

// Runs the engine in `folder` with the arguments and extra environment
// variables, standard input empty, and collects its standard output.
RunResult RunEngine(const testing::TempFolder& folder, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& program = VORLAX_BINARY) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings in words, so words must stay alive and unchanged until
  // posix_spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables = environment;
  // The extra variables come first and the inherited ones follow, so a name set in both appears
  // twice in envp.
  for (char** entry = environ; *entry; ++entry) variables.push_back(*entry);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::string output_path = folder / "stdout.txt";
  std::string errors_path = folder / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 0 reads /dev/null so the engine sees empty input; descriptors 1 and 2 are truncated
  // on every run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts inside the folder, so relative names such as BootOptions.ini and Main.zcl
  // resolve there.
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  pid_t pid = 0;
  RunResult result;
  // argv[0] is both the file that is run and the program name the child sees.
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On a failed spawn the result keeps exit_code -1 and empty output.
  if (spawned != 0) return result;
  int status = 0;
  // exit_code stays -1 unless the child exited normally, for example when a signal ended it.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  // Read only after the child has ended, so the files hold all it wrote.
  result.output = folder.Read("stdout.txt");
  result.errors = folder.Read("stderr.txt");
  return result;
}

class EngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before every test, so each run finds a game of loose files that boots class Main.
    folder.Write("BootOptions.ini", "[General]\nCompanyName=TestCo\nBootClass=Main\n");
    folder.Write("Main.zcl", testing::AssembleClassText(testing::kQuietMain));
  }
  // Variables listed first win over the inherited ones.
  std::vector<std::string> Environment(const char* max_frames) {
    // With HOME and XDG_DATA_HOME inside the folder, the per-user folder becomes
    // data/<company>/<game> there, which the tests read back.
    return {"VORLAX_HEADLESS=1", std::string("VORLAX_MAX_FRAMES=") + max_frames,
            "XDG_DATA_HOME=" + folder / "data", "HOME=" + folder.path()};
  }

  testing::TempFolder folder;
};

TEST_F(EngineRunTest, ConsoleDebuggerRunPrintsExactlyTheScriptsOutput) {
  RunResult run = RunEngine(folder, {"-a", "-dc", "-m", "Main"}, Environment("3"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "SYS: Using local Assets\n");
  // The settings file counted the run in the company's user folder.
  EXPECT_NE(folder.Read("data/TestCo/Main/Main.ini").find("Tick=1"), std::string::npos);
}

TEST_F(EngineRunTest, WithoutDebuggingNothingIsPrinted) {
  RunResult run = RunEngine(folder, {"-a", "Main", "extra", "words"}, Environment("2"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
}

TEST_F(EngineRunTest, MissingFrontEndLibraryStillRuns) {
  RunResult run = RunEngine(folder, {"-a", "-d", "-m", "Main"}, Environment("2"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
}

TEST_F(EngineRunTest, SecondInstanceEndsAtOnceUnlessSeveralAreAllowed) {
  std::filesystem::create_directories(folder / "data/TestCo/Main");
  // Holding this lock in the test process makes the engine find another instance of the game
  // running.
  InstanceLock first;
  ASSERT_TRUE(first.Acquire(folder / "data/TestCo/Main/Main.lock"));

  // Without -m the second instance ends with code 0 and prints nothing, while the run with -m
  // below goes ahead.
  RunResult second = RunEngine(folder, {"-a", "-dc", "Main"}, Environment("2"));
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.output, "");

  RunResult allowed = RunEngine(folder, {"-a", "-dc", "-m", "Main"}, Environment("2"));
  EXPECT_EQ(allowed.exit_code, 0);
  EXPECT_EQ(allowed.output, "SYS: Using local Assets\n");

  first.Release();
  // With the lock released, a run without -m goes ahead as well.
  RunResult alone = RunEngine(folder, {"-a", "-dc", "Main"}, Environment("2"));
  EXPECT_EQ(alone.output, "SYS: Using local Assets\n");
}

TEST_F(EngineRunTest, PackModeTakesTheGameFromTheProgramsNameAndTheBootOptionsFromItsPack) {
  // A link named after the game selects it; its first pack holds the boot options.
  std::filesystem::create_symlink(VORLAX_BINARY, folder / "Packed");
  std::string options = "[General]\r\nCompanyName=PackCo\r\n";
  PackWriter writer;
  // The pack name is the link name followed by -000000.tb, the same form the missing-game error
  // message names.
  ASSERT_TRUE(writer.Open(folder / "Packed-000000.tb"));
  ASSERT_TRUE(writer.WriteAsset(1, 11, "BootOptions.ini", "BOOT_OPTIONS",
                                std::vector<uint8_t>(options.begin(), options.end())));
  std::string packed = R"(
.class Packed
.method "boot()V" static script
  end
.end
)";
  ASSERT_TRUE(writer.WriteAsset(2, 3, "Packed.zcl", "PACKED_CLASS", testing::AssembleClassFile(packed, "Packed")));
  ASSERT_TRUE(writer.Close());

  // The link is passed as the program, so the child runs as folder/Packed.
  RunResult run = RunEngine(folder, {"-dc", "-m"}, Environment("2"), folder / "Packed");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
  // The company comes from the pack's BootOptions.ini, PackCo, not from the TestCo file written in
  // SetUp.
  EXPECT_NE(folder.Read("data/PackCo/Packed/Packed.ini").find("Tick=1"), std::string::npos);
}

TEST_F(EngineRunTest, HelpAndVersionAnswerAndEnd) {
  // No extra variables; the child sees only the inherited environment.
  RunResult help = RunEngine(folder, {"--help"}, {});
  EXPECT_EQ(help.exit_code, 0);
  // rfind with start 0 returns 0 only when the output begins with the given text.
  EXPECT_EQ(help.output.rfind("usage: vorlax [options] [boot arguments]\n", 0), 0u) << help.output;
  RunResult version = RunEngine(folder, {"--version"}, {});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output.rfind("vorlax 0.", 0), 0u) << version.output;
  EXPECT_NE(version.output.find("libpng 1."), std::string::npos) << version.output;
}

TEST_F(EngineRunTest, AFolderWithoutTheGameGetsOneLineSayingWhatIsMissing) {
  testing::TempFolder empty;
  RunResult packs = RunEngine(empty, {"-m"}, Environment("2"));
  EXPECT_EQ(packs.exit_code, 1);
  EXPECT_EQ(packs.output, "");
  // The binary's file name, which the expected error names as the pack prefix.
  std::string program = std::filesystem::path(VORLAX_BINARY).filename();
  EXPECT_EQ(packs.errors, "vorlax: no game here: no packs named " + program + "-000000.tb in " + empty.path() +
                              "; name a game with -p NAME, start the engine through a link named after the "
                              "game, or play loose files with -a\n");
  RunResult loose = RunEngine(empty, {"-a", "-m", "Game"}, Environment("2"));
  EXPECT_EQ(loose.exit_code, 1);
  EXPECT_EQ(loose.errors, "vorlax: no game here: neither Assets.def nor Game.zcl in " + empty.path() +
                              "; run the engine in the game's folder or name the boot class with -a NAME\n");
}

TEST_F(EngineRunTest, ABadInputReplayLineStopsStartUp) {
  folder.Write("input.txt", "# a comment\n5 jump 3\n");
  std::vector<std::string> environment = Environment("2");
  environment.push_back("VORLAX_INPUT=" + folder / "input.txt");
  RunResult run = RunEngine(folder, {"-a", "-dc", "-m", "Main"}, environment);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "Bad input replay line 2: 5 jump 3\n");
}

// In virtual time frame step k reads the clock at 16 k ms, so the dump
// holds floor(16 k × 44100 / 1000) frames after it: 1411 after step 2,
// 2822 after step 4. A script that quits in step 3 ends it after step 2.
TEST_F(EngineRunTest, TheAudioDumpEndsAtTheLastCompleteFrameStepAlsoWhenAScriptQuits) {
  // Main adds one to frame on each pass through the loop and quits with code 0 once frame equals
  // 3.
  folder.Write("Main.zcl", testing::AssembleClassText(R"(
.class Main
.static INT32 frame = 0
.method "boot()V" static script
next:
  breakhere
  push_static frame
  push_int8 1
  add_int
  pop_static frame
  push_static frame
  push_int8 3
  eq_int
  if_neq next
  push_int8 0
  quit
.end
)"));
  // Reads the little-endian 32-bit data size at bytes 40 to 43 of the 44-byte WAV header; i runs
  // from 43 down to 40 so the highest byte is shifted in first.
  auto data_size = [](const std::string& wav) {
    uint32_t value = 0;
    for (size_t i = 44; i-- > 40;) value = value << 8 | static_cast<uint8_t>(wav[i]);
    return value;
  };
  struct Case {
    const char* max_frames;
    size_t frames;
  };
  // A limit of 2 steps and a limit of 10 both give 1411 frames, because the quit in step 3 ends
  // the run after step 2 either way.
  for (Case c : {Case{"2", 1411}, Case{"10", 1411}}) {
    std::vector<std::string> environment = Environment(c.max_frames);
    environment.push_back("VORLAX_VIRTUAL_TIME=1");
    environment.push_back("VORLAX_AUDIO_DUMP=" + folder / "out.wav");
    RunResult run = RunEngine(folder, {"-a", "-dc", "-m", "Main"}, environment);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::string wav = folder.Read("out.wav");
    // 44 header bytes plus 4 bytes per frame, e.g. 44 + 4 × 1411 = 5688.
    ASSERT_EQ(wav.size(), 44 + 4 * c.frames) << c.max_frames;
    EXPECT_EQ(data_size(wav), 4 * c.frames);
  }
  // Without a quit, four steps.
  folder.Write("Main.zcl", testing::AssembleClassText(testing::kQuietMain));
  std::vector<std::string> environment = Environment("4");
  environment.push_back("VORLAX_VIRTUAL_TIME=1");
  environment.push_back("VORLAX_AUDIO_DUMP=" + folder / "out.wav");
  RunEngine(folder, {"-a", "-dc", "-m", "Main"}, environment);
  // After four steps: 44 + 4 × 2822 = 11332 bytes.
  EXPECT_EQ(folder.Read("out.wav").size(), 44u + 4 * 2822);
}

#endif

}  // namespace
}  // namespace vorlax
