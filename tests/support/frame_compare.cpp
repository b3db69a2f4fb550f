// Compares a frame a run drew with its reference picture, pixel for pixel.
//   frame_compare EXPECTED.png ACTUAL.png DIFFERENCE_FOLDER
// On a difference it says how many pixels differ and where the first few
// are, and writes NAME-expected.png, NAME-actual.png and NAME-difference.png
// (differing pixels in red over a dimmed copy of the expected frame) into
// the folder. Exit code 0 when the two pictures are the same.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_write.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace {

using vorlax::Picture32;

std::optional<Picture32> LoadPicture(const std::string& path) {
  vorlax::platform::FileHandle file;
  if (!file.Open(path, 0)) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(file.Size(), 0)));
  if (file.Read(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
    return std::nullopt;
  return vorlax::LoadPng(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    vorlax::WriteStderr("usage: frame_compare EXPECTED.png ACTUAL.png DIFFERENCE_FOLDER\n");
    return 2;
  }
  std::string expected_path = argv[1];
  std::string actual_path = argv[2];
  std::string folder = argv[3];
  std::string name = vorlax::PathPart(expected_path, vorlax::kPartName);

  std::optional<Picture32> expected = LoadPicture(expected_path);
  if (!expected) {
    vorlax::WriteStdout("Cannot read the reference " + expected_path + "\n");
    return 1;
  }
  std::optional<Picture32> actual = LoadPicture(actual_path);
  if (!actual) {
    vorlax::WriteStdout("The run drew no " + name + ".png (" + actual_path + ")\n");
    return 1;
  }
  if (expected->width != actual->width || expected->height != actual->height) {
    char line[128];
    std::snprintf(line, sizeof line, ": the run drew %dx%d, the reference is %dx%d\n", actual->width,
                  actual->height, expected->width, expected->height);
    vorlax::WriteStdout(name + line);
    return 1;
  }

  Picture32 difference = *expected;
  int differing = 0;
  std::string first;
  for (int32_t y = 0; y < expected->height; ++y) {
    for (int32_t x = 0; x < expected->width; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(expected->width) + static_cast<size_t>(x);
      uint32_t want = expected->pixels[i];
      uint32_t got = actual->pixels[i];
      // Dimmed reference where equal, red where not.
      difference.pixels[i] = want == got ? 0xFF000000u | ((want >> 2) & 0x003F3F3Fu) : 0xFFFF0000u;
      if (want == got) continue;
      if (++differing <= 5) {
        char line[96];
        std::snprintf(line, sizeof line, "  (%d, %d): expected 0x%06X, got 0x%06X\n", x, y,
                      static_cast<unsigned>(want & 0xFFFFFF), static_cast<unsigned>(got & 0xFFFFFF));
        first += line;
      }
    }
  }
  if (differing == 0) return 0;

  vorlax::CreateFolders(folder);
  vorlax::WritePng(folder + "/" + name + "-expected.png", *expected);
  vorlax::WritePng(folder + "/" + name + "-actual.png", *actual);
  vorlax::WritePng(folder + "/" + name + "-difference.png", difference);
  vorlax::WriteStdout(name + ": " + std::to_string(differing) + " pixels differ; the first:\n" + first +
                      "  pictures in " + folder + "\n");
  return 1;
}
