// The small process services: message pump, message boxes, environment,
// dynamic libraries and drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/posix/mounts.h"
#include "platform/scoped_state.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// PumpMessages runs the pump, if one is set, and then the idle hook. It returns what the pump
// returned, or true when there is no pump. The hook counts every call, so the third call brings
// the count to 3 even though its pump reported quit.
TEST(MessagePump, CallsThePumpThenTheIdleHook) {
  int idle_calls = 0;
  SetIdleHook([&] { ++idle_calls; });
  SetMessagePump(nullptr);
  EXPECT_TRUE(PumpMessages());  // nothing to pump yet
  EXPECT_EQ(idle_calls, 1);

  bool quit = false;
  SetMessagePump([&] { return !quit; });
  EXPECT_TRUE(PumpMessages());
  quit = true;
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(idle_calls, 3);  // the hook runs after a quit message too

  // Both are cleared because the lambdas capture this test's locals by reference and would
  // otherwise outlive them.
  SetMessagePump(nullptr);
  SetIdleHook(nullptr);
  EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(idle_calls, 3);
}

TEST(MessageBox, HasDisplayFollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> headless, driver, display, wayland;
    bool has_display;
  };
  const Case cases[] = {
      {"1", std::nullopt, ":0", std::nullopt, false},
      {std::nullopt, "dummy", ":0", std::nullopt, false},
      {std::nullopt, "offscreen", std::nullopt, "wayland-0", false},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
      {"0", "x11", ":0", std::nullopt, true},
      {std::nullopt, std::nullopt, std::nullopt, "wayland-0", true},
  };
  // Each case sets all four variables, unset ones included, and the ScopedEnvironment destructors
  // restore them after every pass. A headless value of 1, or the dummy or offscreen driver, hides
  // any display. Otherwise DISPLAY or WAYLAND_DISPLAY must be set.
  for (const Case& c : cases) {
    ScopedEnvironment headless("VORLAX_HEADLESS", c.headless);
    ScopedEnvironment driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnvironment display("DISPLAY", c.display);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(HasDisplay(), c.has_display)
        << c.headless.value_or("-") << " " << c.driver.value_or("-") << " " << c.display.value_or("-");
  }
}

// With no display, each box writes "title: text" and a line end to standard error, and AskYesNo
// answers yes.
TEST(MessageBox, WithoutADisplayTheTextGoesToStandardError) {
  ScopedEnvironment headless("VORLAX_HEADLESS", "1");
  ::testing::internal::CaptureStderr();
  ShowMessageBox("System Error", "Something broke", MessageIcon::kError);
  bool answer = AskYesNo("Quit?", "Really quit?", MessageIcon::kInformation);
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answer);
  EXPECT_EQ(written, "System Error: Something broke\nQuit?: Really quit?\n");
}

TEST(Environment, VariablesSetReadAndRemoved) {
  EXPECT_TRUE(SetEnvironmentVariable("VORLAX_TEST_VARIABLE", "value"));
  EXPECT_EQ(GetEnvironmentVariable("VORLAX_TEST_VARIABLE"), "value");
  EXPECT_TRUE(SetEnvironmentVariable("VORLAX_TEST_VARIABLE", std::nullopt));
  EXPECT_EQ(GetEnvironmentVariable("VORLAX_TEST_VARIABLE"), std::nullopt);
  // A name holding = is refused, and so is an empty name.
  EXPECT_FALSE(SetEnvironmentVariable("A=B", "x"));
  EXPECT_FALSE(SetEnvironmentVariable("", "x"));
}

