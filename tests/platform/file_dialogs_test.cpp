// The open and save dialogs on POSIX, through a stand-in for the desktop's
// dialog program on PATH: its arguments (the title one word, never parsed
// by a shell), its answer, a cancel, and no dialog without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/scoped_state.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

class FileDialogsTest : public ::testing::Test {
 protected:
  // A zenity that writes its arguments, one a line, beside its folder and
  // then answers with `answer` and exits with `code`.
  void InstallZenity(const std::string& answer, int code) {
    const std::string script = "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\n' \"$word\"; done > \"" +
                               (folder_ / "args.txt") + "\"\nprintf '%s\\n' '" + answer + "'\nexit " +
                               std::to_string(code) + "\n";
    const std::string program = folder_.Write("bin/zenity", script);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  TempFolder folder_;
  ScopedEnvironment path_{"PATH", folder_ / "bin" + ":/usr/bin:/bin"};
  ScopedEnvironment headless_{"VORLAX_HEADLESS", std::nullopt};
  ScopedEnvironment driver_{"SDL_VIDEODRIVER", std::nullopt};
  ScopedEnvironment display_{"DISPLAY", ":99"};
};

TEST_F(FileDialogsTest, TheDialogProgramGetsTheTitleAsOneWordAndGivesThePath) {
  InstallZenity("/home/player/level one.dat", 0);
  EXPECT_EQ(ChooseSaveFile("Save \"it\"; rm -rf *", ""), "/home/player/level one.dat");
  EXPECT_EQ(folder_.Read("args.txt"), "--file-selection\n--title=Save \"it\"; rm -rf *\n--save\n--confirm-overwrite\n");
  EXPECT_EQ(ChooseOpenFile("Open", "png", true), "/home/player/level one.dat");
  EXPECT_EQ(folder_.Read("args.txt"), "--file-selection\n--title=Open\n--file-filter=*.png Files | *.png\n");
}

TEST_F(FileDialogsTest, CancelsAndMissingDisplaysGiveNothing) {
  InstallZenity("/ignored", 1);
  EXPECT_EQ(ChooseOpenFile("Open", "", false), std::nullopt) << "cancelled";
  InstallZenity("", 0);
  EXPECT_EQ(ChooseOpenFile("Open", "", false), std::nullopt) << "an empty answer";

  InstallZenity("/chosen", 0);
  std::filesystem::remove(folder_ / "args.txt");
  {
    ScopedEnvironment headless("VORLAX_HEADLESS", "1");
    EXPECT_EQ(ChooseSaveFile("Save", ""), std::nullopt);
  }
  {
    ScopedEnvironment display("DISPLAY", std::nullopt);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(ChooseSaveFile("Save", ""), std::nullopt);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "args.txt")) << "the program was never started";
  {
    ScopedEnvironment path("PATH", folder_ / "nothing");
    EXPECT_EQ(ChooseSaveFile("Save", ""), std::nullopt) << "no dialog program";
  }
  EXPECT_EQ(ChooseSaveFile("Save", ""), "/chosen");
}

}  // namespace
}  // namespace vorlax
