/*
 * Tests SetUpUserFolders, which derives the game, user data, user and desktop folders from
 * FolderSources, creates the user folder and registers each folder as a path variable in the
 * PathVariables singleton. It also tests FolderOf, BaseNameOf and CoreDumpPath. The fixture clears
 * the singleton before and after each test, so variables registered in one test cannot reach
 * another.
 */
#include "host/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"
#include "platform/paths.h"

namespace vorlax {
namespace {

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { PathVariables::Instance().Clear(); }
  void TearDown() override { PathVariables::Instance().Clear(); }

  testing::TempFolder temp;
};

TEST_F(UserFoldersTest, PerUserFoldersAreCreatedAndRegistered) {
  std::filesystem::create_directories(temp / "desk");
  FolderSources sources;
  sources.executable_path = temp / "bin/mygame";
  sources.user_data_folder = temp / "data";
  // The source ends in a slash, yet the result below ends in a single backslash.
  sources.desktop_folder = temp / "desk/";
  sources.system_folder = temp / "system";

  UserFolders folders = SetUpUserFolders(sources, "Acme", "mygame");

  // Each result ends in a backslash and uses backslashes after the source folder, e.g. temp/data
  // with Acme gives temp/data\Acme\.
  EXPECT_EQ(folders.game, temp / "bin\\");
  EXPECT_EQ(folders.userdata, temp / "data\\Acme\\");
  EXPECT_EQ(folders.user, temp / "data\\Acme\\mygame\\");
  EXPECT_EQ(folders.desktop, temp / "desk\\");
  EXPECT_EQ(folders.user_ini, temp / "data\\Acme\\mygame\\mygame.ini");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "data/Acme/mygame"));

  PathVariables& variables = PathVariables::Instance();
  EXPECT_EQ(variables.Get("game"), folders.game);
  EXPECT_EQ(variables.Get("userdata"), folders.userdata);
  EXPECT_EQ(variables.Get("user"), folders.user);
  EXPECT_EQ(variables.Get("desktop"), folders.desktop);
  EXPECT_EQ(variables.Get("userINI"), folders.user_ini);
  // ExpandPath replaces $user with the registered user folder, which already ends in a separator.
  EXPECT_EQ(ExpandPath("$user\\save.dat"), folders.user + "save.dat");
}

TEST_F(UserFoldersTest, WithoutAPerUserFolderTheSystemFolderServesAndNoDesktop) {
  FolderSources sources;
  // No user_data_folder is set, and the desktop folder given here does not exist on disk.
  sources.executable_path = temp / "mygame";
  sources.desktop_folder = temp / "desk";
  sources.system_folder = temp / "system";

  UserFolders folders = SetUpUserFolders(sources, "Acme", "mygame");

  EXPECT_EQ(folders.userdata, temp / "system\\Acme\\");
  EXPECT_EQ(folders.user, temp / "system\\Acme\\mygame\\");
  EXPECT_FALSE(folders.desktop);
  EXPECT_FALSE(PathVariables::Instance().Get("desktop"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "system/Acme/mygame"));
}

TEST(PathNameTest, FolderAndBaseName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* base;
  };
  // Both slash kinds separate folders, only the last extension is dropped, and a name starting
  // with a dot stays whole.
  const Case cases[] = {
      {"/usr/games/mygame", "/usr/games/", "mygame"},
      {"c:\\games\\mygame.exe", "c:\\games\\", "mygame"},
      {"mygame.tar.gz", "", "mygame.tar"},
      {"/opt/.hidden", "/opt/", ".hidden"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(BaseNameOf(c.path), c.base);
  }
}

TEST(CoreDumpPathTest, TheWindowsDefaultLandsInTheUserFolder) {
  UserFolders folders;
  folders.user = "/home/me/.local/share/Acme/game\\";
  EXPECT_EQ(CoreDumpPath("c:\\TBCoreDump.txt", folders), folders.user + "TBCoreDump.txt");
  EXPECT_EQ(CoreDumpPath("C:\\tbcoredump.TXT", folders), folders.user + "TBCoreDump.txt");
  EXPECT_EQ(CoreDumpPath("", folders), folders.user + "TBCoreDump.txt");
  EXPECT_EQ(CoreDumpPath("$user\\crash.txt", folders), "$user\\crash.txt");
}

}  // namespace
}  // namespace vorlax
