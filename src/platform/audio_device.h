// The audio output service: 44,100 Hz stereo signed 16-bit frames pulled
// from the engine's mixer. Backends: SDL2 (a device whose own thread pulls
// as the sound card plays) and headless (no thread: the engine has it
// produce output in step with the engine's clock, optionally written to a
// WAV file so that automated runs can compare what they played).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorlax::platform {

inline constexpr uint32_t kAudioRate = 44100;

// Fills `frames` frames, left and right interleaved. A real-time backend
// calls it on its own thread, so it must neither block nor wait for long.
using AudioPull = std::function<void(int16_t* stereo, size_t frames)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // "sdl" or "headless".
  virtual const char* Name() const = 0;
  // Whether the output moves by a clock of its own (a sound card) rather
  // than by the engine's frame steps.
  virtual bool RealTime() const = 0;
  // Starts the output; false when there is no device (nothing is pulled).
  virtual bool Open(AudioPull pull) = 0;
  // Stops pulling; after it returns the pull function is not called again.
  // Safe to call twice.
  virtual void Close() = 0;

  // Headless only (the others ignore both). Pulls the output up to `frame`
  // frames since Open; an earlier frame than already produced does nothing.
  virtual void ProduceUntil(uint64_t frame) { static_cast<void>(frame); }
  // What was produced so far is kept; Close drops anything produced after
  // the last commit (a run that quits in the middle of a frame step ends
  // at the last step that completed).
  virtual void Commit() {}
};

// The backend for this run: headless when VORLAX_HEADLESS=1, when
// SDL_AUDIODRIVER is "dummy", or when an audio dump is asked for (the dump
// follows the engine's clock, which no sound card does); SDL otherwise.
// `dump_path` empty: no dump.
std::unique_ptr<AudioDevice> CreateAudioDevice(const std::string& dump_path);
// The backends by name, for tests and benchmarks. The headless one writes
// a 16-bit stereo 44,100 Hz PCM WAV file at `dump_path` unless it is empty;
// a file that cannot be created makes Open fail.
std::unique_ptr<AudioDevice> CreateHeadlessAudio(const std::string& dump_path);
std::unique_ptr<AudioDevice> CreateSdlAudio();

}  // namespace vorlax::platform
