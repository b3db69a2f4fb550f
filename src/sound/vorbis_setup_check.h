// A look at the Vorbis setup headers of an Ogg stream before libvorbis
// decodes it: the libvorbis we build against divides by a codebook's
// dimension count while decoding residues, so a crafted setup header with
// a zero-dimension codebook would stop the process with a division fault.
#pragma once
#include <cstdint>
#include <span>

namespace vorlax {

// True when the setup header of some logical stream in the bytes declares a
// codebook of zero dimensions. Headers that do not parse are left to
// libvorbis to refuse.
bool HasZeroDimensionCodebook(std::span<const uint8_t> bytes);

// The same for one setup header packet (type 5).
bool SetupHeaderHasZeroDimensionCodebook(std::span<const uint8_t> packet);

}  // namespace vorlax
