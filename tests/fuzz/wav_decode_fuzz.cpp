// fuzz-links: vorlax_sound
// WAV bytes to samples: the chunk walk must fail cleanly or give a sound a
// buffer can hold, made only of bytes inside the data; such a sound is then
// mixed for a while, looping, at whatever rate it claims.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/mixer.h"
#include "sound/wav_decode.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pcm = std::make_shared<vorlax::Pcm>();
  if (!vorlax::DecodeWav(std::span<const uint8_t>(data, size), *pcm)) return 0;
  Check(vorlax::IsPlayable(*pcm));
  // Header, the format chunk and the data chunk's own header come first.
  Check(pcm->bytes.size() + 44 <= size);
  Check(pcm->bytes.size() % pcm->FrameBytes() == 0);

  vorlax::Mixer mixer(2);
  Check(mixer.Load(0, pcm));
  mixer.SetAttenuation(0, -static_cast<int32_t>(size % 3000));
  mixer.Play(0, true);
  std::vector<int16_t> out(300 * 2);
  mixer.Mix(out.data(), 300);
  Check(mixer.IsPlaying(0));
  Check(mixer.Position(0) < pcm->Frames());
  return 0;
}
