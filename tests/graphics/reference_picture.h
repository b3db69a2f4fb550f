// Rendering tests compare a frame with a reference picture kept in
// tests/graphics/reference/. On a difference the expected, actual and
// difference pictures (differing pixels red over a dimmed copy of the
// reference) are written to render-failures/ in the test's working folder.
// VORLAX_WRITE_REFERENCES=1 writes the reference instead: check a new one by
// eye and by a few pixels worked out by hand before keeping it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_write.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace vorlax::testing {

// Reads the frame through Surface::Row, so the surface's pitch and row order do not matter. Each
// RGB565 pixel is widened to 24-bit colour with alpha forced to 0xFF.
inline Picture32 PictureOfSurface(const Surface& frame) {
  Picture32 picture;
  picture.width = frame.width;
  picture.height = frame.height;
  for (int32_t y = 0; y < frame.height; ++y)
    for (int32_t x = 0; x < frame.width; ++x) picture.pixels.push_back(0xFF000000u | Rgb565ToRgb(frame.Row(y)[x]));
  return picture;
}

// Returns an AssertionResult for EXPECT_TRUE. With VORLAX_WRITE_REFERENCES set to exactly "1" it
// writes the frame as the reference and still fails, so a run that records references never
// passes.
inline ::testing::AssertionResult MatchesReference(const Surface& frame, const std::string& name) {
  std::filesystem::path reference =
      std::filesystem::path(VORLAX_TEST_SOURCE_DIR) / "graphics" / "reference" / (name + ".png");
  Picture32 actual = PictureOfSurface(frame);
  const char* write = std::getenv("VORLAX_WRITE_REFERENCES");
  if (write && std::string(write) == "1") {
    std::vector<uint8_t> png = EncodePng(actual);
    std::ofstream(reference, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                      static_cast<std::streamsize>(png.size()));
    return ::testing::AssertionFailure() << "wrote the reference " << reference << "; check it, then run again";
  }
  std::ifstream file(reference, std::ios::binary);
  // A missing or unreadable reference gives no bytes, which LoadPng refuses, leading to the
  // cannot-read failure below.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  std::optional<Picture32> expected = LoadPng(bytes);
  if (!expected) return ::testing::AssertionFailure() << "cannot read the reference " << reference;
  if (expected->width != actual.width || expected->height != actual.height)
    return ::testing::AssertionFailure() << name << ": " << actual.width << "x" << actual.height
                                         << " drawn, the reference is " << expected->width << "x"
                                         << expected->height;
  // Starts as a copy of the reference so it has the right size; the loop overwrites every pixel.
  Picture32 difference = *expected;
  int differing = 0;
  std::string first;
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    // The reference's alpha is forced opaque because the actual pixels always carry alpha 0xFF.
    uint32_t want = expected->pixels[i] | 0xFF000000u;
    uint32_t got = actual.pixels[i];
    // Matching pixels drop to a quarter of their brightness: 0xA0A0A0 gives 0xA0 >> 2 = 0x28 per
    // channel, so 0x282828. Differing pixels become solid red.
    difference.pixels[i] = want == got ? 0xFF000000u | ((want >> 2) & 0x003F3F3Fu) : 0xFFFF0000u;
    // Every difference is counted, but only the first five are described. Their coordinates come
    // from the index as x = i % width and y = i / width.
    if (want != got && ++differing <= 5) {
      char line[96];
      std::snprintf(line, sizeof line, "  (%d, %d): expected 0x%06X, got 0x%06X\n",
                    static_cast<int>(i % static_cast<size_t>(actual.width)),
                    static_cast<int>(i / static_cast<size_t>(actual.width)), want & 0xFFFFFF, got & 0xFFFFFF);
      first += line;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  // A relative path, so the three pictures for each failing name land in the test's working
  // folder.
  std::filesystem::create_directories("render-failures");
  WritePng("render-failures/" + name + "-expected.png", *expected);
  WritePng("render-failures/" + name + "-actual.png", actual);
  WritePng("render-failures/" + name + "-difference.png", difference);
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ; the first:\n"
                                       << first << "  pictures in "
                                       << std::filesystem::absolute("render-failures").string();
}

}  // namespace vorlax::testing
