/*
 * Checks CheckPackedImage against two hand-written blobs: one alpha-encoded row of 10 pixels and a
 * 3 × 2 opaque image. Each is changed by one damage from a table that says whether the result must
 * still be accepted. Refusals must give an error starting with the shared prefix.
 * SurfaceFromPackedBlob must copy an accepted blob into a packed surface and, on refusal, leave
 * the surface empty and marked bad.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/image_pack.h"
#include "graphics/image_test_support.h"

namespace vorlax {
namespace {

// One 10-pixel row, written out by hand: 1 clear, a quad, an opaque single,
// levels 2 and 29, 2 clear. Singles at 12, quads at 24, 32 bytes.
std::vector<uint8_t> AlphaBlob() {
  // Opcodes 4 and 6 skip 1 and 2 pixels, 2 is a quad, 1 is a single, and 71 and 125 are levels 2
  // and 29 by 2a + 67: 1 + 4 + 1 + 1 + 1 + 2 = 10 pixels. Record offsets count from the record's
  // start at byte 12.
  return {
      0x02, 0x01, 0x34, 0x12, 4, 0, 0, 0, 10, 0, 1, 0,  // header
      32, 0, 12, 0, 24, 0,                              // row record
      4, 2, 1, 71, 125, 6,                              // opcodes at 18
      0x11, 0x11, 0x22, 0x22, 0x33, 0x33,               // singles at 24
      0, 0, 0, 0, 0, 0,                                 // padding
      1, 0, 2, 0, 3, 0, 4, 0,                           // quad at 36
  };
}

// 3 × 2 opaque, pitch 8.
std::vector<uint8_t> OpaqueBlob() {
  // Pitch 8 is width 3 × 2 = 6 rounded up to a multiple of 4.
  std::vector<uint8_t> blob = {0x02, 0x00, 0x35, 0x02, 8, 0, 0, 0, 3, 0, 2, 0, 8, 0, 0, 0};
  // Two rows of 8 bytes follow, and their value does not matter to the check.
  blob.resize(16 + 16, 0x55);
  return blob;
}

void Set16(std::vector<uint8_t>& blob, size_t at, uint32_t value) {
  blob[at] = static_cast<uint8_t>(value);
  blob[at + 1] = static_cast<uint8_t>(value >> 8);
}

struct Damage {
  const char* name;
  bool alpha;  // which blob the damage is done to
  std::function<void(std::vector<uint8_t>&)> change;
  bool accepted;
};

TEST(CheckPackedImage, TableOfDamages) {
  // Byte 19 is the quad opcode, so 4 makes it a 1-pixel skip and the row covers only 7 pixels.
  // Byte 20 is the single, so 2 asks for a second quad. Byte 23 becomes a 126-pixel skip, past the
  // width. A singles offset of 10 falls among the opcodes at record bytes 6 to 11.
  const Damage damages[] = {
      {"alpha blob as made", true, [](auto&) {}, true},
      {"opaque blob as made", false, [](auto&) {}, true},
      {"unknown magic", true, [](auto& b) { b[0] = 0x03; }, false},
      {"alpha header count not 4", true, [](auto& b) { b[4] = 8; }, false},
      {"opaque header count not 8", false, [](auto& b) { b[4] = 4; }, false},
      {"zero width", true, [](auto& b) { Set16(b, 8, 0); }, false},
      {"zero height", false, [](auto& b) { Set16(b, 10, 0); }, false},
      {"width over 4095", false, [](auto& b) { Set16(b, 8, 4096); }, false},
      {"opaque pitch not width × 2 rounded to 4", false, [](auto& b) { Set16(b, 12, 6); }, false},
      {"opaque rows cut short", false, [](auto& b) { b.pop_back(); }, false},
      {"opaque with bytes after the rows", false, [](auto& b) { b.push_back(0); }, true},
      {"alpha row cut short", true, [](auto& b) { b.pop_back(); }, false},
      {"alpha row header cut short", true, [](auto& b) { b.resize(15); }, false},
      {"second row missing", true, [](auto& b) { Set16(b, 10, 2); }, false},
      {"row length below 8", true, [](auto& b) { Set16(b, 12, 6); }, false},
      {"row length past the data", true, [](auto& b) { Set16(b, 12, 40); }, false},
      {"row length's unused high bits are ignored", true, [](auto& b) { Set16(b, 12, 0x6000 | 32); }, true},
      {"odd singles offset", true, [](auto& b) { Set16(b, 14, 13); }, false},
      {"quads offset not a multiple of 8", true, [](auto& b) { Set16(b, 16, 28); }, false},
      {"singles offset past quads offset", true, [](auto& b) { Set16(b, 14, 26); }, false},
      {"quads offset past the row", true, [](auto& b) { Set16(b, 16, 40); }, false},
      {"singles offset inside the opcodes", true, [](auto& b) { Set16(b, 14, 10); }, false},
      {"opcodes cover less than the width", true, [](auto& b) { b[19] = 4; }, false},
      {"a quad more than the quad list holds", true, [](auto& b) { b[20] = 2; }, false},
      {"singles list shorter than the singles", true,
       [](auto& b) {
         Set16(b, 16, 16);  // quads at 16: room for 2 singles, 3 needed
       },
       false},
      {"opcode 0 is an opaque pixel", true, [](auto& b) { b[20] = 0; }, true},
      {"a last run past the width", true, [](auto& b) { b[23] = 254; }, true},
      {"too short for a header", true, [](auto& b) { b.resize(11); }, false},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> blob = d.alpha ? AlphaBlob() : OpaqueBlob();
    d.change(blob);
    std::string error;
    EXPECT_EQ(CheckPackedImage(blob, &error), d.accepted) << d.name << ": " << error;
    if (!d.accepted) {
      EXPECT_NE(error.find("packed image: "), std::string::npos) << d.name;
    }
  }
}

TEST(SurfaceFromPackedBlob, CopiesACheckedBlob) {
  std::vector<uint8_t> blob = AlphaBlob();
  Surface surface;
  ASSERT_TRUE(SurfaceFromPackedBlob(surface, blob));
  EXPECT_EQ(surface.storage, SurfaceStorage::kPacked);
  EXPECT_EQ(surface.width, 10);
  EXPECT_EQ(surface.height, 1);
  // Pitch 20 is width 10 × 2; the alpha blob itself stores no pitch.
  EXPECT_EQ(surface.pitch, 20);
  EXPECT_EQ(surface.packed_size, static_cast<int32_t>(blob.size()));
  EXPECT_EQ(std::vector<uint8_t>(surface.pixels, surface.pixels + surface.packed_size), blob);
  // The surface owns a copy, not the caller's bytes.
  EXPECT_NE(surface.pixels, blob.data());
  EXPECT_EQ(surface.bad, 0);
}

TEST(SurfaceFromPackedBlob, RefusesADamagedBlob) {
  Surface surface;
  // The surface is filled first, so the refusal can be seen to clear the earlier pixels.
  ASSERT_TRUE(SurfaceFromPackedBlob(surface, OpaqueBlob()));
  std::vector<uint8_t> blob = AlphaBlob();
  blob[19] = 4;
  std::string error;
  EXPECT_FALSE(SurfaceFromPackedBlob(surface, blob, &error));
  EXPECT_NE(error.find("too few opcodes"), std::string::npos) << error;
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_NE(surface.bad, 0);
}

}  // namespace
}  // namespace vorlax
