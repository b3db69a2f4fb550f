// Group 80000: sound. Scripts play sounds by asset id (the id is then the
// key that stops them, sets their volume and counts them) or through sound
// objects, handles that remember an asset and are their own key. Every play
// request waits in the sound system's queue until the frame step plays it.
#include <cstdint>
#include <optional>

#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "sound/sound_objects.h"
#include "sound/sound_system.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

SoundSystem* Sound(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->sound : nullptr;
}

SoundObjects* Objects(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->sound_objects : nullptr;
}

void NewSound(NativeCall& call) {
  SoundObjects* objects = Objects(call);
  call.PushInt(objects ? objects->Create() : 0);
}

void DeleteSound(NativeCall& call) {
  const int32_t handle = call.PopInt();
  // Whatever the object started stops with it.
  if (SoundSystem* sound = Sound(call)) sound->StopSounds(handle);
  if (SoundObjects* objects = Objects(call)) objects->Delete(handle);
}

void SetSoundAsset(NativeCall& call) {
  const int32_t asset = call.PopInt();
  const int32_t handle = call.PopInt();
  if (SoundObjects* objects = Objects(call)) objects->SetAsset(handle, asset);
}

void PlaySound(NativeCall& call) {
  const int32_t volume = call.PopInt();
  const int32_t loops = call.PopInt();
  const int32_t handle = call.PopInt();
  SoundObjects* objects = Objects(call);
  SoundSystem* sound = Sound(call);
  if (!objects || !sound) return;
  const std::optional<AssetId> asset = objects->AssetOf(handle);
  if (!asset || *asset == 0) return;
  // Keyed by the object: its previous sound stops when this one starts.
  sound->QueueCatalogued(handle, *asset, loops, volume, kSoundStopSameKey);
}

void Stop(NativeCall& call) {
  const int32_t key = call.PopInt();
  if (SoundSystem* sound = Sound(call)) sound->StopSounds(key);
}

void IsPlaying(NativeCall& call) {
  const int32_t key = call.PopInt();
  SoundSystem* sound = Sound(call);
  call.PushInt(sound ? sound->CountPlaying(key) : 0);
}

void SetVolume(NativeCall& call) {
  const int32_t volume = call.PopInt();
  const int32_t key = call.PopInt();
  if (SoundSystem* sound = Sound(call)) sound->SetVolume(key, volume);
}

void PlayAsset(NativeCall& call) {
  const int32_t volume = call.PopInt();
  const int32_t loops = call.PopInt();
  const int32_t asset = call.PopInt();
  // Keyed by the asset; nothing already playing is stopped.
  if (SoundSystem* sound = Sound(call)) sound->QueueCatalogued(asset, asset, loops, volume, 0);
}

void SetMasterVolume(NativeCall& call) {
  const int32_t volume = call.PopInt();
  if (SoundSystem* sound = Sound(call)) sound->SetMasterVolume(volume);
}

void GetMasterVolume(NativeCall& call) {
  SoundSystem* sound = Sound(call);
  call.PushInt(sound ? sound->GetMasterVolume() : 0);
}

// Only 0 names every sound; other values were never given a meaning.
void PauseAll(NativeCall& call) {
  const int32_t which = call.PopInt();
  SoundSystem* sound = Sound(call);
  if (sound && which == 0) sound->PauseAll();
}

void ResumeAll(NativeCall& call) {
  const int32_t which = call.PopInt();
  SoundSystem* sound = Sound(call);
  if (sound && which == 0) sound->ResumeAll();
}

constexpr NativeCallEntry kSoundCalls[] = {
    {80001, NewSound},        {80002, DeleteSound},     {80003, SetSoundAsset}, {80004, PlaySound},
    {80007, Stop},            {80008, IsPlaying},       {80009, SetVolume},     {80019, PlayAsset},
    {80022, Stop},            {80024, SetMasterVolume}, {80025, IsPlaying},     {80028, GetMasterVolume},
    {80030, PauseAll},        {80031, ResumeAll},
};

}  // namespace

NativeCallTable SoundCalls() { return kSoundCalls; }

}  // namespace vorlax
