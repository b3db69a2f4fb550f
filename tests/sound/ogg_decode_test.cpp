#include "sound/ogg_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
