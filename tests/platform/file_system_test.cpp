/*
 * Exercises the platform file functions against a temporary folder, covering case-insensitive
 * resolution of backslash paths, existence, size and attribute queries, DOS timestamps, copy, move
 * and delete, folder creation, full paths and the current folder, pattern listing and moving files
 * to the trash. Google Test builds a new fixture for each test, so each test starts with its own
 * TempFolder. Paths are written the way a game would write them, in any case and with backslashes
 * or drive letters, and the results are checked on the real disk through std::filesystem.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "platform/scoped_state.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Games are written on case-insensitive file systems: their paths name
// entries in any case, with backslashes.
TEST_F(FileSystemTest, NativePathFindsComponentsInAnotherCase) {
  folder_.Write("Data/Sprites/Hero.TIN", "hero");
  const std::string root = folder_.path();
  // Each existing component is matched regardless of case and comes back in its on-disk spelling,
  // with backslashes turned into slashes.
  EXPECT_EQ(platform::NativePath(root + "\\data\\SPRITES\\hero.tin"), root + "/Data/Sprites/Hero.TIN");
  // A leading drive letter such as "c:" is dropped before resolving.
  EXPECT_EQ(platform::NativePath("c:" + root + "\\Data\\Sprites\\Hero.TIN"), root + "/Data/Sprites/Hero.TIN");
  // A file about to be created: the existing folders are found, the rest is kept as written.
  EXPECT_EQ(platform::NativePath(root + "\\DATA\\sprites\\New.tin"), root + "/Data/Sprites/New.tin");
  // From the first missing component on, the rest is kept as written, including the trailing
  // separator.
  EXPECT_EQ(platform::NativePath(root + "\\data\\Missing\\x\\"), root + "/Data/Missing/x/");

  FileStream stream;
  // FileStream::Open resolves its path the same way, so a wrongly cased name still opens the file
  // written above.
  ASSERT_TRUE(stream.Open(nullptr, (root + "\\DATA\\sprites\\HERO.tin").c_str(), kModeRead));
  EXPECT_STREQ(stream.ReadLine(), "hero");
  ASSERT_TRUE(stream.Open(nullptr, (root + "\\DATA\\sprites\\Saved.dat").c_str(), kModeWrite));
  stream.Close();
  EXPECT_TRUE(fs::exists(root + "/Data/Sprites/Saved.dat"));
}

// Needs a case-sensitive file system, where b.txt and B.txt can exist side by side.
TEST_F(FileSystemTest, NativePathPrefersTheExactName) {
  folder_.Write("b.txt", "lower");
  folder_.Write("B.txt", "upper");
  const std::string root = folder_.path();
  EXPECT_EQ(platform::NativePath(root + "\\b.txt"), root + "/b.txt");
  EXPECT_EQ(platform::NativePath(root + "\\B.txt"), root + "/B.txt");
  // Neither matches exactly: the choice is stable whatever order the folder lists.
  EXPECT_EQ(platform::NativePath(root + "\\B.TXT"), root + "/B.txt");
}

// FileExists is true only for files and FolderExists only for folders, and both resolve case like
// NativePath.
TEST_F(FileSystemTest, ExistenceSizeAndAttributes) {
  std::string file = folder_.Write("Save.dat", "12345");
  // A name starting with a dot reports kAttrHidden next to kAttrArchive.
  std::string hidden = folder_.Write(".hidden", "");
  EXPECT_TRUE(FileExists(folder_ / "SAVE.DAT"));
  EXPECT_FALSE(FileExists(folder_.path()));
  EXPECT_TRUE(FolderExists(folder_.path()));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_FALSE(FileExists(folder_ / "missing"));
  EXPECT_EQ(FileSize(file), 5);
  // FileSize gives 0 both for a missing path and for a folder, so 0 alone does not mean an empty
  // file.
  EXPECT_EQ(FileSize(folder_ / "missing"), 0);
  EXPECT_EQ(FileSize(folder_.path()), 0);

  EXPECT_EQ(GetAttributes(file), uint32_t{kAttrArchive});
  EXPECT_EQ(GetAttributes(folder_.path()), uint32_t{kAttrFolder});
  EXPECT_EQ(GetAttributes(hidden), uint32_t{kAttrArchive | kAttrHidden});
  // A missing path gives std::nullopt, not an empty attribute set.
  EXPECT_EQ(GetAttributes(folder_ / "missing"), std::nullopt);

  // kAttrReadOnly maps to removing the owner write permission while keeping owner read, as the
  // next two checks show.
  EXPECT_TRUE(SetAttributes(file, kAttrReadOnly | kAttrArchive));
  EXPECT_EQ(GetAttributes(file), uint32_t{kAttrReadOnly | kAttrArchive});
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_read, fs::perms::owner_read);
  // Leaving kAttrReadOnly out makes the file writable again.
  EXPECT_TRUE(SetAttributes(file, kAttrArchive));
  EXPECT_EQ(GetAttributes(file), uint32_t{kAttrArchive});
  EXPECT_FALSE(SetAttributes(folder_ / "missing", 0));
}

TEST_F(FileSystemTest, DosTimeRoundTrip) {
  std::string file = folder_.Write("dated.txt", "x");
  // Packs a DOS date into the high 16 bits and a DOS time into the low ones. For example,
  // pack(2021, 6, 15, 13, 45, 30) gives date 41 << 9 | 6 << 5 | 15 = 21199 and time 13 << 11 | 45
  // << 5 | 15 = 28079.
  auto pack = [](int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
    uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
    return date << 16 | time;
  };
  // The seconds are even because DOS time stores them halved, and 1980-01-01 is year field 0, the
  // earliest date.
  for (uint32_t dos : {pack(2021, 6, 15, 13, 45, 30), pack(1999, 12, 31, 23, 59, 58), pack(1980, 1, 1, 0, 0, 0)}) {
    ASSERT_TRUE(SetFileDosTime(file, dos));
    EXPECT_EQ(GetFileDosTime(file), dos);
  }
  // Month 13 still fits in the 4-bit month field, so the setter must reject it by value.
  EXPECT_FALSE(SetFileDosTime(file, pack(2021, 13, 1, 0, 0, 0)));  // no 13th month
  EXPECT_FALSE(SetFileDosTime(folder_ / "missing", pack(2021, 1, 1, 0, 0, 0)));
  EXPECT_EQ(GetFileDosTime(folder_ / "missing"), 0u);
}

TEST_F(FileSystemTest, CopyOverwritesAndKeepsTheTime) {
  std::string from = folder_.Write("from.bin", "source bytes");
  std::string to = folder_.Write("to.bin", "old and longer contents");
  auto past = fs::last_write_time(from) - std::chrono::hours(24 * 400);
  fs::last_write_time(from, past);

  // The target was longer than the source, so the content check also proves that no old tail is
  // left behind.
  ASSERT_TRUE(CopyFile(from, to));
  EXPECT_EQ(TempFolder::ReadFile(to), "source bytes");
  EXPECT_EQ(fs::last_write_time(to), past);
  EXPECT_EQ(ModificationTime(to), ModificationTime(from));

  EXPECT_FALSE(CopyFile(from, from));  // would destroy the source
  // The same file named in another case also counts as the source and is refused.
  EXPECT_FALSE(CopyFile(folder_ / "FROM.BIN", from));
  EXPECT_EQ(TempFolder::ReadFile(from), "source bytes");
  EXPECT_FALSE(CopyFile(folder_ / "missing", to));
  // A folder cannot be a copy source.
  EXPECT_FALSE(CopyFile(folder_.path(), folder_ / "copy_of_folder"));
}

TEST_F(FileSystemTest, MoveRenamesButNeverReplaces) {
  std::string a = folder_.Write("a.txt", "A");
  std::string b = folder_.Write("b.txt", "B");
  // MoveFile refuses an existing target instead of overwriting it.
  EXPECT_FALSE(MoveFile(a, b));
  EXPECT_EQ(TempFolder::ReadFile(b), "B");
  ASSERT_TRUE(MoveFile(a, folder_ / "c.txt"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(TempFolder::ReadFile(folder_ / "c.txt"), "A");
  // Only the letter case changes: the entry takes the new name.
  ASSERT_TRUE(MoveFile(folder_ / "c.txt", folder_ / "C.TXT"));
  EXPECT_EQ(TempFolder::ReadFile(folder_ / "C.TXT"), "A");
  // On a case-sensitive file system this proves that the entry was renamed rather than copied.
  EXPECT_FALSE(fs::exists(folder_ / "c.txt"));
  EXPECT_FALSE(MoveFile(folder_ / "missing", folder_ / "d.txt"));
}

TEST_F(FileSystemTest, DeleteFileLeavesFoldersAlone) {
  std::string file = folder_.Write("gone.txt", "");
  fs::create_directory(folder_ / "keep");
  // The name is resolved regardless of case before deleting.
  EXPECT_TRUE(DeleteFile(folder_ / "GONE.txt"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(DeleteFile(file));
  // A folder is refused even though it exists.
  EXPECT_FALSE(DeleteFile(folder_ / "keep"));
}

TEST_F(FileSystemTest, CreateFoldersMakesEveryMissingLevel) {
  const std::string root = folder_.path();
  // Every missing level is created, and backslashes are split the same way NativePath splits them.
  EXPECT_TRUE(CreateFolders(root + "\\one\\two\\three"));
  EXPECT_TRUE(fs::is_directory(root + "/one/two/three"));
  EXPECT_TRUE(CreateFolders(root + "\\ONE\\Two\\four\\"));  // existing levels in another case
  EXPECT_TRUE(fs::is_directory(root + "/one/two/four"));
  // The drive letter is dropped, so the levels are created under root.
  EXPECT_TRUE(CreateFolders("d:" + root + "\\drive\\skipped"));
  EXPECT_TRUE(fs::is_directory(root + "/drive/skipped"));
  folder_.Write("file", "");
  // Fails when an existing file sits where a folder is needed.
  EXPECT_FALSE(CreateFolders(root + "\\file\\below"));
  EXPECT_FALSE(CreateFolders(""));
}

TEST_F(FileSystemTest, FullPathAndCurrentFolder) {
  fs::create_directories(folder_ / "Work/sub");
  testing::ScopedCurrentFolder current(folder_ / "Work");
  // CurrentFolder returns the resolved path, so it is compared with fs::canonical rather than the
  // raw temp path.
  EXPECT_EQ(fs::path(CurrentFolder()), fs::canonical(folder_ / "Work"));
  std::string here = CurrentFolder();
  // "." and ".." are folded, the result is made absolute against the current folder, and
  // backslashes become slashes.
  EXPECT_EQ(FullPath("a\\.\\b\\..\\c.txt"), here + "/a/c.txt");
  // Existing entries are matched regardless of case, so "SUB" comes back as the on-disk "sub".
  EXPECT_EQ(FullPath("SUB"), here + "/sub");
  // An absolute path stays absolute and keeps its trailing slash after ".." is folded.
  EXPECT_EQ(FullPath("/x/../y/"), "/y/");
  EXPECT_EQ(FullPath(""), std::nullopt);
  EXPECT_FALSE(SetCurrentFolder(folder_ / "missing"));
  // A relative path is taken from the current folder.
  EXPECT_TRUE(SetCurrentFolder("sub"));
  EXPECT_EQ(CurrentFolder(), here + "/sub");
}

TEST_F(FileSystemTest, ListFolderMatchesPatternsAndKinds) {
  folder_.Write("b.txt", "");
  folder_.Write("A.TXT", "");
  folder_.Write("c.png", "");
  folder_.Write("noext", "");
  fs::create_directory(folder_ / "Sub");
  fs::create_directory(folder_ / "d.txt");
  const std::string root = folder_.path();
  struct Case {
    std::string pattern;
    int kind;
    std::vector<std::string> names;
  };
  // Kind 0 lists files, 1 lists folders and 2 lists both, while 5 matches nothing. Patterns match
  // regardless of case, "*.*" also matches "noext", and names are sorted ignoring case, so "d.txt"
  // comes before "Sub".
  const Case cases[] = {
      {"*.txt", 0, {"A.TXT", "b.txt"}},
      {"*.TXT", 1, {"d.txt"}},
      {"*.txt", 2, {"A.TXT", "b.txt", "d.txt"}},
      {"?.PNG", 2, {"c.png"}},
      {"*", 1, {"d.txt", "Sub"}},
      {"*.*", 0, {"A.TXT", "b.txt", "c.png", "noext"}},
      {"*.zcl", 2, {}},
      {"*", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " kind " + std::to_string(c.kind));
    EXPECT_EQ(ListFolder(root + "\\" + c.pattern, c.kind, false), c.names);
  }
  // With the last argument true, each name is prefixed with the pattern's folder part exactly as
  // it was given.
  EXPECT_EQ(ListFolder(root + "\\*.png", 0, true), std::vector<std::string>{root + "\\c.png"});
  // A pattern with nothing after the final separator lists nothing.
  EXPECT_EQ(ListFolder(root + "\\", 2, false), std::vector<std::string>{});
  EXPECT_EQ(ListFolder(root + "\\missing\\*", 2, false), std::vector<std::string>{});

  testing::ScopedCurrentFolder current(root);
  EXPECT_EQ(ListFolder("*.png", 0, true), std::vector<std::string>{"c.png"});
  // The relative prefix, including "SUB\\..", is kept verbatim rather than normalised.
  EXPECT_EQ(ListFolder("SUB\\..\\*.png", 0, true), std::vector<std::string>{"SUB\\..\\c.png"});
}

TEST_F(FileSystemTest, RecycleFileMovesIntoTheTrash) {
  // Pointing XDG_DATA_HOME into the temp folder puts the trash at data/Trash.
  testing::ScopedEnvironment data_home("XDG_DATA_HOME", folder_ / "data");
  std::string first = folder_.Write("docs/My Notes.txt", "first");
  // The wrongly cased path is resolved first, so the trash keeps the real name "My Notes.txt".
  ASSERT_TRUE(RecycleFile(folder_ / "DOCS\\my notes.txt"));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(TempFolder::ReadFile(folder_ / "data/Trash/files/My Notes.txt"), "first");
  std::string info = TempFolder::ReadFile(folder_ / "data/Trash/info/My Notes.txt.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  // The .trashinfo Path holds the resolved real-case path with the space percent-encoded.
  EXPECT_NE(info.find("Path=" + folder_.path() + "/docs/My%20Notes.txt\n"), std::string::npos) << info;
  // Only checks that a DeletionDate follows whose year starts with 2, so no exact time is fixed.
  EXPECT_NE(info.find("\nDeletionDate=2"), std::string::npos) << info;

  // A second file of the same name gets a name of its own.
  folder_.Write("docs/My Notes.txt", "second");
  ASSERT_TRUE(RecycleFile(folder_ / "docs/My Notes.txt"));
  EXPECT_EQ(TempFolder::ReadFile(folder_ / "data/Trash/files/My Notes.txt"), "first");
  // The name already taken in the trash gets a ".2" suffix, and its info file follows the same
  // name.
  EXPECT_EQ(TempFolder::ReadFile(folder_ / "data/Trash/files/My Notes.txt.2"), "second");
  EXPECT_TRUE(fs::exists(folder_ / "data/Trash/info/My Notes.txt.2.trashinfo"));

  EXPECT_FALSE(RecycleFile(folder_ / "docs/missing"));
}

}  // namespace
}  // namespace vorlax
