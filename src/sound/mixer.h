// The software mixer that stands in for the sound card's buffers: a fixed
// number of channels, each holding one decoded sound that plays once or
// loops, stops where it is, and mixes into 44,100 Hz signed 16-bit stereo.
//
// Threads: the main thread changes channels while an audio callback thread
// calls Mix. One lock guards the channels; the main thread holds it only for
// a few field writes (never while decoding, and it releases the samples it
// replaced after letting go), and Mix holds it for one block of output, so
// neither side waits longer than that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/threads.h"
#include "sound/pcm.h"

namespace vorlax {

// The gain of an attenuation in hundredths of a decibel: 10^(A/2000).
// -10000 and below are silence, 0 and above full level.
float GainFromAttenuation(int32_t hundredths_db);

class Mixer {
 public:
  static constexpr uint32_t kOutputRate = 44100;
  static constexpr int32_t kSilent = -10000;

  explicit Mixer(int channel_count = 16);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int channel_count() const { return static_cast<int>(channels_.size()); }

  // Main thread. A channel number out of range is ignored (false, 0).
  // Puts a sound on the channel, stopped at its start, full level; a null
  // or unplayable sound leaves the channel empty. Returns whether it holds one.
  bool Load(int channel, std::shared_ptr<const Pcm> pcm);
  // Empties the channel.
  void Unload(int channel);
  // Plays from where the channel stands; nothing for an empty channel.
  void Play(int channel, bool looping);
  // Stops and keeps the position, so that Play continues from there.
  void Stop(int channel);
  void SetAttenuation(int channel, int32_t hundredths_db);
  bool HasSound(int channel) const;
  // False once a sound played once has reached its end (it then stands at
  // its start again).
  bool IsPlaying(int channel) const;
  // The frame of the sound that plays next.
  size_t Position(int channel) const;

  // Any thread: the next `frames` frames of output, left and right
  // interleaved. Each playing channel's samples are widened to 16 bits
  // (8-bit: (s - 128) × 256), mono goes to both sides, other rates are
  // resampled by linear interpolation, then scaled by the gain, summed and
  // saturated.
  //
  // A sound still being decoded (Pcm::stream) plays only the frames decoded
  // so far: at the last of them it waits where it stands (real-time output
  // never blocks), or, with `wait_for_decoding`, Mix first waits until every
  // frame it needs is decoded, so that the output is the same whatever the
  // decoder's speed. Waiting is for output that follows the engine's clock,
  // called on the thread that changes the channels.
  void Mix(int16_t* stereo_out, size_t frames, bool wait_for_decoding = false);

 private:
  struct Channel {
    std::shared_ptr<const Pcm> pcm;
    const uint8_t* samples = nullptr;
    // Of a sound still being decoded: `frames` is what is decoded so far
    // (taken again at each block) and `complete` false until it is all.
    const PcmStream* stream = nullptr;
    size_t frames = 0;
    bool complete = true;
    size_t frame = 0;
    // Between `frame` and the next one, in 1/44,100 of a source frame.
    uint32_t fraction = 0;
    uint32_t step_whole = 1;
    uint32_t step_fraction = 0;
    float gain = 1.0f;
    bool playing = false;
    bool looping = false;
  };
  template <int kBits, int kChannels>
  static void MixChannel(Channel& channel, float* accumulator, size_t frames);
  static void MixAny(Channel& channel, float* accumulator, size_t frames);
  // Waits until the playing channels' streams hold what `frames` frames of
  // output read.
  void WaitForDecoding(size_t frames);

  Channel* Find(int channel);
  const Channel* Find(int channel) const;

  mutable CriticalSection lock_;
  std::vector<Channel> channels_;
};

}  // namespace vorlax
