// Decoded sound samples as the decoders hand them to the mixer: the format
// and the interleaved sample bytes (8-bit unsigned or 16-bit signed
// little-endian, one or two channels).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlax {

// The rates a sound buffer can be made at; others leave a sound without one.
inline constexpr uint32_t kMinSoundRate = 100;
inline constexpr uint32_t kMaxSoundRate = 200000;

struct Pcm {
  int bits = 16;      // 8 or 16
  int channels = 1;   // 1 or 2
  uint32_t rate = 0;  // sample frames per second
  std::vector<uint8_t> bytes;

  size_t FrameBytes() const { return static_cast<size_t>(channels) * static_cast<size_t>(bits / 8); }
  size_t Frames() const { return FrameBytes() == 0 ? 0 : bytes.size() / FrameBytes(); }
};

// True when a buffer can hold this sound: a known format, a rate in range and
// at least one frame.
bool IsPlayable(const Pcm& pcm);

}  // namespace vorlax
