// Audio through an SDL2 device: SDL's audio thread calls back for each
// buffer the sound card needs, and the callback pulls the engine's mix.
#include <SDL.h>

#include "platform/audio_device.h"

namespace vorlax::platform {
namespace {

// About 23 ms a buffer: short enough that a change is heard at once, long
// enough that a busy machine does not starve the card.
constexpr Uint16 kBufferFrames = 1024;

class SdlAudio final : public AudioDevice {
 public:
  ~SdlAudio() override { Close(); }

  const char* Name() const override { return "sdl"; }
  bool RealTime() const override { return true; }

  bool Open(AudioPull pull) override {
    Close();
    // As for video: SIGINT stays with the console debugger.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    pull_ = std::move(pull);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kAudioRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudio::Callback;
    wanted.userdata = this;
    // No changes allowed: SDL converts to whatever the card takes.
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      pull_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ == 0) return;
    // Returns once the callback has finished for good.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    pull_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->pull_(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
  }

  SDL_AudioDeviceID device_ = 0;
  AudioPull pull_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace vorlax::platform
