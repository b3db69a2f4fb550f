/*
 * Implements the stream's two sides. The decoder thread publishes how many frames are ready, or
 * marks decoding finished, each under the mutex and followed by a wake of every waiter. WaitFor
 * sleeps on the condition until enough frames are ready or decoding has finished. IsPlayable
 * checks a Pcm's format, its rate and its frame count.
 */
#include "sound/pcm.h"

namespace vorlax {

PcmStream::PcmStream(size_t capacity_frames, size_t frame_bytes)
    : bytes_(new uint8_t[capacity_frames * frame_bytes]), capacity_frames_(capacity_frames), frame_bytes_(frame_bytes) {}

void PcmStream::WaitFor(size_t frames) const {
  std::unique_lock<std::mutex> hold(mutex_);
  // With frames 0 the predicate holds at once, so nothing waits.
  changed_.wait(hold, [&] { return ready_.load(std::memory_order_acquire) >= frames || finished_.load(); });
}

void PcmStream::Publish(size_t ready_frames) {
  {
    // Under the lock, so that a waiter between its check and its sleep
    // cannot miss the change.
    std::lock_guard<std::mutex> hold(mutex_);
    ready_.store(ready_frames, std::memory_order_release);
  }
  changed_.notify_all();
}

void PcmStream::Finish() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    finished_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

bool IsPlayable(const Pcm& pcm) {
  if (pcm.bits != 8 && pcm.bits != 16) return false;
  if (pcm.channels != 1 && pcm.channels != 2) return false;
  if (pcm.rate < kMinSoundRate || pcm.rate > kMaxSoundRate) return false;
  // For a stream this counts only the frames ready now, so a stream with nothing published yet is
  // not playable.
  return pcm.Frames() > 0;
}

}  // namespace vorlax
