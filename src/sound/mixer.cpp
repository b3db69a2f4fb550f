#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vorlax {
namespace {

// Output frames mixed per turn of the lock.
constexpr size_t kBlockFrames = 512;

template <int kBits>
inline float SampleAt(const uint8_t* at) {
  if constexpr (kBits == 8) {
    return static_cast<float>((static_cast<int>(at[0]) - 128) * 256);
  } else {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))));
  }
}

int16_t Saturate(float value) {
  value = std::clamp(value, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lround(value));
}

}  // namespace

float GainFromAttenuation(int32_t hundredths_db) {
  if (hundredths_db <= Mixer::kSilent) return 0.0f;
  if (hundredths_db >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

Mixer::Mixer(int channel_count) : channels_(static_cast<size_t>(std::max(channel_count, 0))) {}

Mixer::Channel* Mixer::Find(int channel) {
  if (channel < 0 || channel >= channel_count()) return nullptr;
  return &channels_[static_cast<size_t>(channel)];
}

const Mixer::Channel* Mixer::Find(int channel) const {
  if (channel < 0 || channel >= channel_count()) return nullptr;
  return &channels_[static_cast<size_t>(channel)];
}

bool Mixer::Load(int channel, std::shared_ptr<const Pcm> pcm) {
  if (pcm && !IsPlayable(*pcm)) pcm.reset();
  Channel fresh;
  if (pcm) {
    fresh.samples = pcm->Data();
    fresh.frames = pcm->Frames();
    fresh.stream = pcm->stream.get();
    fresh.complete = fresh.stream == nullptr;
    fresh.step_whole = pcm->rate / kOutputRate;
    fresh.step_fraction = pcm->rate % kOutputRate;
    fresh.pcm = std::move(pcm);
  }
  const bool loaded = fresh.pcm != nullptr;
  {
    CriticalSectionLock hold(lock_);
    Channel* target = Find(channel);
    if (!target) return false;
    std::swap(*target, fresh);
  }
  // `fresh` now holds the old sound: freed here, outside the lock.
  return loaded;
}

void Mixer::Unload(int channel) { Load(channel, nullptr); }

void Mixer::Play(int channel, bool looping) {
  CriticalSectionLock hold(lock_);
  Channel* target = Find(channel);
  if (!target || !target->pcm) return;
  target->playing = true;
  target->looping = looping;
}

void Mixer::Stop(int channel) {
  CriticalSectionLock hold(lock_);
  if (Channel* target = Find(channel)) target->playing = false;
}

void Mixer::SetAttenuation(int channel, int32_t hundredths_db) {
  float gain = GainFromAttenuation(hundredths_db);
  CriticalSectionLock hold(lock_);
  if (Channel* target = Find(channel)) target->gain = gain;
}

bool Mixer::HasSound(int channel) const {
  CriticalSectionLock hold(lock_);
  const Channel* target = Find(channel);
  return target && target->pcm;
}

bool Mixer::IsPlaying(int channel) const {
  CriticalSectionLock hold(lock_);
  const Channel* target = Find(channel);
  return target && target->playing;
}

size_t Mixer::Position(int channel) const {
  CriticalSectionLock hold(lock_);
  const Channel* target = Find(channel);
  return target ? target->frame : 0;
}

template <int kBits, int kChannels>
void Mixer::MixChannel(Channel& channel, float* accumulator, size_t frames) {
  constexpr size_t kFrameBytes = static_cast<size_t>(kBits / 8) * kChannels;
  constexpr size_t kRightOffset = kChannels == 2 ? kBits / 8 : 0;
  const uint8_t* samples = channel.samples;
  const float gain = channel.gain;
  size_t frame = channel.frame;
  const size_t length = channel.frames;

  uint32_t fraction = channel.fraction;
  // At the end: false when the channel stops there, or waits there for
  // frames still being decoded.
  auto wrap = [&]() {
    if (!channel.complete) return false;
    if (!channel.looping || length == 0) {
      channel.playing = false;
      frame = 0;
      fraction = 0;
      return false;
    }
    frame %= length;
    return true;
  };

  if (channel.step_whole == 1 && channel.step_fraction == 0 && fraction == 0) {
    // The output rate: sample for sample, no interpolation.
    size_t out = 0;
    while (out < frames) {
      // Only a sound still decoding stands at its end: it waits there.
      if (frame >= length && !wrap()) break;
      size_t run = std::min(frames - out, length - frame);
      const uint8_t* at = samples + frame * kFrameBytes;
      float* to = accumulator + out * 2;
      for (size_t i = 0; i < run; ++i, at += kFrameBytes, to += 2) {
        to[0] += SampleAt<kBits>(at) * gain;
        to[1] += SampleAt<kBits>(at + kRightOffset) * gain;
      }
      out += run;
      frame += run;
      if (frame >= length && !wrap()) break;
    }
    channel.frame = frame;
    return;
  }

  for (size_t out = 0; out < frames; ++out) {
    if (frame >= length && !wrap()) break;
    const uint8_t* at = samples + frame * kFrameBytes;
    float left = SampleAt<kBits>(at);
    float right = SampleAt<kBits>(at + kRightOffset);
    if (fraction != 0) {
      // The next frame: the first again when looping, else the last held
      // (also while the next is still being decoded).
      size_t next = frame + 1 < length ? frame + 1 : (channel.looping && channel.complete ? 0 : frame);
      const uint8_t* next_at = samples + next * kFrameBytes;
      float weight = static_cast<float>(fraction) / static_cast<float>(kOutputRate);
      left += (SampleAt<kBits>(next_at) - left) * weight;
      right += (SampleAt<kBits>(next_at + kRightOffset) - right) * weight;
    }
    accumulator[out * 2] += left * gain;
    accumulator[out * 2 + 1] += right * gain;

    fraction += channel.step_fraction;
    frame += channel.step_whole;
    if (fraction >= kOutputRate) {
      fraction -= kOutputRate;
      ++frame;
    }
    if (frame >= length && !wrap()) break;
  }
  channel.frame = frame;
  channel.fraction = fraction;
}

void Mixer::MixAny(Channel& channel, float* accumulator, size_t frames) {
  if (channel.stream) {
    // Finished first: once it is, the count read after it is the final one.
    // A full buffer is final too, whether or not the decoder has said so
    // yet, so that a sound ends at the same output frame however fast it
    // was decoded.
    const bool finished = channel.stream->finished();
    channel.frames = channel.stream->ready();
    channel.complete = finished || channel.frames >= channel.stream->capacity_frames();
  }
  const int bits = channel.pcm->bits;
  const int channels = channel.pcm->channels;
  if (bits == 16 && channels == 2) MixChannel<16, 2>(channel, accumulator, frames);
  else if (bits == 16) MixChannel<16, 1>(channel, accumulator, frames);
  else if (channels == 2) MixChannel<8, 2>(channel, accumulator, frames);
  else MixChannel<8, 1>(channel, accumulator, frames);
}

void Mixer::WaitForDecoding(size_t frames) {
  std::shared_ptr<const Pcm> waiting[64];
  size_t needed[64];
  size_t count = 0;
  {
    CriticalSectionLock hold(lock_);
    for (const Channel& channel : channels_) {
      if (!channel.playing || !channel.stream || count == std::size(waiting)) continue;
      // The frames the block steps over, one more for interpolation and one
      // for the fraction carried in.
      const uint64_t steps = (static_cast<uint64_t>(channel.step_fraction) * frames + channel.fraction) / kOutputRate;
      waiting[count] = channel.pcm;
      needed[count] = channel.frame + channel.step_whole * frames + static_cast<size_t>(steps) + 2;
      ++count;
    }
  }
  // Outside the lock: the decoder thread never takes it, but a reader of
  // the channels' state should not wait for the decoder.
  for (size_t i = 0; i < count; ++i) {
    const PcmStream& stream = *waiting[i]->stream;
    stream.WaitFor(std::min(needed[i], stream.capacity_frames()));
  }
}

void Mixer::Mix(int16_t* stereo_out, size_t frames, bool wait_for_decoding) {
  float accumulator[kBlockFrames * 2];
  while (frames > 0) {
    size_t block = std::min(frames, kBlockFrames);
    if (wait_for_decoding) WaitForDecoding(block);
    std::fill(accumulator, accumulator + block * 2, 0.0f);
    {
      CriticalSectionLock hold(lock_);
      for (Channel& channel : channels_) {
        // A silent channel is mixed too: it still moves on and ends.
        if (channel.playing) MixAny(channel, accumulator, block);
      }
    }
    for (size_t i = 0; i < block * 2; ++i) stereo_out[i] = Saturate(accumulator[i]);
    stereo_out += block * 2;
    frames -= block;
  }
}

}  // namespace vorlax