// Links are not resolved. A name with a slash is joined to the current folder, and an absolute one
// is kept. A bare name is looked up along PATH and falls back to the current folder when no PATH
// folder holds it. The link gives the PATH search a file to find.
TEST(Environment, ExecutablePathIsTheInvokedNameMadeAbsolute) {
  TempFolder folder;
  testing::ScopedCurrentFolder current(folder.path());
  const std::string here = CurrentFolder();
  // A link named after a game keeps its own name: nothing is resolved.
  std::filesystem::create_symlink("/bin/true", folder / "tobble");
  SetExecutablePath("./tobble");
  EXPECT_EQ(ExecutablePath(), here + "/tobble");
  SetExecutablePath("/opt/games/vorlax");
  EXPECT_EQ(ExecutablePath(), "/opt/games/vorlax");
  {
    ScopedEnvironment path("PATH", folder.path());
    SetExecutablePath("tobble");
    EXPECT_EQ(ExecutablePath(), folder.path() + "/tobble");
  }
  {
    ScopedEnvironment path("PATH", "/nonexistent");
    SetExecutablePath("tobble");
    EXPECT_EQ(ExecutablePath(), here + "/tobble");
  }
  // A null argument returns to the running program's own path.
  SetExecutablePath(nullptr);
  EXPECT_FALSE(ExecutablePath().empty());  // the running program itself
}

// XDG_DATA_HOME wins and is created if missing, and without it the data folder is
// HOME/.local/share. SystemFolder is HOME, or /tmp when HOME is unset. DesktopFolder uses
// XDG_DESKTOP_DIR, else HOME/Desktop once that folder exists, else nullopt.
TEST(Environment, PerUserFolders) {
  TempFolder folder;
  {
    ScopedEnvironment data_home("XDG_DATA_HOME", folder / "deep/data");
    EXPECT_EQ(UserDataFolder(), folder / "deep/data");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "deep/data"));
  }
  {
    ScopedEnvironment data_home("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", folder.path());
    EXPECT_EQ(UserDataFolder(), folder / ".local/share");
    EXPECT_EQ(SystemFolder(), folder.path());
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(DesktopFolder(), std::nullopt);
    std::filesystem::create_directory(folder / "Desktop");
    EXPECT_EQ(DesktopFolder(), folder / "Desktop");
  }
  {
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", folder.path());
    EXPECT_EQ(DesktopFolder(), folder.path());
  }
  {
    ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_EQ(SystemFolder(), "/tmp");
  }
  EXPECT_GT(PhysicalMemoryBytes(), 0u);
  EXPECT_EQ(PhysicalMemoryUnits(), PhysicalMemoryBytes() / 1046512);
}

// Load takes only the path it is given, so a bare library name is not searched for, and LastError
// then holds text. A missing file and a file that is not a library both fail, and with nothing
// loaded no symbol is found.
TEST(DynamicLibrary, LoadsOnlyFromTheGivenPath) {
  EXPECT_EQ(SharedLibraryFileName("plume"), "libplume.so");
  TempFolder folder;
  testing::ScopedCurrentFolder current(folder.path());
  DynamicLibrary library;
  // A bare name is not looked for along the search path.
  EXPECT_FALSE(library.Load("libc.so.6"));
  EXPECT_FALSE(library.LastError().empty());
  EXPECT_FALSE(library.Load(folder / "libplume.so"));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.FindSymbol("PlumePreInit"), nullptr);
  folder.Write("libbroken.so", "not a library");
  EXPECT_FALSE(library.Load(folder / "libbroken.so"));
}

