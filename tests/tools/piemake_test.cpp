/*
 * Drives the piemake converter through RunPiemake with captured output, inside a temporary working
 * folder. A TMX or TMJ map with its tilesets and sheets becomes a .pie tile map, cut tile pictures
 * and asset definition lines. A hand-written text description also becomes a .pie, and -d prints a
 * .pie back as that text. The test sheets are drawn in code so each pixel encodes its sheet,
 * column and row, which lets the cut tiles be checked pixel by pixel. The refusal tables patch one
 * fragment of a fixture and expect exit code 1, a message naming file and feature, and no output
 * file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/image_decode.h"
#include "graphics/image_write.h"
#include "graphics/pie_file.h"
#include "piemake/piemake_tool.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using Bytes = std::vector<uint8_t>;

// VORLAX_TEST_SOURCE_DIR comes from the build, so the fixtures are read from the source tree
// wherever the test runs.
const std::string kFixtures = std::string(VORLAX_TEST_SOURCE_DIR) + "/tools/piemake/";

// Tileset sheets of 16 x 8: two 8 x 8 tiles side by side, each pixel
// telling its sheet, column and row. Magenta (the marks tileset's
// transparent colour) at two pixels of the marks sheet.
constexpr uint32_t kMagenta = 0xFFFF00FFu;
// Puts the sheet number in bits 16 to 23, x in bits 8 to 15 and y in bits 0 to 7 under full alpha;
// for sheet 1, x 9, y 2 the result is 0xFF010902.
uint32_t SheetPixel(uint32_t sheet, int32_t x, int32_t y) {
  return 0xFF000000u | sheet << 16 | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}
// Only sheet 2 has magenta spots; x 9 falls in its second tile, at that tile's column 1.
bool IsMagentaSpot(uint32_t sheet, int32_t x, int32_t y) {
  return sheet == 2 && ((x == 0 && y == 0) || (x == 9 && y == 1));
}
// Fills the 16 x 8 pixels row by row, top row first, as the picture's pixel order expects.
Bytes SheetPng(uint32_t sheet) {
  Picture32 picture;
  picture.width = 16;
  picture.height = 8;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) picture.pixels.push_back(IsMagentaSpot(sheet, x, y) ? kMagenta : SheetPixel(sheet, x, y));
  return EncodePng(picture);
}

class PiemakeTest : public ::testing::Test {
 protected:
  // Each test works in its own temporary folder, so every relative path below lands there;
  // TearDown restores the previous folder.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Both buffers are cleared first, so each check sees only the latest run's output.
  int Run(const std::vector<std::string>& args) {
    out_.clear();
    err_.clear();
    PiemakeOutput output;
    output.out = [this](const std::string& text) { out_ += text; };
    output.err = [this](const std::string& text) { err_ += text; };
    return RunPiemake(args, output);
  }
  static void Write(const std::string& path, const std::string& text) { Write(path, Bytes(text.begin(), text.end())); }
  static void Write(const std::string& path, const Bytes& bytes) {
    std::filesystem::path p(path);
    // Parent folders are created first, so nested paths such as art/marks.tsx can be written
    // directly.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static std::string ReadText(const std::string& path) {
    Bytes bytes = Read(path);
    return std::string(bytes.begin(), bytes.end());
  }
  // The small map's files in the current folder: the map as `name`, its
  // external tileset, both sheets and an asset list naming HERO.
  static void SmallMap(const std::string& fixture, const std::string& name, const std::string& text = "") {
    // An empty text means copy the fixture unchanged; otherwise the edited text is written as the
    // map.
    Write(name, text.empty() ? ReadText(kFixtures + fixture) : text);
    Write("art/marks.tsx", ReadText(kFixtures + "art/marks.tsx"));
    Write("ground.png", SheetPng(1));
    Write("art/marks.png", SheetPng(2));
    // HERO has the id 4, so a map object naming HERO becomes asset 4 when this list is passed.
    Write("Assets.def", "#define HERO (SAssetID)(4) // LUMP_TIN hero.tin\n");
  }

  // Constructed before SetUp runs, which checks that a folder was really made.
  testing::TempFolder folder_{"piemake"};
  std::filesystem::path previous_;
  std::string out_;
  std::string err_;
};

TEST_F(PiemakeTest, TiledMapsInBothFormatsGiveTheExpectedMapTilesAndAssetLines) {
  const std::string expected_text = ReadText(kFixtures + "small.expected.txt");
  for (const char* fixture : {"small.tmx", "small.tmj"}) {
    SCOPED_TRACE(fixture);
    // tiles is removed between the two formats, so each run must write its own tile pictures.
    std::filesystem::remove_all("tiles");
    SmallMap(fixture, fixture);
    // --first-asset 500 numbers the tile assets from 500, as the expected definition lines show.
    ASSERT_EQ(Run({fixture, "-o", "small.pie", "--first-asset", "500", "--symbols", "Assets.def"}), 0) << err_;
    EXPECT_EQ(err_, "");
    ASSERT_EQ(Run({"-d", "small.pie"}), 0) << err_;
    // Both formats must print the same text, so they yield the same map.
    EXPECT_EQ(out_, expected_text);

    // Tiles in tile-number order: ground 0 and 1, then marks 0 and 1.
    EXPECT_EQ(ReadText("small.tiles.def"),
              "// Tiles of " + std::string(fixture) +
                  ", written by piemake: add these lines to the game's Assets.def.\n"
                  "#define TILE_GROUND_0 (SAssetID)(500) // LUMP_PNG tiles/ground-0.png\n"
                  "#define TILE_GROUND_1 (SAssetID)(501) // LUMP_PNG tiles/ground-1.png\n"
                  "#define TILE_MARKS_0 (SAssetID)(502) // LUMP_PNG tiles/marks-0.png\n"
                  "#define TILE_MARKS_1 (SAssetID)(503) // LUMP_PNG tiles/marks-1.png\n");
    struct Cut {
      const char* file;
      uint32_t sheet;
      int32_t left;
    };
    // Each tile is the 8-pixel-wide slice of its sheet that starts at left.
    for (const Cut& cut : {Cut{"tiles/ground-0.png", 1, 0}, Cut{"tiles/ground-1.png", 1, 8},
                           Cut{"tiles/marks-0.png", 2, 0}, Cut{"tiles/marks-1.png", 2, 8}}) {
      std::optional<Picture32> tile = LoadPng(Read(cut.file));
      ASSERT_TRUE(tile) << cut.file;
      ASSERT_EQ(tile->width, 8);
      ASSERT_EQ(tile->height, 8);
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
          bool clear = IsMagentaSpot(cut.sheet, cut.left + x, y);
          uint32_t pixel = tile->pixels[static_cast<size_t>(y * 8 + x)];
          // Magenta pixels come out with alpha 0; every other pixel keeps the sheet's exact value.
          if (clear)
            EXPECT_EQ(pixel >> 24, 0u) << cut.file << " " << x << "," << y;
          else
            EXPECT_EQ(pixel, SheetPixel(cut.sheet, cut.left + x, y)) << cut.file << " " << x << "," << y;
        }
    }
  }
}

// The map sits in maps/, with its tileset and sheets written there too. The top-level marks.tsx is
// emptied, so the run passes only if the map's relative paths are resolved against maps/.
TEST_F(PiemakeTest, OptionsPlaceTilesAndAssetLinesAndTheMapNamesItsAssetList) {
  // The map's own property "symbols" names the asset list, relative to the map.
  std::string text = ReadText(kFixtures + "small.tmx");
  // Inserts a map properties block just before the first tileset.
  text.replace(text.find(" <tileset firstgid=\"1\""), 0,
               " <properties>\n  <property name=\"symbols\" type=\"file\" value=\"../Assets.def\"/>\n </properties>\n");
  SmallMap("small.tmx", "maps/level.tmx", text);
  Write("art/marks.tsx", "");
  Write("maps/art/marks.tsx", ReadText(kFixtures + "art/marks.tsx"));
  Write("maps/ground.png", SheetPng(1));
  Write("maps/art/marks.png", SheetPng(2));
  // Without -o the .pie goes beside the map, and without --first-asset the tiles are numbered from
  // 1000. --tiles sets the folder both for the pictures and for the LUMP_PNG paths.
  ASSERT_EQ(Run({"maps/level.tmx", "--tiles", "gfx/level/", "--def", "level.def"}), 0) << err_;
  EXPECT_TRUE(std::filesystem::exists("maps/level.pie"));
  EXPECT_TRUE(std::filesystem::exists("gfx/level/marks-1.png"));
  std::string lines = ReadText("level.def");
  EXPECT_NE(lines.find("#define TILE_GROUND_0 (SAssetID)(1000) // LUMP_PNG gfx/level/ground-0.png\n"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("#define TILE_MARKS_1 (SAssetID)(1003) // LUMP_PNG gfx/level/marks-1.png\n"), std::string::npos)
      << lines;
  PieParse parse = ParsePieFile(Read("maps/level.pie"));
  ASSERT_TRUE(parse.file) << parse.error;
  // Asset 4 comes from HERO in ../Assets.def, found only through the map's symbols property.
  EXPECT_EQ(parse.file->objects.at(0).asset, 4);
}

// One change to the small map a row, the feature the message must name.
struct Refusal {
  const char* from;
  const char* to;
  const char* message;
};

TEST_F(PiemakeTest, RefusesTiledFeaturesItCannotKeepNamingFileAndFeature) {
  // 2147483651 is tile 3 with bit 31 set, reported as flipped or rotated. Dropping the last id
  // leaves 11 of the 4 x 3 = 12 cells. The extra text of 101 characters exceeds the limit of 98.
  const Refusal tmx[] = {
      {"infinite=\"0\"", "infinite=\"1\"", "small.tmx: infinite maps are not supported"},
      {"orientation=\"orthogonal\"", "orientation=\"isometric\"", "small.tmx: isometric maps are not supported"},
      {"4,0,0,3", "4,0,0,2147483651", "small.tmx: layer \"floor\": the tile at column 3, row 2 is flipped or rotated"},
      {"4,0,0,3", "4,0,0,9", "small.tmx: layer \"floor\": tile number 9 at column 3, row 2 belongs to no tileset"},
      {"<objectgroup", "<imagelayer id=\"9\" name=\"sky\"/>\n <objectgroup",
       "small.tmx: image layer \"sky\": image layers are not supported"},
      {"<objectgroup", "<group id=\"9\" name=\"g\"/>\n <objectgroup",
       "small.tmx: group layer \"g\": group layers are not supported"},
      {"name=\"ground\" tilewidth=\"8\" tileheight=\"8\"", "name=\"ground\" tilewidth=\"16\" tileheight=\"8\"",
       "small.tmx: tileset \"ground\" has tiles of 16 x 8 pixels, the map 8 x 8; tiles of other sizes are not supported"},
      {"<layer id=\"1\" name=\"floor\" width=\"4\" height=\"3\">",
       "<layer id=\"1\" name=\"floor\" width=\"4\" height=\"3\"><properties><property name=\"attributes\" "
       "type=\"bool\" value=\"true\"/></properties>",
       "small.tmx: layers \"floor\" and \"walls\" are both marked as the attribute layer"},
      {"value=\"HERO\"", "value=\"VILLAIN\"", "the sprite \"VILLAIN\" is neither a number nor a symbol"},
      {"compression=\"zlib\"", "compression=\"zstd\"", "small.tmx: layer \"walls\": tile data compressed with \"zstd\""},
      {"encoding=\"csv\"", "encoding=\"hex\"", "small.tmx: layer \"floor\": tile data encoded as \"hex\" is not supported"},
      {"4,0,0,3", "4,0,0", "small.tmx: layer \"floor\": 11 tiles of data for 4 x 3 tiles"},
      {"<layer id=\"1\" name=\"floor\"", "<layer id=\"1\" offsetx=\"4\" name=\"floor\"",
       "small.tmx: layer \"floor\" has an offset (4, 0); layer offsets are not supported"},
      {"type=\"int\" value=\"1\"", "type=\"int\" value=\"12\"",
       "small.tmx: object 2 (\"door\") in \"things\": layer 12 (objects go on layers 1 to 9)"},
      {"<object id=\"2\"", "<object id=\"2\" template=\"door.tx\"",
       "small.tmx: object 2 (\"door\") in \"things\": object templates are not supported"},
      {"value=\"level2\"", "value=\"" "0123456789012345678901234567890123456789012345678901234567890123456789"
                           "0123456789012345678901234567890\"",
       "the extra text is 101 characters long, at most 98"},
      {"source=\"art/marks.tsx\"", "source=\"art/none.tsx\"", "small.tmx: cannot read the tileset art/none.tsx"},
      {"source=\"ground.png\"", "source=\"none.png\"", "small.tmx: tileset \"ground\": cannot read the picture none.png"},
      {"<map ", "<mop ", "small.tmx: not XML that Tiled writes: Start-end tags mismatch"},
      {"</map>", "</map><!--", "small.tmx: not XML that Tiled writes: Error parsing comment"},
  };
  for (const Refusal& r : tmx) {
    std::string text = ReadText(kFixtures + "small.tmx");
    // Each row's from text must occur in the fixture, and only its first occurrence is replaced.
    size_t at = text.find(r.from);
    ASSERT_NE(at, std::string::npos) << r.from;
    text.replace(at, std::strlen(r.from), r.to);
    SmallMap("small.tmx", "small.tmx", text);
    // A .pie left by an earlier row is removed, so the check below sees only this run's output.
    std::filesystem::remove("small.pie");
    EXPECT_EQ(Run({"small.tmx", "--symbols", "Assets.def"}), 1) << r.message;
    // err_ needs only to contain the message, so each expected text may be a leading part of the
    // full line.
    EXPECT_NE(err_.find(r.message), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists("small.pie")) << r.message;
  }
  // Widening floor to 5 columns leaves its 12 ids short of 5 x 3 = 15. A zero tile width is
  // refused. An array at the top and a stray closing brace both fail as JSON.
  const Refusal tmj[] = {
      {"\"infinite\": false", "\"infinite\": true", "small.tmj: infinite maps are not supported"},
      {"\"orientation\": \"orthogonal\"", "\"orientation\": \"hexagonal\"", "small.tmj: hexagonal maps are not supported"},
      {"\"type\": \"objectgroup\"", "\"type\": \"imagelayer\"", "small.tmj: image layer \"things\": image layers"},
      {"\"type\": \"objectgroup\"", "\"type\": \"group\"", "small.tmj: group layer \"things\": group layers"},
      {"\"compression\": \"gzip\"", "\"compression\": \"zstd\"", "small.tmj: layer \"walls\": tile data compressed"},
      {"\"tilelayer\",\n   \"width\": 4", "\"tilelayer\",\n   \"width\": 5",
       "small.tmj: layer \"floor\": 12 tiles of data for 5 x 3"},
      {"\"value\": \"HERO\"", "\"value\": \"12x\"", "the sprite \"12x\" is neither a number nor a symbol"},
      {"\"tilewidth\": 8,\n \"tileheight\": 8,\n \"next", "\"tilewidth\": 0,\n \"tileheight\": 8,\n \"next",
       "small.tmj: tiles of 0 x 8 pixels"},
      {"{", "[", "small.tmj: not JSON that Tiled writes"},
      {"\"version\": \"1.10\"", "\"version\": \"1.10\"}", "small.tmj: not JSON that Tiled writes"},
  };
  for (const Refusal& r : tmj) {
    std::string text = ReadText(kFixtures + "small.tmj");
    size_t at = text.find(r.from);
    ASSERT_NE(at, std::string::npos) << r.from;
    text.replace(at, std::strlen(r.from), r.to);
    SmallMap("small.tmj", "small.tmj", text);
    std::filesystem::remove("small.pie");
    EXPECT_EQ(Run({"small.tmj", "--symbols", "Assets.def"}), 1) << r.message;
    EXPECT_NE(err_.find(r.message), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists("small.pie")) << r.message;
  }
}

// Odd values everywhere: negative and hex ids, an empty layer, texts with
// escapes, clauses in another order than -d prints them.
const char kOddMap[] =
    "\xEF\xBB\xBF# a hand-written map\r\n"
    "layer 3 2 tile 32 16\n"
    "  row 1 -2 0x7FFFFFFF   # hex is the 32 bits as written\n"
    "\trow 0xFFFFFFFF 0 +7\n"
    "object layer 3 at -5 6 asset 1234 animation -1\n"
    "layer 0 4 tile 1 1 attributes\n"
    "  row\n  row\n  row\n  row\n"
    "object extra \"\" class \"Sw\\\"itch\\x01\\\\\" unused 1 -2 3\n"
    "layer 2 0 tile 9 9\n";

// What -d prints after its first line.
const char kOddMapPrinted[] =
    "layer 3 2 tile 32 16   # layer 1\n"
    "  row 1 -2 2147483647\n"
    "  row -1 0 7\n"
    "layer 0 4 tile 1 1 attributes   # layer 2\n"
    "  row\n  row\n  row\n  row\n"
    "layer 2 0 tile 9 9   # layer 3\n"
    "object asset 1234 animation -1 at -5 6 layer 3\n"
    "object class \"Sw\\\"itch\\x01\\\\\" asset 0 animation 0 at 0 0 layer 0 extra \"\" unused 1 -2 3\n";

// The odd text compiles to a .pie, and -d prints it in one fixed form. That form lists layers
// first, numbers them in trailing comments and gives object clauses in a set order. The printed
// text then compiles back to the very same bytes.
TEST_F(PiemakeTest, TextToPieToTextToPieRoundTripsByteForByte) {
  Write("odd.txt", kOddMap);
  ASSERT_EQ(Run({"odd.txt"}), 0) << err_;
  Bytes first = Read("odd.pie");
  PieParse parse = ParsePieFile(first);
  ASSERT_TRUE(parse.file) << parse.error;
  const PieFile& file = *parse.file;
  ASSERT_EQ(file.layers.size(), 3u);
  // Hex ids are read as 32-bit patterns, so 0xFFFFFFFF becomes -1, and "+7" reads as 7.
  EXPECT_EQ(file.layers[0].cells, (std::vector<int32_t>{1, -2, 0x7FFFFFFF, -1, 0, 7}));
  EXPECT_TRUE(file.layers[1].is_attribute_layer);
  EXPECT_EQ(file.layers[1].rows, 4);
  ASSERT_EQ(file.objects.size(), 2u);
  EXPECT_EQ(file.objects[1].class_name, "Sw\"itch\x01\\");
  EXPECT_EQ(file.objects[1].extra, "");
  EXPECT_EQ(file.objects[1].unused[1], -2);
  // Header 68 + layers (72 + 24 + 4, 72 + 4, 72 + 4) + marker 4 + objects
  // (68 + "" 1, 68 + 9 characters and NUL + "" 1).
  EXPECT_EQ(first.size(), 472u);

  // The back folder does not exist beforehand, so -d must create it to write there.
  ASSERT_EQ(Run({"-d", "odd.pie", "-o", "back/odd.txt"}), 0) << err_;
  EXPECT_EQ(ReadText("back/odd.txt"), std::string("# Tile map printed by piemake -d from odd.pie\n") + kOddMapPrinted);
  ASSERT_EQ(Run({"back/odd.txt", "-o", "again.pie"}), 0) << err_;
  // The second .pie must equal the first byte for byte, which also shows that the printed form
  // loses nothing.
  EXPECT_EQ(Read("again.pie"), first);
  ASSERT_EQ(Run({"-d", "again.pie"}), 0) << err_;
  EXPECT_EQ(out_, std::string("# Tile map printed by piemake -d from again.pie\n") + kOddMapPrinted);
}

struct TextError {
  const char* text;
  const char* message;
};

// Each bad description stops with exit code 1 and a message "file:line: reason". A layer that runs
// short of rows is reported at the next line, or at its last row when the file ends. The decimal
// id 2147483648 is out of range while hex up to 32 bits is taken, so 0x100000000 fails for its
// width.
TEST_F(PiemakeTest, RefusesBadDescriptionsWithFileLineAndReason) {
  const TextError cases[] = {
      {"layer 2 1 tile 0 8\n", "map.txt:1: tiles of 0 x 8 pixels (at least 1 x 1)"},
      {"layer 2 1 tile 8 -8\n", "map.txt:1: tiles of 8 x -8 pixels (at least 1 x 1)"},
      {"layer -2 1 tile 8 8\n", "map.txt:1: a layer of -2 x 1 tiles (no negative sizes)"},
      {"layer 2 1 tile 8 8\n  row 1 2\n  row 3 4\n", "map.txt:3: layer 1 already has its 1 rows"},
      {"layer 2 2 tile 8 8\n  row 1 2\nobject\n", "map.txt:3: layer 1 has 1 of its 2 rows"},
      {"layer 2 2 tile 8 8\n  row 1 2\n", "map.txt:2: layer 1 has 1 of its 2 rows"},
      {"layer 2 1 tile 8 8\n  row 1\n", "map.txt:2: row 1 of layer 1 has 1 tile ids, the layer 2 columns"},
      {"row 1\n", "map.txt:1: a row before any layer line"},
      {"layer 2 1 tile 8 8 attribute\n", "map.txt:1: unexpected \"attribute\" after a layer's tile size"},
      {"layer 2 1 8 8\n", "map.txt:1: a layer line is \"layer COLUMNS ROWS tile WIDTH HEIGHT [attributes]\""},
      {"layer 65536 1 tile 32768 8\n", "map.txt:1: a layer of 65536 x 1 tiles of 32768 x 8 pixels is too large"},
      {"layer 1 1 tile 8 8\n  row 2147483648\n", "map.txt:2: a tile id: 2147483648 is out of range"},
      {"layer 1 1 tile 8 8\n  row 0x100000000\n", "map.txt:2: a tile id: 0x100000000 has more than 32 bits"},
      {"object asset 1 asset 2\n", "map.txt:1: \"asset\" given twice"},
      {"object at 1\n", "map.txt:1: y is missing"},
      {"object size 1\n", "map.txt:1: unexpected \"size\" on an object line"},
      {"object class Door\n", "map.txt:1: \"class\" wants a quoted text"},
      {"object extra \"a\\x00b\"\n", "map.txt:1: extra: a NUL byte would end the text early"},
      {"object class \"0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890\"\n",
       "map.txt:1: class: 101 characters, at most 98"},
      {"object class \"open\n", "map.txt:1: a quoted text without its closing \""},
      {"tile 1\n", "map.txt:1: unknown line \"tile\""},
  };
  for (const TextError& c : cases) {
    Write("map.txt", c.text);
    // map.pie from an earlier case is removed, so the check that none was written is meaningful.
    std::filesystem::remove("map.pie");
    EXPECT_EQ(Run({"map.txt"}), 1) << c.text;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.text << "\n" << err_;
    EXPECT_FALSE(std::filesystem::exists("map.pie")) << c.text;
  }
}

TEST_F(PiemakeTest, RefusesBadCommandLinesAndBrokenMaps) {
  struct Usage {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  Write("map.txt", "layer 1 1 tile 8 8\n  row 1\n");
  // broken.pie holds four bytes, so parsing stops inside the header at byte 4.
  Write("broken.pie", "1eip");
  // Usage mistakes give exit code 2; unreadable or broken inputs give 1.
  const Usage cases[] = {
      {{}, 2, "piemake: no input file"},
      {{"a.txt", "b.txt"}, 2, "one input file at a time"},
      {{"-o"}, 2, "-o needs a value"},
      {{"--bogus", "map.txt"}, 2, "unknown option --bogus"},
      {{"--first-asset", "0", "x.tmx"}, 2, "--first-asset wants an asset id from 1 to 2147483647, not \"0\""},
      {{"--tiles", "t", "map.txt"}, 2, "are for Tiled maps (.tmx, .tmj), not map.txt"},
      {{"map.txt", "-o", "map.txt"}, 2, "map.txt would be written over its own source"},
      {{"missing.txt"}, 1, "piemake: cannot read missing.txt"},
      {{"-d", "broken.pie"}, 1,
       "piemake: broken.pie: not a tile map the engine reads: the file ends inside the header at byte 4"},
  };
  for (const Usage& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  // --help succeeds with 0 and prints the usage on the normal output.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("usage: piemake"), std::string::npos);
}

// The sample game's level as its author keeps it, converted as the game's
// build will convert it.
TEST_F(PiemakeTest, ConvertsTheSampleGamesLevel) {
  // The level is read from the sample game next to the tests folder in the source tree.
  const std::string level = std::string(VORLAX_TEST_SOURCE_DIR) + "/../games/sample/level/level.tmx";
  // Without --first-asset the tile assets are numbered from 1000, so the ground cells are checked
  // against 1000 to 1007.
  ASSERT_EQ(Run({level, "-o", "level.pie", "--tiles", "level-tiles"}), 0) << err_;
  PieParse parse = ParsePieFile(Read("level.pie"));
  ASSERT_TRUE(parse.file) << parse.error;
  const PieFile& file = *parse.file;
  ASSERT_EQ(file.layers.size(), 2u);
  const PieLayer& ground = file.layers[0];
  const PieLayer& walls = file.layers[1];
  for (const PieLayer* layer : {&ground, &walls}) {
    EXPECT_EQ(layer->columns, 60);
    EXPECT_EQ(layer->rows, 40);
    EXPECT_EQ(layer->tile_width, 16);
    EXPECT_EQ(layer->tile_height, 16);
  }
  EXPECT_FALSE(ground.is_attribute_layer);
  EXPECT_TRUE(walls.is_attribute_layer);
  // The border is wall all round; the cell inside the corner is free.
  for (size_t corner : {size_t{0}, size_t{59}, size_t{39 * 60}, size_t{39 * 60 + 59}}) EXPECT_EQ(walls.cells[corner], 1);
  // Cell 61 is column 1, row 1, just inside the top-left corner.
  EXPECT_EQ(walls.cells[61], 0);
  // Every ground cell is a tile asset, counted from 1000.
  for (int32_t cell : ground.cells) {
    EXPECT_GE(cell, 1000);
    EXPECT_LT(cell, 1000 + 8);
  }
  // Nine coins, script objects of the class Coin with the coin sprite
  // (COIN_TIN, 5, by the game's symbols), then two plain ghosts (GHOST_TIN, 6).
  ASSERT_EQ(file.objects.size(), 11u);
  for (size_t i = 0; i < file.objects.size(); ++i) {
    const PieObject& object = file.objects[i];
    EXPECT_EQ(object.class_name, i < 9 ? "Coin" : "");
    EXPECT_EQ(object.asset, i < 9 ? 5 : 6);
    EXPECT_EQ(object.animation, 1);
    EXPECT_GE(object.x, 16);
    // 59 * 16 = 944, so x stays in columns 1 to 58, off the border walls.
    EXPECT_LT(object.x, 59 * 16);
    EXPECT_EQ(object.layer, 1);
    // Every object stands on a free cell of the attribute layer.
    EXPECT_EQ(walls.cells[static_cast<size_t>(object.y / 16 * 60 + object.x / 16)], 0) << i;
  }
  // The definition lines point at the folder given with --tiles.
  EXPECT_NE(ReadText("level.tiles.def").find("// LUMP_PNG level-tiles/"), std::string::npos);
}

}  // namespace
}  // namespace vorlax
