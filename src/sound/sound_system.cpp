/*
 * Runs the main-thread side of sound. PlayQueuedSounds turns queued requests into channel sounds:
 * it picks a free channel, gets the asset's samples once through SamplesOf (cached on the asset),
 * loads them into the mixer, applies the volume and starts playback. The key-based calls walk both
 * the pending queue and the 16 channels, so a request not yet played is affected like one already
 * on a channel. IsBusy joins the channel records here with the mixer's own playing state.
 */
#include "sound/sound_system.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "messages/messages.h"
#include "sound/wav_decode.h"

namespace vorlax {
namespace {

constexpr char kMissingAssetMessage[] = "Sound attempting to use asset %d which does not exist.";

}  // namespace

int32_t VolumeToAttenuation(int32_t master, int32_t volume) {
  // Evaluated as written, left to right in double, so that the truncation
  // falls where it always has; compared before converting, as a request's
  // volume is not clamped.
  const double scaled = master * 0.01 * volume;
  // A negative or zero volume also lands here and is silent; a volume above 100 is capped to 100
  // by b.
  if (scaled < 1.0) return Mixer::kSilent;
  const int32_t b = scaled >= 100.0 ? 100 : static_cast<int32_t>(scaled);
  // Master 100 with volume 50 gives scaled 50.0 and b 50, then -1000 × ln 2 ≈ -693.1, truncated to
  // -693. Volume 100 gives 0, full level. Master 50 with volume 1 gives 0.5, which is silent.
  return static_cast<int32_t>(-1000.0 * std::log(100.0 / b));
}

SoundSystem::SoundSystem(AssetManager& assets) : assets_(assets), mixer_(kChannelCount) {
  requests_.reserve(kMaxQueuedRequests);
}

SoundSystem::~SoundSystem() { Stop(); }

void SoundSystem::Start() {
  master_volume_ = std::clamp(master_volume_, 0, 100);
  state_ = State::kEnabled;
}

void SoundSystem::Stop() {
  decoder_.Stop();
  for (int i = 0; i < kChannelCount; ++i) DestroySound(i);
  // Only an enabled system moves to shutting down; one never started stays not started. Either way
  // enabled() is false afterwards.
  if (state_ == State::kEnabled) state_ = State::kShuttingDown;
}

void SoundSystem::QueueSound(int32_t key, AssetId asset, int32_t loops, int32_t volume, int32_t flags) {
  // A full queue drops the new request and keeps the old ones. With 16 reserved in the
  // constructor, push_back here never reallocates.
  if (requests_.size() >= kMaxQueuedRequests) return;
  requests_.push_back(SoundRequest{key, asset, loops, volume, flags});
}

bool SoundSystem::QueueCatalogued(int32_t key, AssetId asset, int32_t loops, int32_t volume, int32_t flags) {
  if (!assets_.catalogue().Exists(asset)) {
    FatalError(kMissingAssetMessage, asset);
    return false;
  }
  QueueSound(key, asset, loops, volume, flags);
  return true;
}

void SoundSystem::PlayQueuedSounds() {
  // Indexed: stopping a key changes later requests in place.
  for (size_t i = 0; i < requests_.size(); ++i) {
    // The request plays under the key it was queued with, even though
    // stopping that key clears it from the queue, this request included.
    const SoundRequest request = requests_[i];
    if (request.flags & kSoundStopSameKey) StopSounds(request.key);
    LoadedAsset* asset = assets_.Get(request.asset);
    if (!asset) {
      FatalError(kMissingAssetMessage, request.asset);
      continue;
    }
    // Dropped silently when the system is off or every channel is busy.
    PlayOnChannel(request.key, *asset, request.loops, request.volume);
  }
  requests_.clear();
}

std::shared_ptr<const Pcm> SoundSystem::SamplesOf(LoadedAsset& asset) {
  // A decoded form of another type fails the cast, so such an asset is decoded again on every
  // play.
  if (auto* decoded = dynamic_cast<DecodedSound*>(asset.decoded.get())) return decoded->pcm;
  auto pcm = std::make_shared<Pcm>();
  std::string reason;
  std::span<const uint8_t> bytes(asset.bytes(), asset.size);
  // A long Ogg sound goes on decoding in the background while it plays.
  bool ok = asset.type == kLumpOgg ? decoder_.Decode(bytes, *pcm, &reason) : DecodeWav(bytes, *pcm, &reason);
  auto form = std::make_unique<DecodedSound>();
  if (ok) form->pcm = std::move(pcm);
  form->reason = std::move(reason);
  std::shared_ptr<const Pcm> samples = form->pcm;
  // The asset manager is charged the samples' whole memory (a stream's full buffer), and nothing
  // for a sound that failed.
  int64_t cost = samples ? static_cast<int64_t>(samples->ByteCount()) : 0;
  // An asset decoded as something else keeps that form: these samples are
  // then held by the channel alone.
  if (!asset.decoded) assets_.AttachDecodedForm(asset, std::move(form), cost);
  return samples;
}

bool SoundSystem::IsBusy(int index) const {
  if (!enabled() || index < 0 || index >= kChannelCount) return false;
  const std::optional<Sound>& sound = channels_[index].sound;
  if (!sound || !sound->has_buffer) return false;
  // A paused channel counts as busy although the mixer has stopped it. A sound played once stops
  // being busy when the mixer reaches its end.
  return sound->paused || mixer_.IsPlaying(index);
}

bool SoundSystem::PlayOnChannel(int32_t key, LoadedAsset& asset, int32_t loops, int32_t volume) {
  if (!enabled()) return false;
  int index = -1;
  for (int c = 0; c < kChannelCount; ++c) {
    // The first channel with no key, no sound, or nothing busy is taken. A channel under key 0 is
    // taken even while its sound still plays.
    if (channels_[c].key == 0 || !channels_[c].sound || !IsBusy(c)) {
      index = c;
      break;
    }
  }
  if (index < 0) return false;

  DestroySound(index);
  SoundChannel& channel = channels_[index];
  channel.key = key;
  // Decoded before the mixer sees anything: its lock is never held meanwhile.
  std::shared_ptr<const Pcm> samples = SamplesOf(asset);
  Sound sound;
  if (samples) {
    sound.byte_count = samples->ByteCount();
    // The count comes from the full byte count, so for a stream it is the claimed length, not the
    // frames decoded so far.
    sound.sample_count = sound.byte_count / samples->FrameBytes();
  }
  // Null or unplayable samples leave has_buffer false: the channel keeps its key and asset but is
  // never busy, so the next request can take it.
  sound.has_buffer = mixer_.Load(index, std::move(samples));
  sound.looping = loops != 1;
  channel.sound = sound;
  channel.asset = asset.id;
  // The volume is set before Play, so the first mixed block already has the requested level rather
  // than the full level Load set.
  ApplyVolume(index, volume);
  if (sound.has_buffer) mixer_.Play(index, sound.looping);
  // True once a channel was taken, even when the sound did not decode.
  return true;
}

void SoundSystem::ApplyVolume(int index, int32_t volume) {
  std::optional<Sound>& sound = channels_[index].sound;
  // A channel without a buffer does not record the volume either.
  if (!sound || !sound->has_buffer) return;
  sound->volume = volume;
  mixer_.SetAttenuation(index, VolumeToAttenuation(master_volume_, volume));
}

void SoundSystem::DestroySound(int index) {
  if (!channels_[index].sound) return;
  // Only the sound goes: key and asset stay until PlayOnChannel overwrites them, and PageRows no
  // longer lists the channel.
  channels_[index].sound.reset();
  mixer_.Unload(index);
}

void SoundSystem::StopSounds(int32_t key) {
  for (SoundRequest& request : requests_) {
    // A request losing its key still plays later, under key 0.
    if (request.key == key) request.key = 0;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    SoundChannel& channel = channels_[c];
    // Stop keeps the channel's sound, so IsBusy turns false (unless the channel is paused) and the
    // channel is free for the next request.
    if (channel.key == key && channel.sound && channel.sound->has_buffer) mixer_.Stop(c);
  }
}

int32_t SoundSystem::CountPlaying(int32_t key) const {
  int32_t count = 0;
  for (const SoundRequest& request : requests_) {
    if (request.key == key) ++count;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    const SoundChannel& channel = channels_[c];
    // A key may match a channel's asset as well as its key; a channel matching both is counted
    // once.
    if ((channel.key == key || channel.asset == key) && IsBusy(c)) ++count;
  }
  return count;
}

void SoundSystem::SetVolume(int32_t key, int32_t volume) {
  volume = std::clamp(volume, 0, 100);
  for (SoundRequest& request : requests_) {
    if (request.key == key) request.volume = volume;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    const SoundChannel& channel = channels_[c];
    // ApplyVolume records the new volume, so a later SetMasterVolume applies it again.
    if ((channel.key == key || channel.asset == key) && IsBusy(c)) ApplyVolume(c, volume);
  }
}

void SoundSystem::SetMasterVolume(int32_t volume) {
  master_volume_ = std::clamp(volume, 0, 100);
  for (int c = 0; c < kChannelCount; ++c) {
    // Each busy channel's own last volume is applied under the new master. Idle channels take the
    // master on their next ApplyVolume.
    if (IsBusy(c)) ApplyVolume(c, channels_[c].sound->volume);
  }
}

void SoundSystem::PauseAll() {
  for (int c = 0; c < kChannelCount; ++c) {
    if (!IsBusy(c)) continue;
    channels_[c].sound->paused = true;
    mixer_.Stop(c);
  }
}

void SoundSystem::ResumeAll() {
  for (int c = 0; c < kChannelCount; ++c) {
    // A channel that StopSounds stopped while paused is still busy through its mark, so it is
    // resumed here too.
    if (!IsBusy(c)) continue;
    channels_[c].sound->paused = false;
    mixer_.Play(c, channels_[c].sound->looping);
  }
}

std::vector<SoundPageRow> SoundSystem::PageRows() const {
  std::vector<SoundPageRow> rows;
  for (int c = 0; c < kChannelCount; ++c) {
    const SoundChannel& channel = channels_[c];
    // An idle sound that still has a key is listed, marked not busy.
    if (channel.key == 0 || !channel.sound) continue;
    rows.push_back(SoundPageRow{channel.key, channel.asset, IsBusy(c), channel.sound->volume});
  }
  return rows;
}

}  // namespace vorlax
