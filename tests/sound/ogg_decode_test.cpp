#include "sound/ogg_decode.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/ogg_test_encoder.h"
#include "sound/sound_test_support.h"

namespace vorlax {
namespace {

using testing::Fixture;

std::vector<uint8_t> Joined(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<uint8_t> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

struct FixtureCase {
  const char* ogg;
  const char* raw;
  int channels;
  uint32_t rate;
};

class OggDecodeFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(OggDecodeFixture, MatchesTheReferenceDecoderSampleForSample) {
  Pcm pcm;
  std::string reason;
  ASSERT_TRUE(DecodeOgg(Fixture(GetParam().ogg), pcm, &reason)) << reason;
  EXPECT_EQ(pcm.bits, 16);
  EXPECT_EQ(pcm.channels, GetParam().channels);
  EXPECT_EQ(pcm.rate, GetParam().rate);
  std::vector<uint8_t> expected = Fixture(GetParam().raw);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(pcm.bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OggDecodeFixture,
                         ::testing::Values(FixtureCase{"tone_stereo_22050.ogg", "tone_stereo_22050.raw", 2, 22050},
                                           FixtureCase{"tone_mono_11025.ogg", "tone_mono_11025.raw", 1, 11025}));

TEST(OggDecode, ChainedStreamEndsWhereTheFormatChanges) {
  const auto stereo = Fixture("tone_stereo_22050.ogg");
  const auto mono = Fixture("tone_mono_11025.ogg");
  Pcm pcm;
  ASSERT_TRUE(DecodeOgg(Joined(stereo, mono), pcm));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 22050u);
  EXPECT_EQ(pcm.bytes, Fixture("tone_stereo_22050.raw"));

  ASSERT_TRUE(DecodeOgg(Joined(mono, stereo), pcm));
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_EQ(pcm.bytes, Fixture("tone_mono_11025.raw"));
}

TEST(OggDecode, NotOggFailsCleanly) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'O', 'g', 'g', 'S'}, std::vector<uint8_t>(300, 0x41),
        testing::Wav16(1, 44100, testing::Samples16({1, 2, 3, 4, 5, 6, 7, 8}))}) {
    Pcm pcm;
    std::string reason;
    EXPECT_FALSE(DecodeOgg(bytes, pcm, &reason));
    EXPECT_FALSE(reason.empty());
  }
}

// A longer stream, in many pages, and its complete decoding.
class OggDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stream_ = new std::vector<uint8_t>(testing::EncodeOgg(1, 22050, 4 * 22050));
    full_ = new Pcm;
    ASSERT_TRUE(DecodeOgg(*stream_, *full_));
    ASSERT_EQ(full_->Frames(), 4u * 22050);
    pages_ = new std::vector<size_t>(testing::PageStarts(*stream_));
    // Two header pages, then at least four of audio.
    ASSERT_GE(pages_->size(), 6u);
  }
  static void TearDownTestSuite() {
    delete stream_;
    delete full_;
    delete pages_;
  }

  static std::vector<uint8_t> Slice(size_t from, size_t to) {
    return std::vector<uint8_t>(stream_->begin() + static_cast<ptrdiff_t>(from),
                                stream_->begin() + static_cast<ptrdiff_t>(to));
  }
  // The result is the complete decoding cut short somewhere.
  static void ExpectPrefix(const Pcm& pcm) {
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, 22050u);
    ASSERT_LE(pcm.bytes.size(), full_->bytes.size());
    EXPECT_TRUE(std::equal(pcm.bytes.begin(), pcm.bytes.end(), full_->bytes.begin()));
  }

  static std::vector<uint8_t>* stream_;
  static Pcm* full_;
  static std::vector<size_t>* pages_;
};
std::vector<uint8_t>* OggDamage::stream_ = nullptr;
Pcm* OggDamage::full_ = nullptr;
std::vector<size_t>* OggDamage::pages_ = nullptr;

TEST_F(OggDamage, TruncatedStreamsEndWithWhatWasDecoded) {
  const std::vector<size_t>& pages = *pages_;
  std::vector<size_t> cuts = {1, 27, pages[1] + 10, pages[2], pages[3] + 100, pages[pages.size() - 2] + 1,
                              stream_->size() - 1};
  size_t partial = 0;
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Pcm pcm;
    if (!DecodeOgg(Slice(0, cut), pcm)) continue;
    ExpectPrefix(pcm);
    if (pcm.Frames() < full_->Frames()) ++partial;
  }
  // Cut after some audio pages, the audio before the cut is there.
  Pcm pcm;
  ASSERT_TRUE(DecodeOgg(Slice(0, pages[4] + 50), pcm));
  ExpectPrefix(pcm);
  EXPECT_GT(pcm.Frames(), 0u);
  EXPECT_LT(pcm.Frames(), full_->Frames());
  EXPECT_GE(partial, 1u);
}

TEST_F(OggDamage, CorruptedPageIsSkipped) {
  std::vector<uint8_t> damaged = *stream_;
  const size_t page = (*pages_)[3];
  for (size_t i = page + 200; i < page + 260; ++i) damaged[i] ^= 0xA5;
  Pcm pcm;
  ASSERT_TRUE(DecodeOgg(damaged, pcm));
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_LT(pcm.Frames(), full_->Frames());
  // What lies before the damaged page decodes as before.
  ASSERT_GT(pcm.Frames(), 1024u);
  EXPECT_TRUE(std::equal(pcm.bytes.begin(), pcm.bytes.begin() + 2048, full_->bytes.begin()));
}