TEST(Drives, MountTableKindsAndLabels) {
  const std::string table =
      "/dev/sda2 / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sr0 /media/My\\040Disc iso9660 ro 0 0\n"
      "server:/export /mnt/share nfs4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "broken-line\n";
  // Lines split into blank-separated fields. The one-field line is dropped, leaving 5 entries of
  // 6, and the octal escape \040 in a mount point becomes a space.
  auto entries = platform::ParseMounts(table);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].mount_point, "/media/My Disc");
  EXPECT_EQ(entries[2].type, "iso9660");
  struct Case {
    const char* type;
    const char* device;
    bool removable;
    int kind;
  };
  const Case cases[] = {
      {"iso9660", "/dev/sr0", true, 3},  {"udf", "/dev/sr0", false, 3},    {"nfs", "srv:/x", false, 4},
      {"cifs", "//srv/x", false, 4},     {"fuse.sshfs", "u@h:", false, 4}, {"tmpfs", "tmpfs", false, 5},
      {"ramfs", "ramfs", false, 5},      {"vfat", "/dev/sdb1", true, 1},   {"ext4", "/dev/sda2", false, 2},
      {"proc", "proc", false, 0},        {"overlay", "overlay", false, 0},
  };
  // Optical types give 3 whatever the removable flag. Network types give 4, memory file systems 5,
  // a removable vfat 1, a fixed ext4 2, and pseudo file systems 0.
  for (const Case& c : cases) EXPECT_EQ(platform::DriveKind(c.type, c.device, c.removable), c.kind) << c.type;
  EXPECT_EQ(platform::DecodeLabelName("My\\x20Disk"), "My Disk");
  // A \x escape needs two hex digits; a shorter one is kept as written.
  EXPECT_EQ(platform::DecodeLabelName("plain\\x2"), "plain\\x2");

  // The machine's own table: every entry has a root, and an unknown label finds nothing.
  for (const DriveInfo& drive : ListDrives()) EXPECT_FALSE(drive.root.empty());
  // A search that finds no volume leaves the named path variable unset.
  EXPECT_FALSE(FindDriveByVolume("no such volume label 8d1f", 2, "volumetest"));
  EXPECT_EQ(PathVariables::Instance().Get("volumetest"), std::nullopt);
}

TEST(ProcessDeathTest, ExitProcessFlushesAndEndsWithTheCode) {
  // The threadsafe style runs the death test in a freshly started copy of the test binary. The
  // matcher checks that text written just before ExitProcess still reached standard error.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WriteStderr("last words");
        ExitProcess(3);
      },
      ::testing::ExitedWithCode(3), "last words");
}

// This test depends on the run having no display, as HasDisplay decides. Both dialogs then return
// nullopt, as a cancelled one would.
TEST(Dialogs, WithoutADisplayTheyAnswerAsCancelled) {
  EXPECT_EQ(ChooseOpenFile("Open", "png", false), std::nullopt);
  EXPECT_EQ(ChooseSaveFile("Save", "png"), std::nullopt);
}

}  // namespace
}  // namespace vorlax

namespace vorlax {
namespace {

TEST(Processes, CommandLinesRunThroughTheInterpreterAndGiveTheirExitStatus) {
  testing::TempFolder folder;
  std::string marker = folder / "ran.txt";
  // The line goes through a shell, so the redirect creates the marker and exit 7 becomes the
  // return value. The marker is single-quoted so that a path with blanks stays one word.
  EXPECT_EQ(RunCommandLine("echo hello > '" + marker + "'; exit 7"), 7);
  EXPECT_TRUE(FileExists(marker));
  EXPECT_EQ(RunCommandLine("exit 0"), 0);
}

TEST(Processes, SplitCommandLineGroupsQuotedBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Blanks separate words. Double quotes keep blanks inside a word and are removed, even mid-word,
  // and a bare pair of quotes gives one empty word.
  const Case cases[] = {
      {"", {}},
      {"  prog   a  b ", {"prog", "a", "b"}},
      {"\"my prog\" \"two words\" x", {"my prog", "two words", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Processes, StartProcessRunsTheProgramDirectlyWithoutAShell) {
  testing::TempFolder folder;
  std::string created = folder / "made by touch";
  // The blank inside the quoted name must reach the program as one argument.
  ASSERT_TRUE(StartProcess("touch \"" + created + "\""));
  // StartProcess returns once the program has started, so the file is polled for up to about five
  // seconds.
  for (int i = 0; i < 5000 && !FileExists(created); ++i) SleepMilliseconds(1);
  EXPECT_TRUE(FileExists(created));
  // Shell syntax is not interpreted: ";" is an ordinary argument of echo.
  EXPECT_TRUE(StartProcess("echo not; touch \"" + folder / "second" + "\""));
  // The pause gives a shell time to run the second touch, had one been used.
  SleepMilliseconds(50);
  EXPECT_FALSE(FileExists(folder / "second"));
  EXPECT_FALSE(StartProcess("no-such-program-4f2a"));
  EXPECT_FALSE(StartProcess(""));
}

}  // namespace
}  // namespace vorlax
