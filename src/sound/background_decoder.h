// Long Ogg sounds are decoded while they play: the frame that starts one
// decodes only its first half second, and one background thread decodes the
// rest into the same samples (see PcmStream), so that starting a 3-minute
// track does not stall the frame. The mixer plays only frames already
// decoded; a headless run waits for them, so that its output does not depend
// on the machine's speed.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "sound/ogg_decode.h"
#include "sound/pcm.h"

namespace vorlax {

// Sounds this long or shorter are decoded whole when they start.
inline constexpr double kWholeDecodeSeconds = 1.0;
// The part of a longer sound decoded before it starts.
inline constexpr double kFirstPartSeconds = 0.5;

class BackgroundDecoder {
 public:
  BackgroundDecoder() = default;
  ~BackgroundDecoder();
  BackgroundDecoder(const BackgroundDecoder&) = delete;
  BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

  // Decodes an Ogg sound: a short one whole, a long one's first part now and
  // the rest on the background thread (the bytes are copied, so that the
  // asset may go meanwhile). False (with the reason) when it does not decode.
  bool Decode(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason);

  // Ends every decoding where it stands (the sounds end there) and the
  // thread. Decode starts it again when needed.
  void Stop();

 private:
  struct Job {
    std::vector<uint8_t> bytes;
    OggDecoder decoder;
    std::shared_ptr<PcmStream> stream;
    size_t frames = 0;  // decoded so far
  };
  // Decodes up to `frames` more frames of the job; false once it has ended.
  static bool DecodeSome(Job& job, size_t frames);
  void Run();

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::unique_ptr<Job>> jobs_;
  bool stopping_ = false;
  Thread thread_;
};

}  // namespace vorlax
