/*
 * Checks ParsePieFile on files written by WritePie from a sample of two layers and two objects.
 * The parser reads a header with layer and object counts, then each layer's header, cells and
 * markers, then each object's fixed words and its NUL-ended class name and optional extra text.
 * The tests compare parsed fields with the sample and confirm that reserved words and trailing
 * bytes are ignored. Each malformed file must be refused with the exact reason and the byte offset
 * it names, and every prefix of the sample must be refused.
 */
#include "graphics/pie_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/pie_builder.h"

namespace vorlax {
namespace {

using testing::PieBytes;
using testing::PieTestFile;
using testing::WritePie;

PieLayer Layer(int32_t columns, int32_t rows, int32_t tile_width, int32_t tile_height, std::vector<int32_t> cells,
               bool attributes = false) {
  PieLayer layer;
  layer.columns = columns;
  layer.rows = rows;
  layer.tile_width = tile_width;
  layer.tile_height = tile_height;
  layer.is_attribute_layer = attributes;
  layer.cells = std::move(cells);
  return layer;
}

// An attribute layer of 3 x 2 cells of 16 x 16, a picture layer of 2 x 1
// tiles of 32 x 8, a plain sprite and a script object with an extra text.
PieTestFile SampleFile() {
  PieTestFile test;
  test.file.layers.push_back(Layer(3, 2, 16, 16, {0, 1, 0, 7, -1, 0}, true));
  test.file.layers.push_back(Layer(2, 1, 32, 8, {1000, 1001}));
  PieObject sprite;
  sprite.asset = 5;
  sprite.animation = 2;
  sprite.x = -40;
  sprite.y = 150;
  sprite.layer = 1;
  PieObject door;
  door.x = 8;
  door.y = 9;
  // Layer 9 names no layer of the file, yet the field checks below expect the parser to keep it as
  // written.
  door.layer = 9;
  door.unused[0] = 11;
  door.unused[1] = 12;
  door.unused[2] = -13;
  door.class_name = "Door";
  door.extra = "level2";
  test.file.objects = {sprite, door};
  return test;
}

TEST(PieFile, SampleFileReadFieldByField) {
  PieBytes pie = WritePie(SampleFile());
  // By hand: header 68; layer 1 header 72 + 6 cells 24 + marker 4; layer 2
  // 72 + 8 + 4; marker 4; object 1: 68 + "" 1; object 2: 68 + "Door" 5 +
  // "level2" 7.
  ASSERT_EQ(pie.bytes.size(), 405u);
  // The marker word's bytes, as written, read as this text.
  EXPECT_EQ(std::string(pie.bytes.begin(), pie.bytes.begin() + 4), "1eip");

  PieParse parse = ParsePieFile(pie.bytes);
  ASSERT_TRUE(parse.file) << parse.error;
  // A successful parse leaves the error empty.
  EXPECT_EQ(parse.error, "");
  const PieFile& file = *parse.file;
  ASSERT_EQ(file.layers.size(), 2u);
  const PieLayer& grid = file.layers[0];
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.rows, 2);
  EXPECT_EQ(grid.tile_width, 16);
  EXPECT_EQ(grid.tile_height, 16);
  EXPECT_TRUE(grid.is_attribute_layer);
  EXPECT_EQ(grid.cells, (std::vector<int32_t>{0, 1, 0, 7, -1, 0}));
  const PieLayer& picture = file.layers[1];
  EXPECT_EQ(picture.columns, 2);
  EXPECT_EQ(picture.rows, 1);
  EXPECT_EQ(picture.tile_width, 32);
  EXPECT_EQ(picture.tile_height, 8);
  EXPECT_FALSE(picture.is_attribute_layer);
  EXPECT_EQ(picture.cells, (std::vector<int32_t>{1000, 1001}));

