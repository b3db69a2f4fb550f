// Writes the TIN sprite-source file from its plain record and the picture
// files of its images. Reserved fields are written as 0.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/tin_file.h"

namespace vorlax {

// A sprite source ready to be written: the record (image offsets and
// lengths are ignored) and one complete PNG or JPEG file per image, in
// image order.
struct TinContent {
  TinFile file;
  std::vector<std::vector<uint8_t>> pictures;
};

// The caller has checked the counts against the format's limits; the
// writer stores what it is given.
std::vector<uint8_t> WriteTinFile(const TinContent& content);

}  // namespace vorlax
