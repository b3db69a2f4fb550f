// Support for the sound tests: WAV files built chunk by chunk, decoded
// sounds made from sample lists, and the fixtures' bytes.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sound/pcm.h"
#include "support/little_endian.h"
#include "support/temp_folder.h"

namespace vorlax::testing {

// A chunk: id, size field (the body's length unless given) and body.
inline std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& body, int64_t size = -1) {
  std::vector<uint8_t> out(id.begin(), id.end());
  Put32(out, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The 16 bytes of a "fmt " body (plus `extra` zero bytes).
inline std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                       size_t extra = 0) {
  std::vector<uint8_t> out;
  Put16(out, tag);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * (bits / 8));
  Put16(out, static_cast<uint16_t>(channels * (bits / 8)));
  Put16(out, bits);
  out.resize(out.size() + extra, 0);
  return out;
}

// "RIFF", a size and "WAVE", then the chunks back to back.
inline std::vector<uint8_t> Wav(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  size_t total = 4;
  for (const auto& chunk : chunks) total += chunk.size();
  Put32(out, static_cast<uint32_t>(total));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  for (const auto& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

inline std::vector<uint8_t> Samples16(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int value : values) Put16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
  return out;
}

// A WAV of 16-bit samples in one "data" chunk.
inline std::vector<uint8_t> Wav16(uint16_t channels, uint32_t rate, const std::vector<uint8_t>& samples) {
  return Wav({Chunk("fmt ", FormatBody(1, channels, rate, 16)), Chunk("data", samples)});
}

inline std::shared_ptr<const Pcm> MakePcm(int bits, int channels, uint32_t rate, std::vector<uint8_t> bytes) {
  auto pcm = std::make_shared<Pcm>();
  pcm->bits = bits;
  pcm->channels = channels;
  pcm->rate = rate;
  pcm->bytes = std::move(bytes);
  return pcm;
}
inline std::shared_ptr<const Pcm> Pcm16(int channels, uint32_t rate, std::initializer_list<int> values) {
  return MakePcm(16, channels, rate, Samples16(values));
}

inline std::vector<uint8_t> Fixture(const std::string& name) {
  std::string text = TempFolder::ReadFile(std::string(VORLAX_TEST_SOURCE_DIR) + "/sound/fixtures/" + name);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace vorlax::testing
