// The file library's path calls as scripts see them: fixed results of
// delete and move, copies that never lose a file, file information by
// number, listings by kind, drive letters from mounts, volume aliases and
// the dialogs' limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "scriptlib/file_library.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::TempFolder;

class FileLibraryTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// DeleteResult gives -1 and MoveResult gives 0 in every case here, so a script cannot tell success
// from failure by the number; the file system itself is checked instead.
TEST_F(FileLibraryTest, DeleteAndMoveGiveTheirFixedResultsWhateverHappens) {
  const std::string kept = folder_.Write("kept.txt", "kept");
  const std::string other = folder_.Write("other.txt", "other");
  EXPECT_EQ(DeleteResult(folder_ / "missing.txt"), -1);
  EXPECT_EQ(DeleteResult(folder_.path()), -1);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path())) << "a folder is not deleted";
  // OTHER.TXT matches other.txt and deletes it, and the -1 is the same as for the missing file
  // above.
  EXPECT_EQ(DeleteResult(folder_ / "OTHER.TXT"), -1);
  EXPECT_FALSE(std::filesystem::exists(other)) << "found without regard to case";

  // The file is written again because the delete above removed it; the move below needs an
  // existing target.
  folder_.Write("other.txt", "other");
  EXPECT_EQ(MoveResult(folder_ / "missing.txt", folder_ / "x.txt"), 0);
  // The target exists, so the move does nothing and both files keep their contents, yet the result
  // is still 0.
  EXPECT_EQ(MoveResult(kept, other), 0);
  EXPECT_EQ(folder_.Read("kept.txt"), "kept") << "a move never replaces another file";
  EXPECT_EQ(folder_.Read("other.txt"), "other");
  // Backslash separators are accepted: the move succeeds, kept.txt is gone and moved.txt holds its
  // text.
  EXPECT_EQ(MoveResult(folder_.path() + "\\kept.txt", folder_.path() + "\\moved.txt"), 0);
  EXPECT_EQ(folder_.Read("moved.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// CopyResult gives 0 on success and 1 on each failure shown, unlike the fixed results of delete
// and move.
TEST_F(FileLibraryTest, CopiesReplaceTheTargetButNeverLoseTheSource) {
  const std::string source = folder_.Write("source.txt", "new");
  const std::string target = folder_.Write("target.txt", "old");
  EXPECT_EQ(CopyResult(source, target), 0);
  EXPECT_EQ(folder_.Read("target.txt"), "new");
  // The copy carries the source's modification time over to the target as well as its bytes.
  EXPECT_EQ(ModificationTime(target), ModificationTime(source));

  EXPECT_EQ(CopyResult(folder_ / "missing.txt", target), 1);
  EXPECT_EQ(folder_.Read("target.txt"), "new") << "a failed copy leaves the target";
  // Copying a file onto itself under another case fails and the source keeps its contents.
  EXPECT_EQ(CopyResult(source, folder_ / "SOURCE.TXT"), 1) << "the same file under another case";
  EXPECT_EQ(folder_.Read("source.txt"), "new");
  EXPECT_EQ(CopyResult(folder_.path(), folder_ / "copy"), 1) << "a folder is not copied";
  std::filesystem::create_directory(folder_ / "sub");
  // A folder as target fails and the folder stays a folder.
  EXPECT_EQ(CopyResult(source, folder_ / "sub"), 1) << "a folder is not a target";
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "sub"));
}

