// WAV files as the engine reads them: the RIFF header is not checked, the
// chunks from byte 12 are walked back to back (no pad bytes) until the
// "data" chunk, whose samples are taken with the format of the "fmt " chunk
// before it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "sound/pcm.h"

namespace vorlax {

// Fills `pcm` and returns true, or returns false with the reason (when
// `reason` is given). The walk never reads past the bytes: a chunk that
// runs past them ends it with a failure.
bool DecodeWav(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason = nullptr);

}  // namespace vorlax
