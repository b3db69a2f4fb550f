/*
 * Decodes PCM WAV bytes into a Pcm by walking RIFF chunks from byte 12. Each "fmt " chunk of at
 * least 16 bytes sets the sample format. The first "data" chunk of at least 16 bytes that comes
 * after a format is copied out and checked with IsPlayable. Other chunks, and "fmt " or "data"
 * chunks that are too short, are stepped over.
 */
#include "sound/wav_decode.h"

#include <cstring>

namespace vorlax {
namespace {

constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kFormatBytes = 16;
// A "data" chunk shorter than this is skipped like an unknown chunk.
constexpr uint32_t kMinDataBytes = 16;

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Read32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason) {
  bool have_format = false;
  int bits = 0, channels = 0;
  uint32_t rate = 0;
  // For input shorter than 12 bytes, the first at <= size test fails, and the result is "no data
  // chunk".
  size_t at = kRiffHeaderBytes;
  // Sizes come from the file: every comparison is made against what is left,
  // so that no sum can overflow and nothing past the end is read.
  while (at <= bytes.size() && bytes.size() - at >= kChunkHeaderBytes) {
    const uint8_t* header = bytes.data() + at;
    uint32_t size = Read32(header + 4);
    size_t body = at + kChunkHeaderBytes;
    if (size > bytes.size() - body) return Fail(reason, "a chunk runs past the end of the data");
    const uint8_t* data = bytes.data() + body;

    if (std::memcmp(header, "fmt ", 4) == 0 && size >= kFormatBytes) {
      uint16_t tag = Read16(data);
      // A later "fmt " chunk overwrites the format set by an earlier one.
      channels = Read16(data + 2);
      rate = Read32(data + 4);
      bits = Read16(data + 14);
      if (tag != 1) return Fail(reason, "not PCM");
      if (channels != 1 && channels != 2) return Fail(reason, "not mono or stereo");
      if (bits != 8 && bits != 16) return Fail(reason, "samples are not 8 or 16 bits");
      have_format = true;
    } else if (std::memcmp(header, "data", 4) == 0 && size >= kMinDataBytes) {
      if (!have_format) return Fail(reason, "a data chunk before the format");
      size_t frame_bytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      // A trailing partial frame is dropped: 18 bytes of 16-bit stereo (4 bytes per frame) give 4
      // frames, which is 16 bytes.
      size_t frames = size / frame_bytes;
      pcm.bits = bits;
      pcm.channels = channels;
      pcm.rate = rate;
      pcm.bytes.assign(data, data + frames * frame_bytes);
      if (!IsPlayable(pcm)) return Fail(reason, "a sample rate no buffer takes");
      return true;
    }
    at = body + size;
  }
  return Fail(reason, "no data chunk");
}

}  // namespace vorlax