// FileInfo picks by number: 1 gives attributes, 2 the modification time, 3 the size. Any other
// number gives nullopt, while a valid number on a missing path gives 0.
TEST_F(FileLibraryTest, FileInformationByNumber) {
  const std::string file = folder_.Write("data.bin", std::string(1234, 'x'));
  std::filesystem::create_directory(folder_ / "sub");
  const std::string missing = folder_ / "missing.bin";
  struct Case {
    int32_t what;
    std::string path;
    std::optional<int32_t> expected;
  };
  // Size lookups ignore case too: DATA.BIN finds data.bin and gives its 1234 bytes.
  const std::vector<Case> cases = {
      {1, file, kAttrArchive},      {1, folder_ / "sub", kAttrFolder}, {1, missing, 0},
      {3, file, 1234},              {3, missing, 0},                   {3, folder_ / "DATA.BIN", 1234},
      {0, file, std::nullopt},      {7, file, std::nullopt},           {-1, missing, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FileInfo(c.what, c.path), c.expected) << c.what << " " << c.path;
  // The time is the file's modification time narrowed to 32 bits.
  EXPECT_EQ(FileInfo(2, file), static_cast<int32_t>(ModificationTime(file)));
  EXPECT_GT(*FileInfo(2, file), 1500000000) << "seconds since 1970, not a packed time";
  EXPECT_EQ(FileInfo(2, missing), 0);

  // Only what 1 sets attributes.
  SetAttributesOf(2, file, kAttrReadOnly);
  // SetAttributesOf with what 2 leaves the attributes as they were.
  EXPECT_EQ(FileInfo(1, file), kAttrArchive);
  SetAttributesOf(1, file, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(FileInfo(1, file), kAttrReadOnly | kAttrArchive);
  SetAttributesOf(1, file, 0);
  // Clearing all attributes still reads back as archive.
  EXPECT_EQ(FileInfo(1, file), kAttrArchive);
}

// Kind 1 lists matching files; every other kind lists matching folders, so the folder named
// other.txt shows only there. Names come in order without regard to case: a.txt before b.TXT, and
// other.txt before Sub.
TEST_F(FileLibraryTest, ListingsGiveFilesForKindOneAndFoldersOtherwise) {
  folder_.Write("b.TXT", "");
  folder_.Write("a.txt", "");
  folder_.Write("c.bin", "");
  folder_.Write("Sub/inner.txt", "");
  std::filesystem::create_directory(folder_ / "other.txt");
  const std::string pattern = folder_.path() + "\\*.txt";
  // The *.txt pattern matches b.TXT too, while the folder other.txt and the nested inner.txt are
  // left out.
  EXPECT_EQ(ListFiles(1, pattern), (std::vector<std::string>{"a.txt", "b.TXT"}));
  for (int32_t kind : {0, 2, -1}) EXPECT_EQ(ListFiles(kind, pattern), (std::vector<std::string>{"other.txt"}));
  EXPECT_EQ(ListFiles(0, folder_.path() + "\\*"), (std::vector<std::string>{"other.txt", "Sub"}));
  // SUB finds the folder Sub, so folder parts of a pattern are matched without regard to case.
  EXPECT_EQ(ListFiles(1, folder_.path() + "\\SUB\\*.*"), (std::vector<std::string>{"inner.txt"}));
  // A pattern in a missing folder gives an empty list.
  EXPECT_TRUE(ListFiles(1, folder_ / "missing\\*.*").empty());
}

// $filestest is replaced by the variable's value before the path is split into drive, folder, name
// and extension.
TEST_F(FileLibraryTest, PathsSplitAfterExpansionAndFoldersAreMadeLevelByLevel) {
  SetPathVariable("filestest", folder_.path() + "/");
  // Only the last dot starts the extension, so slot.one.sav splits into slot.one and .sav; the
  // folder keeps the expanded forward slash next to the backslashes.
  const std::array<std::string, 4> parts = SplitPathParts("$filestest\\saves\\slot.one.sav");
  EXPECT_EQ(parts[0], "");
  EXPECT_EQ(parts[1], folder_.path() + "/saves\\");
  EXPECT_EQ(parts[2], "slot.one");
  EXPECT_EQ(parts[3], ".sav");
  // With a drive letter, the drive is c:, the folder just the separator, the name x and the
  // extension empty.
  EXPECT_EQ(SplitPathParts("c:\\x"), (std::array<std::string, 4>{"c:", "\\", "x", ""}));

  // Each missing level is made in turn; the result is 1, also when all levels exist already.
  EXPECT_EQ(MakePathResult("$filestest\\a\\b\\c"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "a/b/c"));
  EXPECT_EQ(MakePathResult("$filestest\\a\\b\\c"), 1) << "already there";
  folder_.Write("file", "");
  // A file standing where a folder level should be gives 0, and the file keeps its empty contents.
  EXPECT_EQ(MakePathResult("$filestest\\file\\d"), 0);
  EXPECT_EQ(folder_.Read("file"), "");
  // IsFileResult finds FILE as a file, and gives 0 for a folder and for a missing name.
  EXPECT_EQ(IsFileResult("$filestest\\FILE"), 1);
  EXPECT_EQ(IsFileResult("$filestest\\a"), 0);
  EXPECT_EQ(IsFileResult("$filestest\\none"), 0);
}

// Letters are indexed from 0 for A. A and B stay 0, the root fills C, and four of the nine other
// mounts fill D to G in list order.
TEST(DriveTypesTest, TheRootIsCAndVolumeMountsFollowFromD) {
  const std::vector<DriveInfo> mounts = {
      {"/proc", 0},           {"/", 2},     {"/media/user/STICK", 1}, {"/boot", 2},      {"/dev/shm", 5},
      {"/mnt/share", 4},      {"/media", 2}, {"/run/media/u/CD", 3},  {"/mnt/odd", 0},   {"/tmp", 5},
  };
  std::array<int32_t, 26> expected{};
  expected[2] = 2;   // C: the root
  expected[3] = 1;   // D: the stick
  expected[4] = 4;   // E: the share
  expected[5] = 3;   // F: the CD
  expected[6] = -1;  // G: a mount of a kind with no number
  EXPECT_EQ(DriveTypes(mounts), expected);

  // A root on an overlay counts as fixed; past Z there are no letters.
  std::vector<DriveInfo> many = {{"/", 0}};
  // Thirty mounts of type 1 follow the root: letters D to Z take 23 of them and the last seven get
  // no letter.
  for (int i = 0; i < 30; ++i) many.push_back({"/mnt/d" + std::to_string(i), 1});
  const std::array<int32_t, 26> types = DriveTypes(many);
  EXPECT_EQ(types[0], 0);
  EXPECT_EQ(types[1], 0);
  EXPECT_EQ(types[2], 2);
  for (int letter = 3; letter < 26; ++letter) EXPECT_EQ(types[letter], 1) << letter;
  // With no mounts at all, no letter is set, not even C.
  EXPECT_EQ(DriveTypes({}), (std::array<int32_t, 26>{}));
}

// PlatformDriveKind maps 1 to 5 onto themselves and -1 to 0; other numbers have no kind, and
// AliasVolumeResult then gives 0.
TEST(DriveTypesTest, AliasesNameOnlyKnownDriveTypes) {
  for (int32_t type : {1, 2, 3, 4, 5}) EXPECT_EQ(PlatformDriveKind(type), type);
  EXPECT_EQ(PlatformDriveKind(-1), 0);
  for (int32_t type : {0, 6, -2, INT32_MIN}) {
    EXPECT_EQ(PlatformDriveKind(type), std::nullopt) << type;
    EXPECT_EQ(AliasVolumeResult("ANY", type, "alias"), 0) << type;
  }
  // An unknown volume label gives 0 and leaves no variable under the alias name.
  EXPECT_EQ(AliasVolumeResult("NO SUCH VOLUME LABEL", 2, "nosuchalias"), 0);
  EXPECT_EQ(PathVariables::Instance().Get("nosuchalias"), std::nullopt);
}

// Saving allows answers up to 260 characters and opening up to 10000; one more counts as
// cancelled, as does an empty answer or none at all.
TEST(DialogTest, AnswersLongerThanTheDialogsBuffersCountAsCancelled) {
  struct Case {
    size_t length;
    bool save;
    bool kept;
  };
  const std::vector<Case> cases = {
      {260, true, true}, {261, true, false}, {10000, false, true}, {10001, false, false}, {261, false, true},
  };
  for (const Case& c : cases) {
    const std::string path(c.length, 'p');
    EXPECT_EQ(WithinDialogLimit(path, c.save).has_value(), c.kept) << c.length << " " << c.save;
  }
  EXPECT_EQ(WithinDialogLimit(std::string(), false), std::nullopt);
  EXPECT_EQ(WithinDialogLimit(std::nullopt, true), std::nullopt);
  // Tests run without a display: the dialog is cancelled.
  EXPECT_EQ(ChooseFile("Open a level", false), std::nullopt);
  EXPECT_EQ(ChooseFile("Save the level", true), std::nullopt);
}

}  // namespace
}  // namespace vorlax
