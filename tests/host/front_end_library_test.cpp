/*
 * Checks that FrontEndLibrary::Load gives no host when the folder has no library or when the
 * library lacks the expected export, and that IsLoaded and Unload follow whether a library stays
 * loaded.
 */
#include "host/front_end_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace vorlax {
namespace {

TEST(FrontEndLibraryTest, MissingLibraryGivesNoHost) {
  testing::TempFolder folder;
  FrontEndLibrary library;
  EXPECT_EQ(library.Load(folder.path()), nullptr);
  EXPECT_FALSE(library.IsLoaded());
}

TEST(FrontEndLibraryTest, LibraryWithoutTheExportGivesNoHost) {
  // Any shared library without "PlumePreInit" will do; zlib is always there
  // for the picture decoders.
  const char* candidates[] = {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                              "/lib64/libz.so.1", "/usr/lib/libz.so.1"};
  std::string zlib;
  // Every candidate is checked, so the last one that exists wins.
  for (const char* candidate : candidates)
    if (std::filesystem::exists(candidate)) zlib = candidate;
  if (zlib.empty()) GTEST_SKIP() << "no zlib to stand in for a front-end";

  testing::TempFolder folder;
  std::filesystem::copy_file(zlib, folder / SharedLibraryFileName("plume"));
  FrontEndLibrary library;
  // The folder is passed with a trailing backslash, and IsLoaded below shows the library was still
  // found.
  EXPECT_EQ(library.Load(folder.path() + "\\"), nullptr);
  EXPECT_TRUE(library.IsLoaded());
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
}

}  // namespace
}  // namespace vorlax
