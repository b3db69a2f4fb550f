/*
 * Tests for DecodeWav, in two parameterized suites. The good files must decode to the exact format
 * fields and sample bytes. The bad files must fail and give a non-empty reason. Each file is built
 * from chunks with the shared Wav and Chunk helpers, and each case's name becomes its test name
 * through the lambda given to INSTANTIATE_TEST_SUITE_P. Together the cases fix how the decoder
 * walks a file: chunks back to back, the RIFF header unread, only whole frames kept, and every
 * size checked against the end of the file.
 */
#include "sound/wav_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_test_support.h"

namespace vorlax {
namespace {

using testing::Chunk;
using testing::FormatBody;
using testing::Samples16;
using testing::Wav;

// Eight 16-bit samples alternating left and right make 16 bytes. That is exactly the size at which
// a data chunk is taken rather than skipped, as the stereo16 case shows.
const std::vector<uint8_t> kFourStereoFrames = Samples16({1, -1, 2, -2, 3, -3, 4, -4});

// One well-formed case. The name is used as the test name, so it may hold only letters, digits and
// underscores. The rest is the file and the format and bytes it must decode to.
struct GoodWav {
  const char* name;
  std::vector<uint8_t> file;
  int bits, channels;
  uint32_t rate;
  std::vector<uint8_t> samples;
};

class WavDecodeGood : public ::testing::TestWithParam<GoodWav> {};

TEST_P(WavDecodeGood, GivesTheFormatAndTheSamples) {
  const GoodWav& wav = GetParam();
  Pcm pcm;
  std::string reason;
  ASSERT_TRUE(DecodeWav(wav.file, pcm, &reason)) << reason;
  EXPECT_EQ(pcm.bits, wav.bits);
  EXPECT_EQ(pcm.channels, wav.channels);
  EXPECT_EQ(pcm.rate, wav.rate);
  // The sample bytes are compared whole, so any kept partial frame or trailing byte would make the
  // vectors differ.
  EXPECT_EQ(pcm.bytes, wav.samples);
}

// Overwrites the 12-byte RIFF header. Both the text and the file must hold at least 12 bytes; "not
// a header" is exactly 12 characters.
std::vector<uint8_t> WithHeader(const char* header, std::vector<uint8_t> file) {
  std::copy(header, header + 12, file.begin());
  return file;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

INSTANTIATE_TEST_SUITE_P(
    Files, WavDecodeGood,
    ::testing::Values(
        GoodWav{"stereo16", Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", kFourStereoFrames)}), 16,
                2, 44100, kFourStereoFrames},
        GoodWav{"mono8_after_a_list_chunk",
                Wav({Chunk("fmt ", FormatBody(1, 1, 11025, 8)), Chunk("LIST", Bytes({'I', 'N', 'F', 'O'})),
                     Chunk("data", std::vector<uint8_t>(16, 0x80))}),
                8, 1, 11025, std::vector<uint8_t>(16, 0x80)},
        GoodWav{"format_body_longer_than_16",
                Wav({Chunk("fmt ", FormatBody(1, 2, 22050, 16, 2)), Chunk("data", kFourStereoFrames)}), 16, 2,
                22050, kFourStereoFrames},
        // 18 bytes hold four whole stereo frames: the rest is left out.
        GoodWav{"partial_last_frame",
                Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 16)),
                     Chunk("data", [] {
                       // Adds 2 bytes, making 18 in all. A stereo 16-bit frame is 2 × 2 = 4 bytes,
                       // and 18 / 4 gives 4 whole frames with 2 bytes over.
                       auto bytes = kFourStereoFrames;
                       bytes.insert(bytes.end(), {9, 9});
                       return bytes;
                     }())}),
                16, 2, 44100, kFourStereoFrames},
        // A data chunk under 16 bytes is skipped like any unknown chunk.
        GoodWav{"short_data_chunk_skipped",
                Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", Bytes({7, 7, 7, 7})),
                     Chunk("data", kFourStereoFrames)}),
                16, 2, 44100, kFourStereoFrames},
        // Chunks lie back to back: an odd size is followed by no pad byte.
        GoodWav{"odd_chunk_without_pad",
                Wav({Chunk("junk", Bytes({1, 2, 3})), Chunk("fmt ", FormatBody(1, 2, 44100, 16)),
                     Chunk("data", kFourStereoFrames)}),
                16, 2, 44100, kFourStereoFrames},
        GoodWav{"riff_header_not_checked",
                WithHeader("not a header", Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 16)),
                                                Chunk("data", kFourStereoFrames)})),
                16, 2, 44100, kFourStereoFrames},
        // Bytes after the data chunk are never looked at.
        GoodWav{"garbage_after_data",
                Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", kFourStereoFrames),
                     Bytes({'x', 'y', 0xFF, 0xFF, 0xFF, 0xFF})}),
                16, 2, 44100, kFourStereoFrames}),
    [](const ::testing::TestParamInfo<GoodWav>& info) { return std::string(info.param.name); });

