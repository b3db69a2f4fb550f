#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/image_write.h"
#include "graphics/tin_file.h"
#include "support/temp_folder.h"
#include "tinmake/tinmake_tool.h"

namespace vorlax {
namespace {

using Bytes = std::vector<uint8_t>;

// A TIN file put together word by word, as the format's tables lay it out.
class TinBytes {
 public:
  TinBytes& Int(int32_t value) {
    // Writes the word little-endian, lowest byte first, with shifts 0, 8, 16 and 24. Casting to
    // uint32_t first keeps the two's-complement bits of negative values, so -1 becomes FF FF FF FF
    // and -8 becomes F8 FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    return *this;
  }
  // Appends count copies of one word. The layouts below use it for runs of reserved words, such as
  // the 15 words in the header or the 13 in a part.
  TinBytes& Fill(int count, int32_t value) {
    for (int i = 0; i < count; ++i) Int(value);
    return *this;
  }
  // The same word opens the header, each animation, part, frame, the image table and each image
  // record, and it also closes the file. This holds in both expected layouts below.
  TinBytes& Marker() { return Int(0x74696E32); }
  // Copies the characters as they are, with no terminator added. Callers that need the NUL after a
  // name pass a std::string whose length counts it, such as std::string("ab", 3).
  TinBytes& Raw(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Embeds picture bytes unchanged, so the result can be compared with the bytes tinmake copies
  // into the file.
  TinBytes& Raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // Bytes build up in call order. Each method returns *this, so one chained expression lays out a
  // whole record.
  Bytes bytes;
};

// A 2 x 3 picture, and one of another size so the two differ.
Bytes SmallPng(int32_t width = 2, int32_t height = 3) {
  Picture32 picture;
  picture.width = width;
  picture.height = height;
  // i * 0x10203 makes the pixels differ from one another. The default 2 x 3 size gives 6 pixels,
  // numbered 0 to 5.
  for (int32_t i = 0; i < width * height; ++i) picture.pixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x10203));
  // Tests call SmallPng again to get the bytes they expect. Those comparisons assume EncodePng
  // gives the same bytes for the same picture.
  return EncodePng(picture);
}

// tinmake reads only a JPEG's signature, so a start-of-image marker, an APP0
// segment and the end marker stand for a picture.
Bytes SmallJpeg() {
  // These 22 bytes open with FF D8 and close with FF D9.
  return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00,
          0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9};
}

// A PNG signature and IHDR chunk of the given size, nothing more (the
// builder checks the header without decoding).
Bytes PngHeader(uint32_t width, uint32_t height) {
  // The 8-byte PNG signature comes first, then the chunk length 13 as a big-endian word, then the
  // chunk type.
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Width, then height, each as four bytes with the most significant byte first. For example, 4096
  // gives 00 00 10 00 and 65536 gives 00 01 00 00.
  for (uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  // Nine more bytes complete the header: depth 8, colour type 6, then zeros. The whole buffer is
  // 16 + 8 + 9 = 33 bytes.
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

// Each test runs with its temporary folder as the current folder. Relative paths in arguments and
// in descriptions therefore resolve inside that folder.
class TinmakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test before it changes folder if the temporary folder has no path.
    ASSERT_FALSE(folder_.path().empty());
    // Saved so TearDown can return to it, and later tests start from the folder they began in.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Clears the captured text first, because tests call Run several times and look at out_ and err_
  // for the last run only. The return value is the exit code: 0 on success, 1 for a refused input,
  // 2 for a bad command line.
  int Run(const std::vector<std::string>& args) {
    out_.clear();
    err_.clear();
    TinmakeOutput output;
    output.out = [this](const std::string& text) { out_ += text; };
    output.err = [this](const std::string& text) { err_ += text; };
    return RunTinmake(args, output);
  }
  // Turns the text into bytes and writes them through the byte overload.
  static void Write(const std::string& path, const std::string& text) { Write(path, Bytes(text.begin(), text.end())); }
  static void Write(const std::string& path, const Bytes& bytes) {
    std::filesystem::path p(path);
    // Creates parent folders, so a nested description such as art/walker.txt can be written before
    // anything else exists.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // trunc makes each write replace the file. The refusal loop rewrites d.txt, and a shorter case
    // must not leave the tail of a longer one behind.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty vector, so a
    // comparison fails instead of throwing.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static std::string ReadText(const std::string& path) {
    Bytes bytes = Read(path);
    return std::string(bytes.begin(), bytes.end());
  }

  testing::TempFolder folder_{"tinmake"};
  std::filesystem::path previous_;
  std::string out_;
  std::string err_;
};

// Two animations (one named, one with negative values), two parts, frames
// with and without bounds, spots in two slots, a PNG and a JPEG with flags.
const char kWalker[] =
    "# a walking character\n"
    "image 1 \"pics/walk1.png\"\n"
    "image 2 \"pics/sky.jpg\" id 70 flags 9   # dithered\n"
    "\n"
    "animation 10 origin 8 16 name \"walk\"\n"
    "  part 1 offset 0 0\n"
    "    frame 1 image 1 origin 0 0 bounds 0 0 16 32\n"
    "    frame 2 bounds -1 -2 15 30 image 2 origin 3 4\n"
    "  part 7 offset -5 6\n"
    "    frame 9 image none\n"
    "  spots 0\n"
    "    spot 0 0 4 4\n"
    "    spot 1 2 3 4\n"
    "  spots 256\n"
    "    spot -8 -9 10 0x7FFFFFFF\n"
    "animation -3 origin -1 -2\n"
    "\tpart -4\n"
    "\t\tframe -5 image 2 origin -6 -7\n";

// Puts both pictures that kWalker names under folder/pics, because tinmake looks for pictures
// relative to the description.
void WriteWalkerPictures(const std::string& folder) {
  std::filesystem::create_directories(folder + "/pics");
  std::ofstream(folder + "/pics/walk1.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(SmallPng().data()), static_cast<std::streamsize>(SmallPng().size()));
  Bytes jpeg = SmallJpeg();
  std::ofstream(folder + "/pics/sky.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
}

TEST_F(TinmakeTest, BuildsEveryFieldAsTheEngineReadsIt) {
  Write("art/walker.txt", kWalker);
  WriteWalkerPictures("art");
  // Pictures are found beside the description, not in the current folder.
  ASSERT_EQ(Run({"art/walker.txt"}), 0) << err_;
  // With no -o, the output takes the input's name with the .tin extension, in the same folder.
  Bytes tin = Read("art/walker.tin");
  // The file is read back through the engine's own parser, so every field is checked the way it
  // will be used.
  TinParse parse = ParseTinFile(tin);
  ASSERT_TRUE(parse.file) << parse.error.reason;
  const TinFile& file = *parse.file;

  ASSERT_EQ(file.animations.size(), 2u);
  const TinAnimation& walk = file.animations[0];
  EXPECT_EQ(walk.id, 10);
  EXPECT_EQ(walk.origin_x, 8);
  EXPECT_EQ(walk.origin_y, 16);
  EXPECT_EQ(walk.name, std::optional<std::string>("walk"));
  ASSERT_EQ(walk.parts.size(), 2u);
  EXPECT_EQ(walk.parts[0].id, 1);
  ASSERT_EQ(walk.parts[0].frames.size(), 2u);
  const TinFrame& f1 = walk.parts[0].frames[0];
  // The eight frame fields are compared as one vector: id, origin, image index, then left, top,
  // right and bottom.
  EXPECT_EQ(std::vector<int32_t>({f1.id, f1.origin_x, f1.origin_y, f1.image_index, f1.left, f1.top, f1.right, f1.bottom}),
            std::vector<int32_t>({1, 0, 0, 1, 0, 0, 16, 32}));
  // Clauses in another order give the same fields.
  const TinFrame& f2 = walk.parts[0].frames[1];
  EXPECT_EQ(std::vector<int32_t>({f2.id, f2.origin_x, f2.origin_y, f2.image_index, f2.left, f2.top, f2.right, f2.bottom}),
            std::vector<int32_t>({2, 3, 4, 2, -1, -2, 15, 30}));
  EXPECT_EQ(walk.parts[1].id, 7);
  EXPECT_EQ(walk.parts[1].offset_x, -5);
  EXPECT_EQ(walk.parts[1].offset_y, 6);
  ASSERT_EQ(walk.parts[1].frames.size(), 1u);
  EXPECT_EQ(walk.parts[1].frames[0].id, 9);
  // "image none" is stored as image index 0, which makes the listed images 1-based.
  EXPECT_EQ(walk.parts[1].frames[0].image_index, 0);
  ASSERT_EQ(walk.spot_lists.size(), 2u);
  EXPECT_EQ(walk.spot_lists[0].frame_index, 0);
  ASSERT_EQ(walk.spot_lists[0].spots.size(), 2u);
  EXPECT_EQ(walk.spot_lists[0].spots[1].left, 1);
  EXPECT_EQ(walk.spot_lists[0].spots[1].bottom, 4);
  // Slots 0 and 256 are both kept. 256 is the top of the accepted range.
  EXPECT_EQ(walk.spot_lists[1].frame_index, 256);
  ASSERT_EQ(walk.spot_lists[1].spots.size(), 1u);
  EXPECT_EQ(walk.spot_lists[1].spots[0].left, -8);
  EXPECT_EQ(walk.spot_lists[1].spots[0].top, -9);
  EXPECT_EQ(walk.spot_lists[1].spots[0].right, 10);
  // 0x7FFFFFFF is read as hex and kept as the largest int32.
  EXPECT_EQ(walk.spot_lists[1].spots[0].bottom, 0x7FFFFFFF);

  const TinAnimation& odd = file.animations[1];
  EXPECT_EQ(odd.id, -3);
  EXPECT_EQ(odd.origin_x, -1);
  EXPECT_EQ(odd.origin_y, -2);
  // An animation with no name clause has no name at all, not an empty one.
  EXPECT_FALSE(odd.name);
  ASSERT_EQ(odd.parts.size(), 1u);
  EXPECT_EQ(odd.parts[0].id, -4);
  // A part line with no offset clause stores an offset of 0.
  EXPECT_EQ(odd.parts[0].offset_x, 0);
  ASSERT_EQ(odd.parts[0].frames.size(), 1u);
  EXPECT_EQ(odd.parts[0].frames[0].origin_x, -6);
  EXPECT_TRUE(odd.spot_lists.empty());

  // The image id defaults to the image's number; the kind comes from the
  // picture's signature; the pictures are embedded byte for byte.
  ASSERT_EQ(file.images.size(), 2u);
  EXPECT_EQ(file.images[0].id, 1);
  // Kind 0 is a PNG and kind 1 a JPEG. With no flags clause the flags are 0.
  EXPECT_EQ(file.images[0].kind, 0);
  EXPECT_EQ(file.images[0].jpeg_flags, 0);
  EXPECT_EQ(file.images[1].id, 70);
  EXPECT_EQ(file.images[1].kind, 1);
  EXPECT_EQ(file.images[1].jpeg_flags, 9);
  // offset and length index into the whole .tin buffer, so slicing it must return the picture's
  // bytes unchanged.
  EXPECT_EQ(Bytes(tin.begin() + static_cast<std::ptrdiff_t>(file.images[0].offset),
                  tin.begin() + static_cast<std::ptrdiff_t>(file.images[0].offset + file.images[0].length)),
            SmallPng());
  EXPECT_EQ(Bytes(tin.begin() + static_cast<std::ptrdiff_t>(file.images[1].offset),
                  tin.begin() + static_cast<std::ptrdiff_t>(file.images[1].offset + file.images[1].length)),
            SmallJpeg());

  // Sizes from the layout: header 72; animation 10: 68 + "walk\0" 5 + 4,
  // part 1: 68 + 4 + 2 × 68, part 7: 68 + 4 + 68, spot lists 4 + (8 + 2 × 16)
  // + (8 + 16); animation -3: 68 + 4 + (68 + 4 + 68) + 4; images 8 + 2 × 68
  // + pictures; trailer 4.
  size_t expected = 72 + (68 + 5 + 4) + (68 + 4 + 2 * 68) + (68 + 4 + 68) + (4 + 40 + 24) +
                    (68 + 4 + 140 + 4) + (8 + 2 * 68) + SmallPng().size() + SmallJpeg().size() + 4;
  // The spot-list term 4 + 40 + 24 is 68 bytes, and part -4's 68 + 4 + 68 is the 140 inside
  // animation -3.
  EXPECT_EQ(tin.size(), expected);
}

TEST_F(TinmakeTest, WritesReservedFieldsAsZeroWordForWord) {
  Write("one.txt",
        "image 1 \"a.jpg\" id 5 flags 8\n"
        "animation 3 origin 1 2 name \"ab\"\n"
        "part 4 offset 5 6\n"
        "frame 7 image 1 origin 8 9 bounds 10 11 12 13\n"
        "spots 2\n"
        "spot 14 15 16 17\n");
  Write("a.jpg", SmallJpeg());
  ASSERT_EQ(Run({"-o", "one.tin", "one.txt"}), 0) << err_;
  TinBytes want;
  // The header holds the marker, version 2 (the only version the -d reader accepts below), 15
  // reserved zeros, then a 1 matching the one animation.
  want.Marker().Int(2).Fill(15, 0).Int(1);                          // header
  // The animation holds the marker, id 3, origin 1 2, a name flag of 1 and 12 reserved zeros, then
  // "ab" with its NUL for 3 bytes.
  want.Marker().Int(3).Int(1).Int(2).Int(1).Fill(12, 0).Raw(std::string("ab", 3));  // animation and its name
  // The leading 1 matches the animation's one part. It is the "+ 4" after the name in the walker's
  // size sum. The part itself is 17 words, or 68 bytes: marker, id, offset and 13 reserved words.
  want.Int(1).Marker().Int(4).Int(5).Int(6).Fill(13, 0);            // part
  // The 1 matches the part's one frame. The frame holds the marker, id 7, origin 8 9, image 1,
  // bounds 10 to 13 and 8 reserved words, which is 17 words again.
  want.Int(1).Marker().Int(7).Int(8).Int(9).Int(1).Int(10).Int(11).Int(12).Int(13).Fill(8, 0);  // frame
  // One spot list for frame slot 2 with one spot, 8 + 16 bytes after the list count.
  want.Int(1).Int(2).Int(1).Int(14).Int(15).Int(16).Int(17);        // one spot list
  want.Marker().Int(1);                                             // images
  // An image record is 17 words: marker, id 5, picture length, kind 1, four zeros, flags 8 and
  // eight zeros.
  want.Marker().Int(5).Int(static_cast<int32_t>(SmallJpeg().size())).Int(1).Fill(4, 0).Int(8).Fill(8, 0);
  // The picture bytes follow the records, and one marker word closes the file.
  want.Raw(SmallJpeg()).Marker();
  EXPECT_EQ(Read("one.tin"), want.bytes);
}

TEST_F(TinmakeTest, PrintingAndBuildingAgainGivesTheSameBytes) {
  Write("art/walker.txt",
        std::string(kWalker) +
            "image 3 \"pics/walk1.png\" id 0 kind 5\n"  // any kind but 1 is a PNG
            "animation 11 name \"\"\n"                  // an empty name is still a name
            "animation 12 name \"q\\\"\\\\\\x01\\xE9\"\n");
  WriteWalkerPictures("art");
  // A PNG, a JPEG and the extra kind-5 image are built first, then printed back with -d.
  ASSERT_EQ(Run({"art/walker.txt", "-o", "first.tin"}), 0) << err_;
  // -d with -o writes the description to that path and the pictures into the same folder. back/
  // does not exist beforehand.
  ASSERT_EQ(Run({"-d", "first.tin", "-o", "back/walker.txt"}), 0) << err_;
  // The printed file is expected to raise no warnings.
  EXPECT_TRUE(err_.empty()) << err_;
  // Pictures are written beside the printed description, named by id and kind.
  EXPECT_EQ(Read("back/image-1.png"), SmallPng());
  EXPECT_EQ(Read("back/image-70.jpg"), SmallJpeg());
  // Image 3 has id 0 and kind 5. It is written as a .png because only kind 1 is treated as JPEG.
  EXPECT_EQ(Read("back/image-0.png"), SmallPng());
  ASSERT_EQ(Run({"back/walker.txt", "-o", "second.tin"}), 0) << err_;
  // The round trip must keep every byte, including id 0, kind 5, the empty name and the escaped
  // name.
  EXPECT_EQ(Read("second.tin"), Read("first.tin"));
  // And the text printed from the rebuilt file is the same text.
  ASSERT_EQ(Run({"-d", "second.tin"}), 0) << err_;
  std::string printed = ReadText("back/walker.txt");
  // Both sides are compared from the first newline on. The first line names the .tin file that was
  // printed, and that differs between first.tin and second.tin.
  EXPECT_EQ(out_.substr(out_.find('\n')), printed.substr(printed.find('\n')));

  TinParse parse = ParseTinFile(Read("second.tin"));
  ASSERT_TRUE(parse.file);
  EXPECT_EQ(parse.file->images[2].kind, 5);
  EXPECT_EQ(parse.file->animations[2].name, std::optional<std::string>(""));
  // The escapes \", \\, \x01 and \xE9 in the description become single bytes in the stored name.
  EXPECT_EQ(parse.file->animations[3].name, std::optional<std::string>("q\"\\\x01\xE9"));
}

TEST_F(TinmakeTest, PrintsAHandWrittenFileWithOddValues) {
  // Reserved words filled with 0x55555555, a name flag of 3, negative ids
  // and origins, a frame naming image 7 of 1 and one naming image 0.
  auto make = [](int32_t reserved, int32_t has_name) {
    TinBytes tin;
    // Version 2 again, but with the 15 reserved header words set to the given value.
    tin.Marker().Int(2).Fill(15, reserved).Int(1);
    // A name flag of 3 is still printed as a name. "run" is followed by its NUL for 4 bytes.
    tin.Marker().Int(-100).Int(-20).Int(-30).Int(has_name).Fill(12, reserved).Raw(std::string("run", 4));
    tin.Int(1).Marker().Int(-1).Int(-2).Int(-3).Fill(13, reserved);
    // Two frames follow in this part.
    tin.Int(2);
    // Image 7 is named although only one image is listed. The printer keeps it and adds
    // allow-empty-frames.
    tin.Marker().Int(-9).Int(-4).Int(-5).Int(7).Int(-1).Int(-2).Int(3).Int(4).Fill(8, reserved);
    // Image 0 prints as "image none". The four zero bounds print no bounds clause, as the expected
    // text shows.
    tin.Marker().Int(2147483647).Int(0).Int(0).Int(0).Fill(4, 0).Fill(8, reserved);
    // One spot list for slot 17 with no spots prints as a bare "spots 17" line.
    tin.Int(1).Int(17).Int(0);
    tin.Marker().Int(1);
    // Image id -8 with kind 0 is written beside the text as image--8.png.
    tin.Marker().Int(-8).Int(static_cast<int32_t>(SmallPng().size())).Int(0).Fill(4, reserved).Int(0).Fill(8, reserved);
    tin.Raw(SmallPng()).Marker();
    return tin.bytes;
  };
  Write("hand.tin", make(0x55555555, 3));
  ASSERT_EQ(Run({"-d", "hand.tin", "-o", "out/hand.txt"}), 0) << err_;
  EXPECT_EQ(ReadText("out/hand.txt"),
            "# Sprite source printed by tinmake -d from hand.tin\n"
            "# Some frames name images that are not listed; they draw nothing.\n"
            "allow-empty-frames\n"
            "\n"
            "image 1 \"image--8.png\" id -8\n"
            "\n"
            "animation -100 origin -20 -30 name \"run\"\n"
            "  part -1 offset -2 -3\n"
            "    frame -9 image 7 origin -4 -5 bounds -1 -2 3 4\n"
            "    frame 2147483647 image none origin 0 0\n"
            "  spots 17\n");
  EXPECT_EQ(Read("out/image--8.png"), SmallPng());
  // Built again, the reserved words are 0 and the name flag 1.
  ASSERT_EQ(Run({"out/hand.txt", "-o", "again.tin"}), 0) << err_;
  // Building the printed text again writes 0 into every reserved word and 1 as the name flag, so
  // it matches make(0, 1).
  EXPECT_EQ(Read("again.tin"), make(0, 1));
}

// Each case is written to d.txt and built with no -o. An empty message means the case must build.
// Otherwise the run must fail with exactly that one line and write no d.tin.
TEST_F(TinmakeTest, RefusesWithTheFileLineAndReason) {
  Write("ok.png", SmallPng());
  // 4096 x 1 is one pixel wider than allowed, and 1 x 65536 is one taller. 4095 x 65535 is the
  // largest size accepted.
  Write("wide.png", PngHeader(4096, 1));
  Write("tall.png", PngHeader(1, 65536));
  Write("largest.png", PngHeader(4095, 65535));
  // This file has a .png name but neither signature, so it is refused as not a PNG or JPEG.
  Write("text.png", std::string("GIF89a not a picture"));
  Write("real.jpg", SmallJpeg());
  auto repeat = [](const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
  };
  std::string images;
  for (int i = 1; i <= 1001; ++i) images += "image " + std::to_string(i) + " \"ok.png\"\n";
  struct Case {
    std::string text;
    std::string message;  // empty: accepted
  };
  // A frame naming image 1. Cases add image lines or allow-empty-frames in front of it.
  const std::string frame = "animation 1\npart 1\nframe 1 image 1\n";
  const Case cases[] = {
      {"image 1 \"missing.png\"\n", "d.txt:1: image 1: cannot read the picture missing.png"},
      {"image 1 \"text.png\"\n", "d.txt:1: image 1: text.png: not a PNG or JPEG file"},
      {"image 1 \"ok.png\"\nimage 2 \"wide.png\"\n",
       "d.txt:2: image 2: wide.png: a PNG of 4096 x 1 pixels (the engine draws at most 4095 x 65535)"},
      {"image 1 \"tall.png\"\n", "d.txt:1: image 1: tall.png: a PNG of 1 x 65536 pixels (the engine draws at most 4095 x 65535)"},
      {"image 1 \"largest.png\"\n", ""},
      {"image 1 \"ok.png\" kind 1\n", "d.txt:1: image 1: ok.png: a PNG file stored as kind 1 (JPEG)"},
      {"image 1 \"real.jpg\" kind 0\n", "d.txt:1: image 1: real.jpg: a JPEG file stored as kind 0 (PNG)"},
      {repeat("animation 1\n", 257), "d.txt:257: animation 1: a sprite source holds at most 256 animations"},
      {repeat("animation 1\n", 256), ""},
      {"animation 4\n" + repeat("part 2\n", 101), "d.txt:102: part 2: animation 4 already has 100 parts, the most an animation keeps"},
      {"image 1 \"ok.png\"\nanimation 4\npart 5\n" + repeat("frame 1 image 1\n", 257),
       "d.txt:260: frame 1: part 5 of animation 4 already has 256 frames, the most a part keeps"},
      {"animation 4\nspots 3\n" + repeat("spot 0 0 1 1\n", 33), "d.txt:35: a spot list holds at most 32 spots (frame slot 3)"},
      {"animation 4\nspots 3\n" + repeat("spot 0 0 1 1\n", 32), ""},
      {images, "d.txt:1001: image 1001: a sprite source holds at most 1000 images"},
      {"animation 4\nspots 257\n", "d.txt:2: spots for frame slot 257: the slots are 0 to 256"},
      {"animation 4\nspots -1\n", "d.txt:2: spots for frame slot -1: the slots are 0 to 256"},
      {"image 1 \"ok.png\"\n" + frame + "frame 2 image 2\n",
       "d.txt:5: frame 2 of part 1 of animation 1 names image 2, but 1 image is listed (write \"image none\" for a "
       "frame without a picture, or allow-empty-frames to keep it)"},
      {frame, "d.txt:3: frame 1 of part 1 of animation 1 names image 1, but 0 images are listed (write \"image none\" "
              "for a frame without a picture, or allow-empty-frames to keep it)"},
      {"allow-empty-frames\n" + frame, ""},
      {"image 1 \"ok.png\"\nanimation 1\npart 1\nframe 1 image 0\n",
       "d.txt:4: frame 1 of part 1 of animation 1 names image 0, but 1 image is listed (write \"image none\" for a "
       "frame without a picture, or allow-empty-frames to keep it)"},
      {"animation 1 name \"a\\x00b\"\n", "d.txt:1: the name of animation 1 holds a NUL byte, which would end it early"},
      {"image 1 \"ok\\x00.png\"\n", "d.txt:1: the file name of image 1 holds a NUL byte"},
      {"image 2 \"ok.png\"\n",
       "d.txt:1: image 2 where image 1 comes next: image lines are numbered 1, 2, 3, ... in order, and frames name "
       "images by that number"},
      {"\n# nothing yet\nsprite 1\n",
       "d.txt:3: unknown line \"sprite\" (expected animation, part, frame, spots, spot, image or allow-empty-frames)"},
      {"animation 1 origin 1 2 size 3\n", "d.txt:1: unexpected \"size\" on an animation line (expected origin, name)"},
      {"animation 1 origin 1\n", "d.txt:1: \"origin\" wants 2 numbers"},
      {"animation 1 origin 1 2 origin 3 4\n", "d.txt:1: \"origin\" given twice"},
      {"animation x1\n", "d.txt:1: the animation id: \"x1\" is not a number"},
      {"animation 2147483648\n", "d.txt:1: the animation id: 2147483648 is out of range (-2147483648 to 2147483647)"},
      {"animation -2147483648 origin 0xFFFFFFFF 0\n", ""},
      {"\xEF\xBB\xBF" "animation 1\r\npart 1\r\n", ""},  // a byte-order mark and CR LF line ends
      {"animation 1 name walk\n", "d.txt:1: \"name\" wants a quoted text"},
      {"animation 1 name \"walk\n", "d.txt:1: a quoted text without its closing \""},
      {"part 1\n", "d.txt:1: a part outside an animation (start one with \"animation ID\")"},
      {"animation 1\nframe 1 image none\n", "d.txt:2: a frame outside a part (start one with \"part ID\")"},
      {"animation 1\npart 1\nspots 0\nframe 1 image none\n", "d.txt:4: a frame outside a part (start one with \"part ID\")"},
      {"animation 1\nspot 1 2 3 4\n", "d.txt:2: a spot outside a spot list (start one with \"spots SLOT\")"},
      {"animation 1\nspots 0\nspot 1 2 3\n", "d.txt:3: a spot is four numbers: left top right bottom"},
      {"animation 1\npart 1\nframe 1 origin 0 0\n",
       "d.txt:3: frame 1 needs its picture: \"image N\" (the Nth image line) or \"image none\""},
      {"animation 1\npart 1\nframe 1 image none image none\n", "d.txt:3: \"image\" given twice"},
      {"image 1 ok.png\n", "d.txt:1: image 1 wants its picture file as a quoted name"},
  };
  for (const Case& c : cases) {
    Write("d.txt", c.text);
    // Removing any earlier d.tin makes the exists checks see only this case's output.
    std::filesystem::remove("d.tin");
    int code = Run({"d.txt"});
    if (c.message.empty()) {
      // Long generated texts are cut to 200 characters in the failure message.
      EXPECT_EQ(code, 0) << c.text.substr(0, 200) << err_;
      EXPECT_TRUE(std::filesystem::exists("d.tin"));
    } else {
      EXPECT_EQ(code, 1) << c.message;
      // The whole of err_ must be the message plus one newline, with nothing else printed.
      EXPECT_EQ(err_, c.message + "\n");
      // Nothing is written when the description is refused.
      EXPECT_FALSE(std::filesystem::exists("d.tin")) << c.message;
    }
  }
}

TEST_F(TinmakeTest, RefusesBadCommandLinesAndUnreadableSources) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string first_line;
  };
  // A header written with version 1 instead of 2, so -d refuses it.
  Write("bad.tin", TinBytes().Marker().Int(1).Fill(15, 0).Int(0).bytes);
  // With no -o, building x.tin would write x.tin over itself, so this is refused with code 2.
  Write("x.tin", std::string("anything"));
  const Case cases[] = {
      {{}, 2, "tinmake: no input file"},
      {{"a.txt", "b.txt"}, 2, "tinmake: one input file at a time"},
      {{"-q", "a.txt"}, 2, "tinmake: unknown option -q"},
      {{"a.txt", "-o"}, 2, "tinmake: -o needs a file name"},
      {{"nowhere.txt"}, 1, "tinmake: cannot read nowhere.txt"},
      {{"x.tin"}, 2, "tinmake: x.tin would be written over its own description; give -o"},
      {{"-d", "bad.tin"}, 1, "tinmake: bad.tin: not a sprite source the engine reads: version 1 (only 2 is read) (at byte 68)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.first_line;
    // Only the first line of err_ is compared, so text printed after it does not affect these
    // cases.
    EXPECT_EQ(err_.substr(0, err_.find('\n')), c.first_line);
  }
  // --help exits with 0 and prints the usage to out_, not err_.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("tinmake -d IN.tin"), std::string::npos);
}

}  // namespace
}  // namespace vorlax
