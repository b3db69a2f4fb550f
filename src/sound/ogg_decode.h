// Ogg Vorbis sounds decoded completely from memory through libvorbisfile,
// to 16-bit signed little-endian samples in the first stream's format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "sound/pcm.h"

namespace vorlax {

// Consecutive holes in the data read past before decoding ends with what it
// has: a damaged stream can report them without end. Other failed reads end
// decoding at once.
inline constexpr int kMaxOggHoleRetries = 64;
// Decoding stops at this many bytes of samples (about 25 minutes of 44,100 Hz
// stereo); a stream that claims more is refused.
inline constexpr size_t kMaxOggDecodedBytes = size_t{256} << 20;

// The bytes libvorbisfile reads through its callbacks: a position over
// memory that is never moved outside the data.
struct OggMemoryCursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;

  // Copies up to size × count bytes; returns how many.
  size_t Read(void* out, size_t size_of_item, size_t count);
  // 0, or -1 for an unknown origin or a position outside 0..size (the
  // position is then left as it was). SEEK_END takes an offset <= 0.
  int Seek(int64_t offset, int origin);
  long Tell() const { return static_cast<long>(position); }
};

// One Ogg Vorbis stream decoded piece by piece, for sounds that are decoded
// while they play. The bytes must stay alive and in place while it decodes.
class OggDecoder {
 public:
  OggDecoder();
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  // Reads the headers: false (with the reason) for a stream no sound is
  // made from (not Vorbis, not mono or stereo, a rate out of range, no
  // samples, too long). A chained stream is decoded from its first link.
  bool Open(std::span<const uint8_t> bytes, std::string* reason = nullptr);
  int channels() const { return channels_; }
  uint32_t rate() const { return rate_; }
  size_t frame_bytes() const { return static_cast<size_t>(channels_) * 2; }
  // The length the stream claims; what decodes may be shorter.
  size_t claimed_frames() const { return claimed_frames_; }

  // Decodes the next whole frames into `out` (at most `room` bytes, at least
  // one frame's worth) as 16-bit signed little-endian samples; returns the
  // bytes written. 0: the stream has ended (its end, a change of format,
  // damage that stops it), and every later call gives 0 too.
  size_t Read(uint8_t* out, size_t room);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int channels_ = 0;
  uint32_t rate_ = 0;
  size_t claimed_frames_ = 0;
  bool ended_ = true;
};

// Fills `pcm` and returns true when at least one frame was decoded. A
// chained stream ends where the format changes; a truncated or damaged one
// ends with what was decoded before the damage stopped it.
bool DecodeOgg(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason = nullptr);

}  // namespace vorlax