// Holds no expected reason, because the test checks only that decoding fails and says why, not
// which reason it gives.
struct BadWav {
  const char* name;
  std::vector<uint8_t> file;
};

class WavDecodeBad : public ::testing::TestWithParam<BadWav> {};

TEST_P(WavDecodeBad, FailsWithAReason) {
  // An exact-size copy: reading past it is caught by the sanitizer build.
  const std::vector<uint8_t> file = GetParam().file;
  Pcm pcm;
  std::string reason;
  EXPECT_FALSE(DecodeWav(file, pcm, &reason));
  EXPECT_FALSE(reason.empty());
}

// Here it is used only to cut a file short, so nothing is ever padded.
std::vector<uint8_t> Truncated(std::vector<uint8_t> file, size_t size) {
  file.resize(size);
  return file;
}

// A valid stereo 44,100 Hz 16-bit format chunk shared by the bad cases, so that each differs from
// a good file only in what its name says.
const std::vector<uint8_t> kGoodFormat = Chunk("fmt ", FormatBody(1, 2, 44100, 16));

// In chunk_header_cut, 12 + 24 + 5 is the RIFF header, then the format chunk (an 8-byte header and
// a 16-byte body), then 5 of the data chunk's 8 header bytes. In data_chunk_runs_past_the_end, 17
// bytes are declared but only 16 follow.
INSTANTIATE_TEST_SUITE_P(
    Files, WavDecodeBad,
    ::testing::Values(
        BadWav{"twenty_four_bit", Wav({Chunk("fmt ", FormatBody(1, 2, 44100, 24)), Chunk("data", std::vector<uint8_t>(24))})},
        BadWav{"float_samples", Wav({Chunk("fmt ", FormatBody(3, 2, 44100, 16)), Chunk("data", kFourStereoFrames)})},
        BadWav{"three_channels", Wav({Chunk("fmt ", FormatBody(1, 3, 44100, 16)), Chunk("data", std::vector<uint8_t>(24))})},
        BadWav{"rate_zero", Wav({Chunk("fmt ", FormatBody(1, 2, 0, 16)), Chunk("data", kFourStereoFrames)})},
        BadWav{"data_before_format", Wav({Chunk("data", kFourStereoFrames), kGoodFormat})},
        BadWav{"format_shorter_than_16", Wav({Chunk("fmt ", Truncated(FormatBody(1, 2, 44100, 16), 14)),
                                              Chunk("data", kFourStereoFrames)})},
        BadWav{"no_data_chunk", Wav({kGoodFormat, Chunk("LIST", Bytes({1, 2, 3, 4}))})},
        BadWav{"empty", {}},
        BadWav{"header_only", Truncated(Wav({}), 12)},
        BadWav{"shorter_than_the_header", Truncated(Wav({}), 7)},
        BadWav{"chunk_header_cut", Truncated(Wav({kGoodFormat, Chunk("data", kFourStereoFrames)}), 12 + 24 + 5)},
        BadWav{"list_chunk_runs_past_the_end", Wav({kGoodFormat, Chunk("LIST", Bytes({1, 2, 3, 4}), 1000),
                                                    Chunk("data", kFourStereoFrames)})},
        BadWav{"data_chunk_runs_past_the_end", Wav({kGoodFormat, Chunk("data", kFourStereoFrames, 17)})},
        // 12 + 8 + 0xFFFFFFF8 wraps to 12 in 32 bits: it must not walk back.
        BadWav{"size_that_wraps_the_position", Wav({Chunk("LIST", {}, 0xFFFFFFF8), kGoodFormat,
                                                    Chunk("data", kFourStereoFrames)})},
        BadWav{"size_all_ones", Wav({kGoodFormat, Chunk("data", kFourStereoFrames, 0xFFFFFFFF)})},
        // RIFF writers pad an odd chunk; this walk does not skip the pad, so
        // the next chunk is misread and runs past the end.
        BadWav{"pad_byte_after_odd_chunk", Wav({Chunk("junk", Bytes({1, 2, 3, 0}), 3), kGoodFormat,
                                                Chunk("data", kFourStereoFrames)})}),
    [](const ::testing::TestParamInfo<BadWav>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlax
