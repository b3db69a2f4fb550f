// The choice of audio backend for this run.
#include "platform/audio_device.h"

#include "platform/environment.h"

namespace vorlax::platform {

// Any non-empty `VORLAX_HEADLESS` other than "0" selects headless, as do `SDL_AUDIODRIVER` equal
// to "dummy" and a non-empty dump path.
std::unique_ptr<AudioDevice> CreateAudioDevice(const std::string& dump_path) {
  std::optional<std::string> headless = GetEnvironmentVariable("VORLAX_HEADLESS");
  std::optional<std::string> driver = GetEnvironmentVariable("SDL_AUDIODRIVER");
  if ((headless && !headless->empty() && *headless != "0") || (driver && *driver == "dummy") || !dump_path.empty())
    return CreateHeadlessAudio(dump_path);
  return CreateSdlAudio();
}

}  // namespace vorlax::platform
