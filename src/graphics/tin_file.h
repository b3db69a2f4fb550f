// The TIN sprite-source file (lump type 16, ".tin") as it is laid out: a
// plain record of every field, read without decoding any picture. The
// engine builds its SpriteSource from it; the sprite-source builder writes
// it and prints it back.
//
// All numbers are 32-bit little-endian integers. The record marker is
// 0x74696E32 ("2nit" in file order); every fixed record is 17 integers,
// the file header 18.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlax {

inline constexpr uint32_t kTinMarker = 0x74696E32;
inline constexpr int32_t kTinVersion = 2;
// What a sprite source keeps.
inline constexpr int32_t kTinMaxAnimations = 256;
inline constexpr int32_t kTinMaxParts = 100;
inline constexpr int32_t kTinMaxFrames = 256;
inline constexpr int32_t kTinMaxImages = 1000;
inline constexpr int32_t kTinMaxSpots = 32;
inline constexpr int32_t kTinFrameSlots = 257;  // spot lists for frame index 0..256

struct TinFrame {
  int32_t id = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t image_index = 0;  // 1-based into the images
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // all zero: no bounds
};

struct TinPart {
  int32_t id = 0;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  std::vector<TinFrame> frames;
};

struct TinSpot {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One spot list: the spots of one frame slot, spot 1 first.
struct TinSpotList {
  int32_t frame_index = 0;  // 0..256
  std::vector<TinSpot> spots;
};

struct TinAnimation {
  int32_t id = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  std::optional<std::string> name;  // read and kept for the builder; the engine ignores it
  std::vector<TinPart> parts;
  std::vector<TinSpotList> spot_lists;  // in file order
};

struct TinImage {
  int32_t id = 0;
  int32_t kind = 0;         // 1 JPEG, anything else PNG
  int32_t jpeg_flags = 0;   // packing flags for a JPEG; 0 means 1
  // Where the picture file lies within the TIN bytes.
  size_t offset = 0;
  size_t length = 0;
};

struct TinFile {
  std::vector<TinAnimation> animations;
  std::vector<TinImage> images;
};

// Why a file was refused: a one-line reason and the byte offset where
// reading stopped. Two refusals have warnings of their own in the engine.
enum class TinProblem : uint8_t { kNone, kTooManySpots, kTooManyAnimations, kMalformed };
struct TinError {
  TinProblem problem = TinProblem::kNone;
  std::string reason;
  size_t offset = 0;
};

// Reads the whole structure, checking every marker, count and size against
// the data and the limits before use. Parts beyond 100 and frames beyond 256
// are read and dropped, as the engine keeps only that many; more than 256
// animations, more than 32 spots in a list, a spot list's frame index
// outside 0..256, an image reaching past the data, a wrong version or a
// missing marker refuse the file.
struct TinParse {
  std::optional<TinFile> file;
  TinError error;
};
TinParse ParseTinFile(std::span<const uint8_t> bytes);

}  // namespace vorlax
