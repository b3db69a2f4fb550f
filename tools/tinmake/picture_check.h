// Checks of the picture files a sprite source embeds. Pictures are not
// decoded here (the engine decodes them when it reads the source); their
// signature is checked, and a PNG's size against what the engine can pack,
// so that a game maker learns of a bad picture when building.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorlax {

inline constexpr int32_t kTinKindPng = 0;
inline constexpr int32_t kTinKindJpeg = 1;
// Largest picture the engine packs.
inline constexpr uint32_t kMaxPictureWidth = 4095;
inline constexpr uint32_t kMaxPictureHeight = 65535;

// kTinKindPng or kTinKindJpeg from the file's signature; nullopt for neither.
std::optional<int32_t> PictureKindOf(std::span<const uint8_t> bytes);

// Empty when the bytes can be stored as an image of `kind` (1 JPEG, any
// other value PNG); otherwise a one-line reason.
std::string CheckPicture(std::span<const uint8_t> bytes, int32_t kind);

}  // namespace vorlax