TEST_F(OggDamage, StreamThatKeepsReportingHolesEndsWithWhatWasDecoded) {
  const std::vector<size_t>& pages = *pages_;
  const uint32_t serial = 7;
  auto with_holes = [&](int hole_pages) {
    std::vector<uint8_t> bytes = Slice(0, pages[3]);  // headers and two audio pages
    for (int i = 0; i < hole_pages; ++i) {
      std::vector<uint8_t> hole = testing::FragmentPage(serial, 1000 + 2 * static_cast<uint32_t>(i));
      bytes.insert(bytes.end(), hole.begin(), hole.end());
    }
    std::vector<uint8_t> rest = Slice(pages[3], stream_->size());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
  };
  Pcm before;
  ASSERT_TRUE(DecodeOgg(Slice(0, pages[3]), before));

  // More holes in a row than are retried: decoding ends after the audio
  // before them.
  Pcm pcm;
  ASSERT_TRUE(DecodeOgg(with_holes(kMaxOggHoleRetries * 3), pcm));
  ExpectPrefix(pcm);
  EXPECT_LE(pcm.Frames(), before.Frames() + 2048);
  EXPECT_GT(pcm.Frames(), 0u);

  // A few holes are passed over and the audio after them decoded.
  Pcm few;
  ASSERT_TRUE(DecodeOgg(with_holes(kMaxOggHoleRetries / 4), few));
  EXPECT_GT(few.Frames(), pcm.Frames() + 4096);
}

TEST(OggDecode, LinkWhoseDecoderCannotBeSetUpEndsDecoding) {
  // One changed byte in the stereo fixture's codebooks (offset 825, found by
  // the fuzz target) gives a Huffman tree libvorbis refuses when it sets up
  // the decoder. Asked again, libvorbis would set up from the books it left
  // empty and divide by zero; decoding must stop at the first refusal.
  std::vector<uint8_t> bytes = Fixture("tone_stereo_22050.ogg");
  std::vector<size_t> pages = testing::PageStarts(bytes);
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(bytes[825], 0x78);
  bytes[825] = 0x7C;
  size_t header = 27 + bytes[pages[1] + 26];
  ogg_page page{&bytes[pages[1]], static_cast<long>(header), &bytes[pages[1] + header],
                static_cast<long>(pages[2] - pages[1] - header)};
  ogg_page_checksum_set(&page);
  Pcm pcm;
  std::string reason;
  EXPECT_FALSE(DecodeOgg(bytes, pcm, &reason));
  EXPECT_EQ(reason, "nothing decoded");
}

struct SeekCase {
  int64_t start;
  int64_t offset;
  int origin;
  int64_t expected;  // the position after, or -1 for a refusal
};

class OggMemorySeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(OggMemorySeek, MovesWithinTheDataOrRefuses) {
  const uint8_t data[10] = {};
  OggMemoryCursor cursor{data, sizeof data, static_cast<size_t>(GetParam().start)};
  int result = cursor.Seek(GetParam().offset, GetParam().origin);
  if (GetParam().expected < 0) {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(cursor.Tell(), GetParam().start);  // left where it was
  } else {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(cursor.Tell(), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Origins, OggMemorySeek,
    ::testing::Values(SeekCase{4, 0, SEEK_SET, 0}, SeekCase{4, 7, SEEK_SET, 7}, SeekCase{4, 10, SEEK_SET, 10},
                      SeekCase{4, 11, SEEK_SET, -1}, SeekCase{4, -1, SEEK_SET, -1},
                      SeekCase{4, 3, SEEK_CUR, 7}, SeekCase{4, -4, SEEK_CUR, 0}, SeekCase{4, -5, SEEK_CUR, -1},
                      SeekCase{4, 6, SEEK_CUR, 10}, SeekCase{4, 7, SEEK_CUR, -1},
                      // From the end the offset counts back with its own sign.
                      SeekCase{4, 0, SEEK_END, 10}, SeekCase{4, -3, SEEK_END, 7}, SeekCase{4, -10, SEEK_END, 0},
                      SeekCase{4, 3, SEEK_END, -1}, SeekCase{4, -11, SEEK_END, -1},
                      SeekCase{4, INT64_MIN, SEEK_CUR, -1}, SeekCase{4, INT64_MAX, SEEK_END, -1},
                      SeekCase{4, 0, 7, -1}));

TEST(OggMemoryRead, CopiesWhatIsLeftAndNothingPastTheEnd) {
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  OggMemoryCursor cursor{data, sizeof data, 0};
  uint8_t out[8] = {};
  EXPECT_EQ(cursor.Read(out, 2, 2), 4u);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(cursor.Read(out, 1, 8), 2u);  // only two are left
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(cursor.Read(out, 1, 8), 0u);
  cursor.position = 3;
  // A count whose product with the size does not fit still gets what is left.
  EXPECT_EQ(cursor.Read(out, 4, SIZE_MAX / 2), 3u);
  EXPECT_EQ(cursor.Tell(), 6);
}

}  // namespace
}  // namespace vorlax
