// The engine's sound system: 16 channels that each remember the key and the
// asset of the sound they hold, and a queue of play requests that the frame
// step plays once per tick, after the scripts ran. Scripts never start a
// sound directly: every request waits in the queue.
//
// Everything here runs on the main thread; only the mixer is shared with the
// audio callback (see mixer.h), and long Ogg sounds finish decoding on the
// background decoder's thread (see background_decoder.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "sound/background_decoder.h"
#include "sound/mixer.h"
#include "sound/pcm.h"

namespace vorlax {

// A channel volume v with master volume m, both 0..100, as an attenuation in
// hundredths of a decibel: a = trunc(m × 0.01 × v); below 1 silent (-10000),
// else trunc(-1000 × ln(100 / min(a, 100))).
int32_t VolumeToAttenuation(int32_t master, int32_t volume);

// The samples of a WAV or Ogg asset, decoded once and kept with the asset so
// that replaying it does not decode again. A sound that did not decode is
// kept too (without samples), so that it is not tried again.
class DecodedSound : public DecodedForm {
 public:
  std::shared_ptr<const Pcm> pcm;  // null when the bytes did not decode
  std::string reason;              // why not
};

// Request flag: before playing, stop what plays under the same key.
inline constexpr int32_t kSoundStopSameKey = 1;

struct SoundRequest {
  int32_t key = 0;
  AssetId asset = 0;
  int32_t loops = 0;  // 1 plays once, anything else loops
  int32_t volume = 0;
  int32_t flags = 0;
};

// One sound made on a channel. Without a buffer (it did not decode) it is
// never busy and every request on it does nothing.
struct Sound {
  bool has_buffer = false;
  size_t sample_count = 0;  // frames
  size_t byte_count = 0;
  int32_t volume = 0;       // 0..100, as last set
  bool looping = false;
  bool paused = false;
};

struct SoundChannel {
  int32_t key = 0;  // 0 = none
  AssetId asset = 0;
  std::optional<Sound> sound;
};

// One line of the sounds debug page: a channel with a key and a sound.
struct SoundPageRow {
  int32_t key = 0;
  AssetId asset = 0;
  bool busy = false;
  int32_t volume = 0;
};

class SoundSystem {
 public:
  static constexpr int kChannelCount = 16;
  static constexpr size_t kMaxQueuedRequests = 16;

  explicit SoundSystem(AssetManager& assets);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // The engine opens the audio output (a device, or the headless dump) and
  // starts the system only when that worked. Until then every play fails
  // silently and no channel is busy.
  void Start();
  // Ends background decoding and destroys the channels' sounds; nothing
  // plays afterwards.
  void Stop();
  bool enabled() const { return state_ == State::kEnabled; }

  // Appends a request; dropped when 16 wait already.
  void QueueSound(int32_t key, AssetId asset, int32_t loops, int32_t volume, int32_t flags);
  // The script calls' way in: an asset that is not in the catalogue is the
  // fatal error "Sound attempting to use asset %d which does not exist."
  // and nothing is queued (false); otherwise QueueSound.
  bool QueueCatalogued(int32_t key, AssetId asset, int32_t loops, int32_t volume, int32_t flags);
  // The frame's work: plays the queued requests in order, then empties the
  // queue. A missing asset is a fatal error ("Sound attempting to use asset
  // %d which does not exist."), its request dropped.
  void PlayQueuedSounds();

  // Queued requests with the key are kept but lose it (key 0); channels with
  // the key are stopped, keeping their sound and key.
  void StopSounds(int32_t key);
  // Queued requests with the key, plus busy channels whose key or asset is it.
  int32_t CountPlaying(int32_t key) const;
  // Clamped to 0..100; queued requests with the key take it, busy channels
  // whose key or asset is it apply it at once.
  void SetVolume(int32_t key, int32_t volume);
  // Clamped to 0..100; every busy channel's volume is applied again.
  void SetMasterVolume(int32_t volume);
  int32_t GetMasterVolume() const { return master_volume_; }
  // Busy channels: pausing stops them where they are and marks them paused
  // (still busy); resuming clears the mark and plays on from there.
  void PauseAll();
  void ResumeAll();

  // Busy: the channel's sound has a buffer and is paused or playing.
  bool IsBusy(int channel) const;
  const SoundChannel& channel(int index) const { return channels_[static_cast<size_t>(index)]; }
  const std::vector<SoundRequest>& queued() const { return requests_; }
  // Channels with a key and a sound, in channel order.
  std::vector<SoundPageRow> PageRows() const;

  // What the audio callback (or the headless dump) mixes from.
  Mixer& mixer() { return mixer_; }

 private:
  enum class State { kNotStarted, kEnabled, kShuttingDown };

  // Takes a free channel and plays the asset on it; false when none is free
  // or the system is not enabled.
  bool PlayOnChannel(int32_t key, LoadedAsset& asset, int32_t loops, int32_t volume);
  // The asset's samples, decoded now on first use; null when they do not decode.
  std::shared_ptr<const Pcm> SamplesOf(LoadedAsset& asset);
  void ApplyVolume(int index, int32_t volume);
  void DestroySound(int index);

  AssetManager& assets_;
  Mixer mixer_;
  // Finishes long Ogg sounds while they play.
  BackgroundDecoder decoder_;
  State state_ = State::kNotStarted;
  SoundChannel channels_[kChannelCount];
  std::vector<SoundRequest> requests_;
  int32_t master_volume_ = 100;
};

}  // namespace vorlax
