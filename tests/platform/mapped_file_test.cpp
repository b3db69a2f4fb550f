/*
 * Checks that Open maps a whole file so data() and size() expose its bytes, and that Close unmaps
 * it and leaves data() null. Paths are found regardless of slash direction and letter case. An
 * empty file opens with size zero. A missing file or a folder fails, and a failed Open also drops
 * the mapping left by an earlier successful one.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace vorlax::platform {
namespace {

TEST(MappedFileTest, MapsTheWholeFileUnderTheEnginesPathRules) {
  testing::TempFolder folder;
  const std::string bytes = std::string("pack\0data", 9) + std::string(10000, 'z');
  folder.Write("Game-000000.tb", bytes);
  MappedFile file;
  // Backslashes and another letter case find the file, as every engine path does.
  ASSERT_TRUE(file.Open(folder.path() + "\\GAME-000000.TB"));
  ASSERT_EQ(file.size(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), bytes.size()), bytes);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.data(), nullptr);
}

TEST(MappedFileTest, EmptyMissingAndFolders) {
  testing::TempFolder folder;
  folder.Write("empty.tb", "");
  MappedFile file;
  ASSERT_TRUE(file.Open(folder / "empty.tb"));
  EXPECT_EQ(file.size(), 0);
  EXPECT_FALSE(file.Open(folder / "missing.tb"));
  EXPECT_FALSE(file.IsOpen()) << "a failed open leaves nothing mapped";
  EXPECT_FALSE(file.Open(folder.path()));
}

}  // namespace
}  // namespace vorlax::platform
