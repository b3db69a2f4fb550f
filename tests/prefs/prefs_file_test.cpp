// Loading PrefsDocument documents from files and writing them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "prefs/prefs_document.h"
#include "prefs_test_util.h"

namespace vorlax {
namespace {

using test::DescribeTree;
using test::ReadBytes;
using test::WriteBytes;

// Fixture that gives each test a fresh temporary folder, so the file names used below never
// collide between tests.
class PrefsFileTest : public ::testing::Test {
 protected:
  // Nothing but the named file may be left in the folder (no temporary or
  // set-aside copies).
  void ExpectOnlyFile(const std::string& name) {
    // Every entry in the folder must have the given name, so a leftover temporary or set-aside
    // copy fails the check; an empty folder passes because the loop never runs.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      EXPECT_EQ(entry.path().filename().string(), name);
    }
  }
  testing::TempFolder folder_;
};

// A missing file still yields a usable document: the error is reported, the root exists, the text
// is empty, and the path is kept so that Save can create the file later.
TEST_F(PrefsFileTest, MissingFileGivesAnEmptyDocumentThatIsCreatedOnSave) {
  const std::string path = (folder_ / "settings.ini");
  {
    PrefsDocument prefs;
    EXPECT_EQ(prefs.LoadFile(path), PrefsError::kCannotOpen);
    ASSERT_NE(prefs.Root(), nullptr);
    EXPECT_EQ(prefs.ToText(), "");
    EXPECT_FALSE(prefs.ParseFailed());
    EXPECT_EQ(prefs.Path(), path);
    EXPECT_EQ(prefs.Set("General", "Volume", "7"), PrefsError::kOk);
    // A section path with a slash makes Keys a child of General, and the expected file shows how
    // nesting is written: "[Name" ... "]", two spaces of indent per level, and CR LF after every
    // line.
    EXPECT_EQ(prefs.Set("General/Keys", "Fire", "32"), PrefsError::kOk);
    EXPECT_EQ(prefs.Save(), PrefsError::kOk);
    // A successful Save clears the modified flag, so leaving the scope does not write a second
    // time.
    EXPECT_FALSE(prefs.IsModified());
  }
  EXPECT_EQ(ReadBytes(path), "[General\r\n  Volume=7\r\n  [Keys\r\n    Fire=32\r\n  ]\r\n]\r\n");
  ExpectOnlyFile("settings.ini");
}

TEST_F(PrefsFileTest, SavedFileReadsBackWithCrLfLines) {
  const std::string path = (folder_ / "a.ini");
  // The input mixes a flat "[A]" section and a nested "[B" ... "]" section, all with bare LF;
  // after one change the whole file is rewritten.
  WriteBytes(path, "[A]\nx=1\n[B\n  y = 2\n]\n");
  PrefsDocument prefs;
  ASSERT_EQ(prefs.LoadFile(path), PrefsError::kOk);
  ASSERT_EQ(prefs.Set("/A", "x", "3"), PrefsError::kOk);
  ASSERT_EQ(prefs.Save(), PrefsError::kOk);
  // [A] stays flat, "  y = 2" loses the spaces around "=", and every line end becomes CR LF.
  EXPECT_EQ(ReadBytes(path), "[A]\r\nx=3\r\n[B\r\n  y=2\r\n]\r\n");
  ExpectOnlyFile("a.ini");

  PrefsDocument again;
  ASSERT_EQ(again.LoadFile(path), PrefsError::kOk);
  EXPECT_EQ(DescribeTree(*again.Root()), "A{x=3;}B{y=2;}");
}

// The test requires that adding an empty section or a raw line does not count as a change, so
// neither Save nor Close touches the LF-only original.
TEST_F(PrefsFileTest, UnmodifiedDocumentIsNotWritten) {
  const std::string path = (folder_ / "a.ini");
  WriteBytes(path, "k = 1\n");
  PrefsDocument prefs;
  ASSERT_EQ(prefs.LoadFile(path), PrefsError::kOk);
  prefs.MakeSection("New");
  prefs.AddRawLine(nullptr, "; note");
  EXPECT_EQ(prefs.Save(), PrefsError::kOk);
  EXPECT_EQ(prefs.Close(), PrefsError::kOk);
  EXPECT_EQ(ReadBytes(path), "k = 1\n");
}

// Close, loading another file, and destruction each write out pending changes to the current file
// before letting it go.
TEST_F(PrefsFileTest, CloseAndDestructionAndReloadWriteBackChanges) {
  const std::string path = (folder_ / "a.ini");
  const std::string other = (folder_ / "b.ini");
  WriteBytes(path, "k=1\n");
  WriteBytes(other, "o=1\n");
  {
    PrefsDocument prefs;
    prefs.LoadFile(path);
    prefs.Set(nullptr, "k", "2");
    EXPECT_EQ(prefs.Close(), PrefsError::kOk);
    EXPECT_EQ(ReadBytes(path), "k=2\r\n");

    prefs.LoadFile(path);
    prefs.Set(nullptr, "k", "3");
    // Loading b.ini first saves k=3 to a.ini, as the next check shows.
    EXPECT_EQ(prefs.LoadFile(other), PrefsError::kOk);
    EXPECT_EQ(ReadBytes(path), "k=3\r\n");

    // This change belongs to b.ini and is written only by the destructor at the end of the block.
    prefs.Set(nullptr, "o", "2");
  }
  EXPECT_EQ(ReadBytes(other), "o=2\r\n");
}

// NewEmpty drops the tree without writing but keeps the path, so the next Save replaces the old
// content with only n=2.
TEST_F(PrefsFileTest, NewEmptyDiscardsWithoutWriting) {
  const std::string path = (folder_ / "a.ini");
  WriteBytes(path, "k=1\n");
  PrefsDocument prefs;
  prefs.LoadFile(path);
  EXPECT_EQ(prefs.NewEmpty(), PrefsError::kOk);
  EXPECT_EQ(ReadBytes(path), "k=1\n");
  EXPECT_EQ(prefs.Path(), path);
  prefs.Set(nullptr, "n", "2");
  EXPECT_EQ(prefs.Save(), PrefsError::kOk);
  EXPECT_EQ(ReadBytes(path), "n=2\r\n");
}

TEST_F(PrefsFileTest, MemoryDocumentsAreNeverWritten) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is switched to the empty temporary folder, so any write through a relative
  // name such as "$memory$" would show up there.
  std::filesystem::current_path(folder_.path());
  {
    PrefsDocument prefs;
    EXPECT_EQ(prefs.LoadMemory("k=1"), PrefsError::kOk);
    EXPECT_EQ(prefs.Path(), "$memory$");
    prefs.Set(nullptr, "k", "2");
    EXPECT_EQ(prefs.Save(), PrefsError::kOk);
    // For a memory document Save reports kOk but writes nothing, so the modified flag stays set.
    EXPECT_TRUE(prefs.IsModified());
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// After a parse error, the tree keeps what was read before the bad line, but neither Save nor
// destruction may overwrite the file.
TEST_F(PrefsFileTest, DocumentThatFailedToParseIsNeverWritten) {
  const std::string path = (folder_ / "a.ini");
  const std::string original = "[A]\nx=1\n]\ny=2\n";
  WriteBytes(path, original);
  {
    PrefsDocument prefs;
    EXPECT_EQ(prefs.LoadFile(path), PrefsError::kSectionSyntax);
    EXPECT_TRUE(prefs.ParseFailed());
    EXPECT_EQ(DescribeTree(*prefs.Root()), "A{x=1;}");
    prefs.Set("/A", "x", "5");
    EXPECT_EQ(prefs.Save(), PrefsError::kCannotWrite);
    EXPECT_EQ(ReadBytes(path), original);
  }
  EXPECT_EQ(ReadBytes(path), original);
  ExpectOnlyFile("a.ini");
}

TEST_F(PrefsFileTest, UnwritableTargetGivesErrorSevenAndKeepsTheOldFile) {
  // A folder where the file should be: the new file cannot take its place.
  const std::string folder_target = (folder_ / "folder.ini");
  // With a folder at the target path, loading reports kCannotOpen and saving reports kCannotWrite;
  // LastError records it, IsModified stays true, and Close repeats the error.
  std::filesystem::create_directory(folder_target);
  {
    PrefsDocument prefs;
    EXPECT_EQ(prefs.LoadFile(folder_target), PrefsError::kCannotOpen);
    prefs.Set(nullptr, "k", "v");
    EXPECT_EQ(prefs.Save(), PrefsError::kCannotWrite);
    EXPECT_EQ(prefs.LastError(), PrefsError::kCannotWrite);
    EXPECT_TRUE(prefs.IsModified());
    EXPECT_EQ(prefs.Close(), PrefsError::kCannotWrite);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_target));
  ExpectOnlyFile("folder.ini");

  // The temporary file cannot be created: the old file stays as it was.
  const std::string path = (folder_ / "kept.ini");
  WriteBytes(path, "k=old\n");
  // A folder named like the temporary copy blocks the write, and the old file must keep its
  // content.
  std::filesystem::create_directory(path + ".tmp");
  PrefsDocument prefs;
  ASSERT_EQ(prefs.LoadFile(path), PrefsError::kOk);
  prefs.Set(nullptr, "k", "new");
  EXPECT_EQ(prefs.Save(), PrefsError::kCannotWrite);
  EXPECT_EQ(ReadBytes(path), "k=old\n");

  // A read-only file.
  const std::string locked = (folder_ / "locked.ini");
  WriteBytes(locked, "k=old\n");
  // Removing every write bit leaves a file that can be read but not replaced.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  PrefsDocument read_only;
  ASSERT_EQ(read_only.LoadFile(locked), PrefsError::kOk);
  read_only.Set(nullptr, "k", "new");
  EXPECT_EQ(read_only.Save(), PrefsError::kCannotWrite);
  EXPECT_EQ(ReadBytes(locked), "k=old\n");

  // A folder that does not exist.
  PrefsDocument lost;
  // Save does not create a parent folder that does not exist.
  EXPECT_EQ(lost.LoadFile((folder_ / "missing/x.ini")), PrefsError::kCannotOpen);
  lost.Set(nullptr, "k", "v");
  EXPECT_EQ(lost.Save(), PrefsError::kCannotWrite);
}

TEST_F(PrefsFileTest, BinaryGarbageComesBackWhenSaved) {
  const std::string path = (folder_ / "garbage.ini");
  // The explicit length of 18 keeps the embedded NULs, and the split literal stops the hex escape
  // from swallowing "ab".
  const std::string garbage("\xef\xbb\xbf" "ab\0cd\xff\rxy\x80\n\0\0\n\x7f", 18);
  WriteBytes(path, garbage);
  PrefsDocument prefs;
  ASSERT_EQ(prefs.LoadFile(path), PrefsError::kOk);
  ASSERT_EQ(prefs.Set(nullptr, "k", "v"), PrefsError::kOk);
  // Saving also traces how line ends are handled: the lone CR after 0xFF becomes CR LF, and the
  // last line "\x7f", which had no line end, gets one before the new k=v line.
  ASSERT_EQ(prefs.Save(), PrefsError::kOk);
  // Every byte stays; only line ends become CR LF.
  EXPECT_EQ(ReadBytes(path), std::string("\xef\xbb\xbf" "ab\0cd\xff\r\nxy\x80\r\n\0\0\r\n\x7f\r\nk=v\r\n", 28));
}

TEST_F(PrefsFileTest, LongLinesAreSavedWhole) {
  const std::string path = (folder_ / "long.ini");
  const std::string value(4000, 'v');
  const std::string name(1500, 'N');
  PrefsDocument prefs;
  // The file does not exist; the error is ignored because the document is still tied to path.
  prefs.LoadFile(path);
  ASSERT_EQ(prefs.Set(("/" + name).c_str(), "key", value.c_str()), PrefsError::kOk);
  ASSERT_EQ(prefs.Save(), PrefsError::kOk);
  PrefsDocument again;
  ASSERT_EQ(again.LoadFile(path), PrefsError::kOk);
  EXPECT_EQ(again.Get(("/" + name).c_str(), "key", ""), value);
}

TEST_F(PrefsFileTest, PathVariablesAreExpandedByTheFileLayer) {
  // Paths may start with a variable; only the file layer expands it, and it accepts a backslash as
  // the separator.
  SetPathVariable("prefstest", folder_.path() + "/");
  {
    PrefsDocument prefs;
    EXPECT_EQ(prefs.LoadFile("$prefstest\\v.ini"), PrefsError::kCannotOpen);
    prefs.Set(nullptr, "k", "v");
    EXPECT_EQ(prefs.Save(), PrefsError::kOk);
    // Path() returns the unexpanded form, while the bytes go to folder/v.ini.
    EXPECT_EQ(prefs.Path(), "$prefstest\\v.ini");
  }
  EXPECT_EQ(ReadBytes((folder_ / "v.ini")), "k=v\r\n");
  SetPathVariable("prefstest", "");
}

}  // namespace
}  // namespace vorlax
