// The asset pack file layout: a plain run of records from offset 0 to the
// end, no file header, every integer 32-bit little-endian.
#pragma once
#include <cstdint>

namespace vorlax {

inline constexpr uint32_t kPackRecordMagic = 0x74648225;
inline constexpr uint32_t kPackKindAsset = 0x83547502;
inline constexpr uint32_t kPackKindKeyName = 0x20494724;

// magic, kind, length
inline constexpr int kPackHeaderBytes = 12;
// id, lump type, payload size and thirteen uninterpreted words
inline constexpr int kPackAssetFixedBytes = 64;
inline constexpr int kPackUnusedWords = 13;
// Every byte of a stored file name or symbol is XOR-ed with this mask.
inline constexpr uint8_t kPackNameMask = 0xB7;
// Names and symbols are kept up to this many characters.
inline constexpr int kPackMaxNameChars = 1023;

}  // namespace vorlax
