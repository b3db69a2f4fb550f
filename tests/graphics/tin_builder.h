// Writes TIN files for tests from a plain description, and remembers where
// it put the first record of each kind so that tests can break one field.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/tin_file.h"

namespace vorlax::testing {

struct TinTestImage {
  int32_t id = 0;
  int32_t kind = 0;  // 1 JPEG, else PNG
  int32_t jpeg_flags = 0;
  std::vector<uint8_t> bytes;  // the picture file
};

struct TinTestFile {
  int32_t version = 2;
  std::vector<TinAnimation> animations;  // every part, frame and spot is written as given
  std::vector<TinTestImage> images;
};

struct TinBytes {
  std::vector<uint8_t> bytes;
  // Byte offset of the first of each: "header", "animation count",
  // "animation", "part count", "part", "frame count", "frame",
  // "spot list count", "spot list", "image block", "image count", "image",
  // "image size", "picture", "trailer".
  std::map<std::string, size_t> at;

  void Put(size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
};

class TinWriter {
 public:
  TinBytes Write(const TinTestFile& file) {
    out_ = {};
    Mark("header");
    Marker();
    Int(file.version);
    Zeros(15);
    Mark("animation count");
    Int(static_cast<int32_t>(file.animations.size()));
    for (const TinAnimation& animation : file.animations) WriteAnimation(animation);
    Mark("image block");
    Marker();
    Mark("image count");
    Int(static_cast<int32_t>(file.images.size()));
    for (const TinTestImage& image : file.images) {
      Mark("image");
      Marker();
      Int(image.id);
      Mark("image size");
      Int(static_cast<int32_t>(image.bytes.size()));
      Int(image.kind);
      Zeros(4);
      Int(image.jpeg_flags);
      Zeros(8);
      Mark("picture");
      out_.bytes.insert(out_.bytes.end(), image.bytes.begin(), image.bytes.end());
    }
    Mark("trailer");
    Marker();
    return std::move(out_);
  }

 private:
  void WriteAnimation(const TinAnimation& animation) {
    Mark("animation");
    Marker();
    Int(animation.id);
    Int(animation.origin_x);
    Int(animation.origin_y);
    Int(animation.name ? 1 : 0);
    Zeros(12);
    if (animation.name) {
      out_.bytes.insert(out_.bytes.end(), animation.name->begin(), animation.name->end());
      out_.bytes.push_back(0);
    }
    Mark("part count");
    Int(static_cast<int32_t>(animation.parts.size()));
    for (const TinPart& part : animation.parts) {
      Mark("part");
      Marker();
      Int(part.id);
      Int(part.offset_x);
      Int(part.offset_y);
      Zeros(13);
      Mark("frame count");
      Int(static_cast<int32_t>(part.frames.size()));
      for (const TinFrame& frame : part.frames) {
        Mark("frame");
        Marker();
        for (int32_t value : {frame.id, frame.origin_x, frame.origin_y, frame.image_index, frame.left, frame.top,
                              frame.right, frame.bottom})
          Int(value);
        Zeros(8);
      }
    }
    Mark("spot list count");
    Int(static_cast<int32_t>(animation.spot_lists.size()));
    for (const TinSpotList& list : animation.spot_lists) {
      Mark("spot list");
      Int(list.frame_index);
      Int(static_cast<int32_t>(list.spots.size()));
      for (const TinSpot& spot : list.spots) {
        for (int32_t value : {spot.left, spot.top, spot.right, spot.bottom}) Int(value);
      }
    }
  }

  void Mark(const char* what) { out_.at.emplace(what, out_.bytes.size()); }
  void Int(int32_t value) {
    uint8_t word[4];
    std::memcpy(word, &value, 4);
    out_.bytes.insert(out_.bytes.end(), word, word + 4);
  }
  void Marker() { Int(static_cast<int32_t>(kTinMarker)); }
  void Zeros(int count) {
    for (int i = 0; i < count; ++i) Int(0);
  }

  TinBytes out_;
};

inline TinBytes WriteTin(const TinTestFile& file) { return TinWriter().Write(file); }

}  // namespace vorlax::testing