  ASSERT_EQ(file.objects.size(), 2u);
  const PieObject& sprite = file.objects[0];
  EXPECT_EQ(sprite.asset, 5);
  EXPECT_EQ(sprite.animation, 2);
  EXPECT_EQ(sprite.x, -40);
  EXPECT_EQ(sprite.y, 150);
  EXPECT_EQ(sprite.layer, 1);
  EXPECT_EQ(sprite.class_name, "");
  EXPECT_FALSE(sprite.extra);
  const PieObject& door = file.objects[1];
  EXPECT_EQ(door.x, 8);
  EXPECT_EQ(door.y, 9);
  EXPECT_EQ(door.layer, 9);
  EXPECT_EQ(door.unused[0], 11);
  EXPECT_EQ(door.unused[1], 12);
  EXPECT_EQ(door.unused[2], -13);
  EXPECT_EQ(door.class_name, "Door");
  EXPECT_EQ(door.extra, "level2");
}

TEST(PieFile, EmptyMapsAndEmptyLayersRead) {
  PieTestFile empty;
  // A default PieTestFile has no layers or objects: only the 68-byte header and the marker after
  // the layers.
  PieParse parse = ParsePieFile(WritePie(empty).bytes);
  ASSERT_TRUE(parse.file) << parse.error;
  EXPECT_TRUE(parse.file->layers.empty());
  EXPECT_TRUE(parse.file->objects.empty());

  // A layer of no columns and one of no rows hold no cells.
  PieTestFile zero;
  // Zero columns or rows hold no cells, yet both layers keep 8 × 8 tiles, since tile sizes must be
  // at least 1.
  zero.file.layers.push_back(Layer(0, 5, 8, 8, {}));
  zero.file.layers.push_back(Layer(4, 0, 8, 8, {}));
  parse = ParsePieFile(WritePie(zero).bytes);
  ASSERT_TRUE(parse.file) << parse.error;
  ASSERT_EQ(parse.file->layers.size(), 2u);
  EXPECT_EQ(parse.file->layers[0].rows, 5);
  EXPECT_TRUE(parse.file->layers[1].cells.empty());
}

TEST(PieFile, ReservedFieldsAndTrailingBytesAreIgnored) {
  PieBytes pie = WritePie(SampleFile());
  // After the marker, the version and the two counts, byte 16 starts the 13 reserved header words.
  pie.Put(pie.at["header"] + 16, 77);         // the first reserved header word
  // Words 1 to 6 are the marker, columns, rows, the two tile sizes and the attribute flag, so
  // offset 24 is word 7, the first of 11 reserved words.
  pie.Put(pie.at["layer 2"] + 6 * 4, -1);     // layer reserved word 7
  // Word 10 is the zero before the extra flag; word 17, at offset 64, is the last of the six
  // trailing zeros.
  pie.Put(pie.at["object 1"] + 9 * 4, 99);    // object reserved word 10
  pie.Put(pie.at["object 2"] + 16 * 4, 5);    // object reserved word 17
  pie.bytes.push_back(0xAB);
  PieParse parse = ParsePieFile(pie.bytes);
  ASSERT_TRUE(parse.file) << parse.error;
  // The second object still reads through to its extra text, so no field shifted.
  EXPECT_EQ(parse.file->objects[1].extra, "level2");
}

TEST(PieFile, TextsOfNinetyEightCharactersReadAndLongerOnesDoNot) {
  PieTestFile test;
  PieObject object;
  // 98 characters plus the NUL are the most a text may take.
  object.class_name = std::string(98, 'c');
  object.extra = std::string(98, 'e');
  test.file.objects = {object};
  PieParse parse = ParsePieFile(WritePie(test).bytes);
  ASSERT_TRUE(parse.file) << parse.error;
  EXPECT_EQ(parse.file->objects[0].class_name.size(), 98u);
  EXPECT_EQ(parse.file->objects[0].extra->size(), 98u);

  // One character more makes the class name 99 long, and the whole parse fails rather than cutting
  // it short.
  test.file.objects[0].class_name = std::string(99, 'c');
  parse = ParsePieFile(WritePie(test).bytes);
  EXPECT_FALSE(parse.file);
  // The class name starts after the header (68), the marker (4) and the
  // object's 68 bytes.
  EXPECT_EQ(parse.error, "the class name of object 1 longer than 98 characters at byte 140");

  test.file.objects[0].class_name = "c";
  test.file.objects[0].extra = std::string(99, 'e');
  parse = ParsePieFile(WritePie(test).bytes);
  EXPECT_FALSE(parse.file);
  // The class "c" and its NUL take 2 bytes, which moves the extra text to byte 142.
  EXPECT_EQ(parse.error, "the extra text of object 1 longer than 98 characters at byte 142");
}

// One broken file a row: what is changed, and the start of the reason with
// the byte it names (offsets worked out from the sample's layout above).
struct Malformed {
  const char* what;
  std::function<void(PieBytes&)> breaks;
  const char* error;
};

TEST(PieFile, MalformedFilesAreRefusedWithReasonAndByte) {
  // Sample layout: header 0 to 67; layer 1 at 68, cells at 140, end marker at 164; layer 2 at 168,
  // cells at 240, end marker at 248; marker at 252; object 1 at 256, empty class at 324; object 2
  // at 325, class at 393, extra at 398; 405 bytes in all. Bytes left are counted after the word
  // just read: 405 − 12 = 393 for the layer count and 405 − 16 = 389 for the object count.
  // Versions on either side of 1 fail at byte 4.
  const Malformed cases[] = {
      {"header marker", [](PieBytes& p) { p.bytes[1] = 'E'; }, "no marker at the start of the file at byte 0"},
      {"version 2", [](PieBytes& p) { p.Put(4, 2); }, "version 2 (only 1 is read) at byte 4"},
      {"version 0", [](PieBytes& p) { p.Put(4, 0); }, "version 0 (only 1 is read) at byte 4"},
      {"negative layer count", [](PieBytes& p) { p.Put(8, -1); }, "a negative layer count (-1) at byte 8"},
      {"layer count past the data", [](PieBytes& p) { p.Put(8, 6); },
       "layer count 6, more than the 393 bytes left can hold at byte 8"},
      {"huge layer count", [](PieBytes& p) { p.Put(8, 0x7FFFFFFF); },
       "layer count 2147483647, more than the 393 bytes left can hold at byte 8"},
      {"negative object count", [](PieBytes& p) { p.Put(12, -3); }, "a negative object count (-3) at byte 12"},
      {"object count past the data", [](PieBytes& p) { p.Put(12, 6); },
       "object count 6, more than the 389 bytes left can hold at byte 12"},
      {"layer marker", [](PieBytes& p) { p.Put(p.at["layer 2"], 0); }, "no marker at the start of layer 2 at byte 168"},
      {"layer header end marker", [](PieBytes& p) { p.Put(p.at["layer 1"] + 68, 1); },
       "no marker at the end of the header of layer 1 at byte 136"},
      {"marker after the cells", [](PieBytes& p) { p.Put(p.at["layer 1 end"], 0); },
       "no marker after the cells of layer 1 at byte 164"},
      {"negative columns", [](PieBytes& p) { p.Put(p.at["layer 1"] + 4, -3); },
       "layer 1: columns -3 (at least 0) at byte 72"},
      {"negative rows", [](PieBytes& p) { p.Put(p.at["layer 2"] + 8, -1); },
       "layer 2: rows -1 (at least 0) at byte 176"},
      {"tile width 0", [](PieBytes& p) { p.Put(p.at["layer 1"] + 12, 0); },
       "layer 1: tile width 0 (at least 1) at byte 80"},
      {"tile height 0", [](PieBytes& p) { p.Put(p.at["layer 2"] + 16, 0); },
       "layer 2: tile height 0 (at least 1) at byte 184"},
      {"negative tile width", [](PieBytes& p) { p.Put(p.at["layer 2"] + 12, -16); },
       "layer 2: tile width -16 (at least 1) at byte 180"},
      {"more cells than the data", [](PieBytes& p) { p.Put(p.at["layer 2"] + 4, 200); },
       "layer 2: 200 x 1 cells, more than the 165 bytes left hold at byte 240"},
      // 65536 x 65536 cells would wrap to 0 in 32 bits.
      {"cell count wrapping 32 bits",
       [](PieBytes& p) {
         p.Put(p.at["layer 1"] + 4, 65536);
         p.Put(p.at["layer 1"] + 8, 65536);
         // With 1 × 1 tiles the pixel sizes fit, so it is the cell count that fails against 405 −
         // 140 = 265 bytes.
         p.Put(p.at["layer 1"] + 12, 1);
         p.Put(p.at["layer 1"] + 16, 1);
       },
       "layer 1: 65536 x 65536 cells, more than the 265 bytes left hold at byte 140"},
      {"largest cell counts",
       [](PieBytes& p) {
         p.Put(p.at["layer 1"] + 4, 0x7FFFFFFF);
         p.Put(p.at["layer 1"] + 8, 0x7FFFFFFF);
         p.Put(p.at["layer 1"] + 12, 1);
         // Each count is 2^31 − 1, so their product needs far more than 32 bits.
         p.Put(p.at["layer 1"] + 16, 1);
       },
       "layer 1: 2147483647 x 2147483647 cells, more than the 265 bytes left hold at byte 140"},
      {"width in pixels past 32 bits", [](PieBytes& p) { p.Put(p.at["layer 2"] + 12, 0x40000000); },
       "layer 2: 2 x 1 tiles of 1073741824 x 8 pixels do not fit in 32-bit pixel sizes at byte 184"},
      {"marker after the layers", [](PieBytes& p) { p.Put(p.at["objects"], 0); },
       "no marker after the layers at byte 252"},
      {"object marker", [](PieBytes& p) { p.Put(p.at["object 2"], 0x31656970); },
       "no marker at the start of object 2 at byte 325"},
      {"class name without its NUL", [](PieBytes& p) { p.Cut(p.at["object 2 class"] + 4); },
       "the class name of object 2 without its NUL (the file ends) at byte 393"},
      {"extra text without its NUL", [](PieBytes& p) { p.Cut(p.bytes.size() - 1); },
       "the extra text of object 2 without its NUL (the file ends) at byte 398"},
      {"extra flag set, no extra text", [](PieBytes& p) { p.Put(p.at["object 1"] + 40, 1); },
       // The extra text then reads "1eip" from the next object's marker, whose
       // own marker is then missing.
       "no marker at the start of object 2 at byte 330"},
      {"cut inside the header", [](PieBytes& p) { p.Cut(30); },
       "layer count 2, more than the 18 bytes left can hold at byte 8"},
      {"empty file", [](PieBytes& p) { p.Cut(0); },
       "the file ends inside the marker at the start of the file at byte 0"},
      {"cut inside the cells", [](PieBytes& p) { p.Cut(p.at["layer 2 cells"] + 6); },
       "layer 2: 2 x 1 cells, more than the 6 bytes left hold at byte 240"},
      {"cut before an object", [](PieBytes& p) { p.Cut(p.at["object 2"] + 2); },
       "the file ends inside the marker at the start of object 2 at byte 325"},
      {"cut inside an object header", [](PieBytes& p) { p.Cut(p.at["object 1"] + 20); },
       "the file ends inside the header of object 1 at byte 276"},
  };
  // Each case breaks a fresh sample and must match the whole error text, offset included.
  for (const Malformed& c : cases) {
    PieBytes pie = WritePie(SampleFile());
    c.breaks(pie);
    // Offsets used: object + 40 is the extra flag, after the marker and eight words. A cut at
    // object 1 + 20 fails at 276, where the file ends. Cutting at the class + 4 keeps Door without
    // its NUL.
    PieParse parse = ParsePieFile(pie.bytes);
    EXPECT_FALSE(parse.file) << c.what;
    EXPECT_EQ(parse.error, c.error) << c.what;
  }
}

TEST(PieFile, EveryShorterPrefixIsRefused) {
  PieBytes pie = WritePie(SampleFile());
  // For lengths 0 to 404 the counts promise more than any shorter prefix holds, and each error
  // must name a byte.
  for (size_t length = 0; length < pie.bytes.size(); ++length) {
    std::vector<uint8_t> cut(pie.bytes.begin(), pie.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    PieParse parse = ParsePieFile(cut);
    EXPECT_FALSE(parse.file) << length;
    EXPECT_NE(parse.error.find(" at byte "), std::string::npos) << length;
  }
}

}  // namespace
}  // namespace vorlax
