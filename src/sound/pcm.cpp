#include "sound/pcm.h"

namespace vorlax {

bool IsPlayable(const Pcm& pcm) {
  if (pcm.bits != 8 && pcm.bits != 16) return false;
  if (pcm.channels != 1 && pcm.channels != 2) return false;
  if (pcm.rate < kMinSoundRate || pcm.rate > kMaxSoundRate) return false;
  return pcm.Frames() > 0;
}

}  // namespace vorlax
