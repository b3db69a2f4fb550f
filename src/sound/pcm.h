// Decoded sound samples as the decoders hand them to the mixer: the format
// and the interleaved sample bytes (8-bit unsigned or 16-bit signed
// little-endian, one or two channels).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorlax {

// The rates a sound buffer can be made at; others leave a sound without one.
inline constexpr uint32_t kMinSoundRate = 100;
inline constexpr uint32_t kMaxSoundRate = 200000;

// The samples of a long sound that a background decoder is still writing
// while the sound plays. The buffer is sized once from the length the stream
// claims and never moves; frames below ready() are written and never change
// again, so readers on any thread may read them without a lock.
class PcmStream {
 public:
  PcmStream(size_t capacity_frames, size_t frame_bytes);
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  const uint8_t* data() const { return bytes_.get(); }
  size_t capacity_frames() const { return capacity_frames_; }
  size_t frame_bytes() const { return frame_bytes_; }

  // Frames that may be read. Once finished() is true (read it first), the
  // sound's final length.
  size_t ready() const { return ready_.load(std::memory_order_acquire); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Blocks until `frames` frames are ready or decoding has finished. Only
  // for output that follows the engine's clock: a sound card's thread must
  // never wait.
  void WaitFor(size_t frames) const;

  // The decoder's side: where the next frames go, then how many are there.
  uint8_t* WriteAt(size_t frame) { return bytes_.get() + frame * frame_bytes_; }
  void Publish(size_t ready_frames);
  void Finish();

 private:
  std::unique_ptr<uint8_t[]> bytes_;  // left uninitialised: only written frames are read
  size_t capacity_frames_;
  size_t frame_bytes_;
  std::atomic<size_t> ready_{0};
  std::atomic<bool> finished_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

struct Pcm {
  int bits = 16;      // 8 or 16
  int channels = 1;   // 1 or 2
  uint32_t rate = 0;  // sample frames per second
  std::vector<uint8_t> bytes;
  // Set for a sound still being decoded: its samples are there, not in `bytes`.
  std::shared_ptr<PcmStream> stream;

  size_t FrameBytes() const { return static_cast<size_t>(channels) * static_cast<size_t>(bits / 8); }
  const uint8_t* Data() const { return stream ? stream->data() : bytes.data(); }
  // The frames there now (a stream's grow while it decodes).
  size_t Frames() const {
    if (stream) return stream->ready();
    return FrameBytes() == 0 ? 0 : bytes.size() / FrameBytes();
  }
  // The memory the samples take (a stream's whole buffer).
  size_t ByteCount() const { return stream ? stream->capacity_frames() * stream->frame_bytes() : bytes.size(); }
};

// True when a buffer can hold this sound: a known format, a rate in range and
// at least one frame.
bool IsPlayable(const Pcm& pcm);

}  // namespace vorlax
