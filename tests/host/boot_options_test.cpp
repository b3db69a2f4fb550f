/*
 * Tests how boot options are filled from a BootOptions.ini file, from the same text in memory and
 * from asset 1 of a pack, and how the core dump setting is resolved. Each read starts from options
 * whose boot class is preset by Named, so a test can see which values the reader replaced and
 * which it left alone.
 */
#include "host/boot_options.h"

#include <gtest/gtest.h>

#include "tbpack/pack_writer.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

// Only the boot class is set; every other option keeps its BootOptions default.
BootOptions Named(const char* boot_class) {
  BootOptions options;
  options.boot_class_name = boot_class;
  return options;
}

TEST(BootOptionsTest, MissingFileLeavesEveryDefault) {
  testing::TempFolder temp;
  BootOptions options = Named("level3");
  // A missing file returns false and leaves the options untouched, including the empty core dump
  // file name, whereas a successful read fills in a default path.
  EXPECT_FALSE(ReadBootOptionsFile(temp / "BootOptions.ini", options));
  EXPECT_EQ(options.company_name, "TobbleGames");
  EXPECT_EQ(options.boot_class_name, "level3");
  EXPECT_EQ(options.core_dump, 0);
  EXPECT_EQ(options.core_dump_file, "");
}

TEST(BootOptionsTest, ReadsTheGeneralSection) {
  struct Case {
    const char* text;
    const char* company;
    const char* boot_class;
    int core_dump;
    const char* core_dump_file;
  };
  // An empty value, as in BootClass=, keeps the earlier boot class, and keys under a section other
  // than [General] are ignored.
  const Case cases[] = {
      {"[General]\nCompanyName=Acme\nBootClass=Intro\nCoreDump=1\nCoreDumpFile=$user\\dump.txt\n",
       "Acme", "Intro", 1, "$user\\dump.txt"},
      {"[General]\r\n", "TobbleGames", "level3", 0, "c:\\TBCoreDump.txt"},
      {"[Other]\nCompanyName=Acme\n", "TobbleGames", "level3", 0, "c:\\TBCoreDump.txt"},
      // The reader wants Key=Value without spaces: "= 1" reads as 0.
      {"[general]\ncoredump = 1\nBootClass=\n", "TobbleGames", "level3", 0, "c:\\TBCoreDump.txt"},
  };
  // Each text is read once through a file and once directly, and both results must agree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempFolder temp;
    temp.Write("BootOptions.ini", c.text);
    BootOptions from_file = Named("level3");
    ASSERT_TRUE(ReadBootOptionsFile(temp / "BootOptions.ini", from_file));
    BootOptions from_text = Named("level3");
    ASSERT_TRUE(ReadBootOptionsText(c.text, from_text));
    for (const BootOptions* options : {&from_file, &from_text}) {
      EXPECT_EQ(options->company_name, c.company);
      EXPECT_EQ(options->boot_class_name, c.boot_class);
      EXPECT_EQ(options->core_dump, c.core_dump);
      EXPECT_EQ(options->core_dump_file, c.core_dump_file);
    }
  }
}

TEST(BootOptionsTest, NoPackMeansNoOptions) {
  testing::TempFolder temp;
  BootOptions options = Named("x");
  EXPECT_FALSE(ReadPackBootOptions(temp / "nogame", options));
  EXPECT_EQ(options.company_name, "TobbleGames");
}

TEST(BootOptionsTest, PackModeReadsAsset1OfTheFirstPack) {
  testing::TempFolder temp;
  std::string text = "[General]\r\nCompanyName=Packed\r\nBootClass=Title\r\n";
  // The two pack names differ in the length of their numeric suffix, yet each is found from its
  // base name alone.
  for (const char* pack : {"mygame-000000.tb", "other-000000001.tb"}) {
    PackWriter writer;
    ASSERT_TRUE(writer.Open(temp / pack));
    ASSERT_TRUE(writer.WriteAsset(1, 11, "BootOptions.ini", "BOOTOPTIONS",
                                  std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(writer.Close());
  }
  for (const char* name : {"mygame", "other"}) {
    SCOPED_TRACE(name);
    BootOptions options = Named("x");
    ASSERT_TRUE(ReadPackBootOptions(temp / name, options));
    EXPECT_EQ(options.company_name, "Packed");
    EXPECT_EQ(options.boot_class_name, "Title");
    // Keys absent from the packed text still get the default core dump file.
    EXPECT_EQ(options.core_dump_file, "c:\\TBCoreDump.txt");
  }
}

TEST(BootOptionsTest, CoreDumpFromTheOptionsWinsOverTheUserSetting) {
  int asked = 0;
  auto user_setting = [&] {
    ++asked;
    return 7;
  };
  // A nonzero core dump option is returned without calling the callback; zero calls it exactly
  // once and returns its 7.
  EXPECT_EQ(ResolveCoreDump(2, user_setting), 2);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ResolveCoreDump(0, user_setting), 7);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace vorlax
