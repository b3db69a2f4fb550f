#include "sound/vorbis_setup_check.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <vector>

#include "sound/ogg_decode.h"
#include "sound/ogg_test_encoder.h"
#include "sound/sound_test_support.h"

namespace vorlax {
namespace {

// Packs values from the least significant bit of each byte, as Vorbis does.
class BitWriter {
 public:
  BitWriter& Put(uint64_t value, int count) {
    for (int i = 0; i < count; ++i, ++bit_) {
      if (bit_ % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(1 << (bit_ % 8));
    }
    return *this;
  }
  std::vector<uint8_t> bytes;

 private:
  size_t bit_ = 0;
};

// A setup header's start: type 5, "vorbis", the codebook count less one.
BitWriter SetupHeader(int codebooks) {
  BitWriter writer;
  writer.Put(5, 8);
  for (char c : std::string("vorbis")) writer.Put(static_cast<uint8_t>(c), 8);
  writer.Put(static_cast<uint64_t>(codebooks - 1), 8);
  return writer;
}

void Codebook(BitWriter& writer, int dimensions, int entries) {
  writer.Put(0x564342, 24).Put(static_cast<uint64_t>(dimensions), 16).Put(static_cast<uint64_t>(entries), 24);
}

// Unordered, not sparse: a 5-bit length for every entry.
void PlainLengths(BitWriter& writer, int entries) {
  writer.Put(0, 1).Put(0, 1);
  for (int i = 0; i < entries; ++i) writer.Put(3, 5);
}

// A lookup of the given type with 3-bit values.
void Lookup(BitWriter& writer, int type, int values) {
  writer.Put(static_cast<uint64_t>(type), 4).Put(0, 32).Put(0, 32).Put(2, 4).Put(0, 1);
  for (int i = 0; i < values; ++i) writer.Put(5, 3);
}

TEST(VorbisSetupCheck, FindsAZeroDimensionCodebookAfterOthersOfEveryKind) {
  BitWriter writer = SetupHeader(5);
  Codebook(writer, 2, 9);  // lookup type 1: 3 values, as 3² <= 9 < 4²
  PlainLengths(writer, 9);
  Lookup(writer, 1, 3);
  Codebook(writer, 3, 4);  // lookup type 2: 4 × 3 values
  PlainLengths(writer, 4);
  Lookup(writer, 2, 12);
  Codebook(writer, 1, 6);  // sparse: lengths only for the used entries
  writer.Put(0, 1).Put(1, 1);
  for (int i = 0; i < 6; ++i) {
    writer.Put(i % 2, 1);
    if (i % 2) writer.Put(4, 5);
  }
  writer.Put(0, 4);
  Codebook(writer, 1, 5);  // ordered: a first length, then counts of entries per length
  writer.Put(1, 1).Put(2, 5).Put(2, 3).Put(3, 2);
  writer.Put(0, 4);
  BitWriter fine = writer;
  Codebook(writer, 0, 4);
  EXPECT_TRUE(SetupHeaderHasZeroDimensionCodebook(writer.bytes));

  // The same header with a last codebook of one dimension is fine.
  Codebook(fine, 1, 4);
  PlainLengths(fine, 4);
  fine.Put(0, 4);
  EXPECT_FALSE(SetupHeaderHasZeroDimensionCodebook(fine.bytes));
}

TEST(VorbisSetupCheck, LeavesHeadersItCannotReadToTheLibrary) {
  BitWriter wrong_sync = SetupHeader(1);
  wrong_sync.Put(0x123456, 24).Put(0, 16);
  EXPECT_FALSE(SetupHeaderHasZeroDimensionCodebook(wrong_sync.bytes));
  BitWriter cut = SetupHeader(2);
  Codebook(cut, 1, 100);  // its lengths are missing
  EXPECT_FALSE(SetupHeaderHasZeroDimensionCodebook(cut.bytes));
  EXPECT_FALSE(SetupHeaderHasZeroDimensionCodebook(std::vector<uint8_t>{5, 'v', 'o'}));
  EXPECT_FALSE(SetupHeaderHasZeroDimensionCodebook(std::vector<uint8_t>{}));
}

TEST(VorbisSetupCheck, EncodedStreamsPass) {
  EXPECT_FALSE(HasZeroDimensionCodebook(testing::Fixture("tone_stereo_22050.ogg")));
  EXPECT_FALSE(HasZeroDimensionCodebook(testing::Fixture("tone_mono_11025.ogg")));
  EXPECT_FALSE(HasZeroDimensionCodebook(testing::EncodeOgg(2, 44100, 4096, 0.9f)));
  EXPECT_FALSE(HasZeroDimensionCodebook(testing::EncodeOgg(1, 8000, 4096, -0.1f)));
}

TEST(VorbisSetupCheck, StreamWithAZeroDimensionCodebookIsRefusedBeforeDecoding) {
  // The stereo fixture with its first codebook's dimensions set to 0 and the
  // page's checksum made right again.
  std::vector<uint8_t> bytes = testing::Fixture("tone_stereo_22050.ogg");
  std::vector<size_t> pages = testing::PageStarts(bytes);
  ASSERT_GE(pages.size(), 3u);
  const uint8_t kSetup[] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
  auto found = std::search(bytes.begin() + static_cast<ptrdiff_t>(pages[1]), bytes.end(), std::begin(kSetup),
                           std::end(kSetup));
  ASSERT_NE(found, bytes.end());
  size_t setup = static_cast<size_t>(found - bytes.begin());
  ASSERT_LT(setup + 13, pages[2]);
  bytes[setup + 11] = 0;  // after the type, "vorbis", the count and the sync pattern
  bytes[setup + 12] = 0;
  size_t header = 27 + bytes[pages[1] + 26];
  ogg_page page{&bytes[pages[1]], static_cast<long>(header), &bytes[pages[1] + header],
                static_cast<long>(pages[2] - pages[1] - header)};
  ogg_page_checksum_set(&page);

  EXPECT_TRUE(HasZeroDimensionCodebook(bytes));
  Pcm pcm;
  std::string reason;
  EXPECT_FALSE(DecodeOgg(bytes, pcm, &reason));
  EXPECT_EQ(reason, "a codebook of no dimensions");
}

}  // namespace
}  // namespace vorlax
